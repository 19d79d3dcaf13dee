#pragma once

#include "fakes/PlacesWorld.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ferrovane::fakes {

// The replies of the stand-ins, shaped like the real services' replies: the geocoder's
// pretty-printed JSON, and the places service's compact JSON with the keys in the order that
// service writes them. host is the service's own host[:port], which its links carry.

// The geocoder's answer for a location that it found.
QByteArray GeocoderReply(const FakeLocation& location);
// The geocoder's answer when nothing matches the search text.
QByteArray GeocoderNoMatchReply();
QByteArray GeocoderCredentialsError(const QString& appId);

// One result page of a browse. ids are the place ids of the whole search; the page shows
// pageSize of them from offset on, with links to the previous and next page where there is one.
struct BrowsePage {
    QString host;
    QString appId;
    QString appCode;
    QString query;  // the category as the search was asked
    QString in;     // "lat,lng;r=radius"
    QString flowId; // one per search, carried by the page links
    int offset = 0;
    int pageSize = 20;
};
QByteArray BrowseReply(const BrowsePage& page, const PlacesWorld& world, const QStringList& ids,
                       const FakeLocation* centre);

// The address of one place's details, as the result page links to it.
QString DetailsHref(const QString& host, const QString& placeId, const QString& appId,
                    const QString& appCode);
// The place's view link, as its details give it.
QString ShareLink(const QString& placeId);
QByteArray DetailsReply(const FakePlace& place, const QString& host, const QString& appId,
                        const QString& appCode);
// The details of the search centre, which the result page names as its context.
QByteArray LocationDetailsReply(const FakeLocation& location, const QString& host,
                                const QString& appId, const QString& appCode);
QByteArray PlacesError(int status, const QString& message);

// "name(json)" when the request asked for a callback, the JSON as it is otherwise.
QByteArray WithCallback(const QByteArray& json, const QString& callback);

// The context part of a page link: the search state, base64url-encoded.
QString EncodeContext(const QString& state);
QString DecodeContext(const QString& context);

} // namespace ferrovane::fakes
