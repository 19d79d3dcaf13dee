#include "fakes/PlacesReplies.h"

#include "fakes/OrderedJson.h"

#include <QCryptographicHash>
#include <QUrlQuery>

namespace ferrovane::fakes {

namespace {

using J = OrderedJson;

// Geocoder style: an object with Latitude and Longitude; the places service instead uses the
// two-number array from position.
J coordinate(const QString& latitude, const QString& longitude) {
    return J::object({{"Latitude", J::number(latitude)}, {"Longitude", J::number(longitude)}});
}

J position(const QString& latitude, const QString& longitude) {
    return J::array({J::number(latitude), J::number(longitude)});
}

// The values are appended as they are, without percent-encoding.
QString credentials(const QString& appId, const QString& appCode) {
    return "?app_id=" + appId + "&app_code=" + appCode;
}

// The icon file is chosen by the category id's MD5: its first byte modulo 40, zero-padded to two
// digits, so a byte of 85 gives "05". The same category therefore always gets the same icon.
QString iconFor(const QString& categoryId) {
    const QByteArray hash = QCryptographicHash::hash(categoryId.toUtf8(), QCryptographicHash::Md5);
    return QString("https://download.places.example/p/d/places2/icons/categories/%1.icon")
        .arg(int(uchar(hash.at(0))) % 40, 2, 10, QChar('0'));
}

J categoryJson(const FakeCategory& category, const QString& host, const QString& appId,
               const QString& appCode) {
    return J::object({{"id", category.id},
                      {"title", category.title},
                      {"href", "https://" + host + "/places/v1/categories/places/" + category.id +
                                   credentials(appId, appCode)},
                      {"type", "urn:nlp-types:category"},
                      {"system", "places"}});
}

// "text" always comes first, and after it only the non-empty parts in this fixed order.
J addressJson(const FakeAddress& address) {
    J json = J::object({{"text", address.text()}});
    const std::pair<const char*, const QString*> parts[] = {
        {"house", &address.house},
        {"street", &address.street},
        {"postalCode", &address.postalCode},
        {"district", &address.district},
        {"city", &address.city},
        {"county", &address.county},
        {"stateCode", &address.stateCode},
        {"state", &address.state},
        {"country", &address.country},
        {"countryCode", &address.countryCode},
    };
    // The service leaves out the parts it does not know.
    for (const auto& [key, value] : parts)
        if (!value->isEmpty())
            json.add(key, *value);
    return json;
}

// A place without an address has an empty vicinity. Otherwise, e.g. "120" "N Example Ave" Chicago
// IL 60602 gives "120 N Example Ave<br/>Chicago, IL 60602". The final trim removes outer blanks
// only.
QString vicinity(const FakePlace& place) {
    if (!place.address)
        return QString();
    const FakeAddress& a = *place.address;
    return ((a.house + " " + a.street).trimmed() + "<br/>" + a.city + ", " + a.stateCode + " " +
            a.postalCode)
        .trimmed();
}

} // namespace

// Encodes "c=places;id=" plus the id as base64url without padding, so the link depends only on the
// id.
QString ShareLink(const QString& id) {
    return "https://share.places.example/p/s-" +
           QString::fromLatin1(
               ("c=places;id=" + id.toUtf8())
                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

namespace {

J mediaJson(const QString& host, const QString& id, const QString& appId, const QString& appCode) {
    // Every media kind is reported as empty, with available 0 and no items, but still with a next
    // link of its own.
    const auto none = [&](const char* kind) {
        return J::object({{"available", 0},
                          {"items", J::array()},
                          {"next", "https://" + host + "/places/v1/places/" + id + "/media/" +
                                       kind + credentials(appId, appCode)}});
    };
    return J::object({{"images", none("images")},
                      {"editorials", none("editorials")},
                      {"ratings", none("ratings")},
                      {"reviews", none("reviews")}});
}

// Derived from the centre's display position rather than from FakeLocation::locationId.
// BrowseReply and LocationDetailsReply both call this, so their ids match.
QString locationId(const FakeLocation& location) {
    return "loc-" + EncodeContext("lat=" + location.latitude + ";lng=" + location.longitude);
}

} // namespace

QString EncodeContext(const QString& state) {
    return QString::fromLatin1(
        state.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString DecodeContext(const QString& context) {
    return QString::fromUtf8(
        QByteArray::fromBase64(context.toLatin1(), QByteArray::Base64UrlEncoding));
}

QByteArray GeocoderReply(const FakeLocation& location) {
    // A set override is returned byte for byte and skips all the fields below.
    if (!location.replyOverride.isEmpty())
        return location.replyOverride;
    const FakeAddress& a = location.address;
    // Empty parts still take their separator, e.g. city Chicago, state IL and the default country
    // give "Chicago, IL, United States".
    const QString label = QStringList{a.city, a.stateCode, a.country}.join(", ");
    J address =
        J::object({{"Label", label},
                   {"Country", a.countryCode},
                   {"State", a.stateCode},
                   {"County", a.county},
                   {"City", a.city},
                   {"PostalCode", a.postalCode},
                   {"AdditionalData", J::array({
                                          J::object({{"value", a.country}, {"key", "CountryName"}}),
                                          J::object({{"value", a.state}, {"key", "StateName"}}),
                                          J::object({{"value", a.county}, {"key", "CountyName"}}),
                                      })}});
    // A single result at city level with full relevance. It is nested as
    // Response.View[0].Result[0], and its map view is the location's top-left and bottom-right
    // corners.
    J result = J::object(
        {{"Relevance", J::number("1.0")},
         {"MatchLevel", "city"},
         {"MatchQuality", J::object({{"City", J::number("1.0")}})},
         {"Location",
          J::object({{"LocationId", location.locationId},
                     {"LocationType", "area"},
                     {"DisplayPosition", coordinate(location.latitude, location.longitude)},
                     {"NavigationPosition",
                      J::array({coordinate(location.latitude, location.longitude)})},
                     {"MapView", J::object({{"TopLeft", coordinate(location.topLatitude,
                                                                   location.leftLongitude)},
                                            {"BottomRight", coordinate(location.bottomLatitude,
                                                                       location.rightLongitude)}})},
                     {"Address", address}})}});
    J reply = J::object(
        {{"Response",
          J::object({{"MetaInfo", J::object({{"Timestamp", "2024-05-14T09:21:33.870+0000"}})},
                     {"View", J::array({J::object({{"_type", "SearchResultsViewType"},
                                                   {"ViewId", 0},
                                                   {"Result", J::array({result})}})})}})}});
    return reply.pretty();
}

// A match failure is signalled by an empty View array, not by an error object.
QByteArray GeocoderNoMatchReply() {
    return J::object({{"Response",
                       J::object({{"MetaInfo",
                                   J::object({{"Timestamp", "2024-05-14T09:21:34.112+0000"}})},
                                  {"View", J::array()}})}})
        .pretty();
}

// The rejected app id is echoed in Details; MetaInfo is an empty object, printed as "{}".
QByteArray GeocoderCredentialsError(const QString& appId) {
    return J::object({{"_type", "ns2:Error"},
                      {"type", "PermissionError"},
                      {"subtype", "InvalidCredentials"},
                      {"Details", "invalid credentials for " + appId},
                      {"MetaInfo", J::object({})}})
        .pretty();
}

QString DetailsHref(const QString& host, const QString& placeId, const QString& appId,
                    const QString& appCode) {
    // The context names the details flow and the place, so each place's link is unique.
    return "https://" + host + "/places/v1/places/" + placeId +
           ";context=" + EncodeContext("flow-id=details&place=" + placeId) +
           credentials(appId, appCode);
}

QByteArray BrowseReply(const BrowsePage& page, const PlacesWorld& world, const QStringList& ids,
                       const FakeLocation* centre) {
    const auto pageLink = [&](int offset) {
        QUrlQuery state;
        state.addQueryItem("q", page.query);
        state.addQueryItem("in", page.in);
        state.addQueryItem("offset", QString::number(offset));
        state.addQueryItem("size", QString::number(page.pageSize));
        state.addQueryItem("flow-id", page.flowId);
        return "https://" + page.host +
               "/places/v1/browse;context=" + EncodeContext(state.toString(QUrl::FullyEncoded)) +
               credentials(page.appId, page.appCode);
    };

    std::vector<J> items;
    // Page bounds: for 45 ids, offset 20 and size 20, end is 40. Items 20 to 39 are listed,
    // previous points at offset 0 and next at 40. At offset 40, end is 45 and no next link is
    // added. An offset past the list gives no items.
    const int end = std::min<int>(int(ids.size()), page.offset + page.pageSize);
    for (int i = page.offset; i < end; ++i) {
        const FakePlace* place = world.place(ids.at(i));
        // Ids with no details in the world are skipped, so a page may hold fewer than pageSize
        // items.
        if (place == nullptr)
            continue;
        J item = J::object({{"position", position(place->latitude, place->longitude)},
                            {"distance", place->distance},
                            {"title", place->name},
                            {"averageRating", J::number("0.0")}});
        // Only the first category is shown on the result page, and the icon follows it.
        if (!place->categories.isEmpty()) {
            item.add("category",
                     categoryJson(place->categories.first(), page.host, page.appId, page.appCode));
            item.add("icon", iconFor(place->categories.first().id));
        }
        item.add("vicinity", vicinity(*place));
        item.add("having", J::array());
        item.add("type", "urn:nlp-types:place");
        item.add("href", DetailsHref(page.host, place->id, page.appId, page.appCode));
        item.add("id", place->id);
        item.add("authoritative", true);
        items.push_back(std::move(item));
    }

    J results = J::object({});
    if (page.offset > 0)
        results.add("previous", pageLink(std::max(0, page.offset - page.pageSize)));
    if (end < ids.size())
        results.add("next", pageLink(end));
    results.add("items", J::array(std::move(items)));

    J reply = J::object({{"results", results}});
    if (centre != nullptr) {
        // House and street are cleared, so the context address names only the area around the
        // centre.
        FakeAddress address = centre->address;
        address.house.clear();
        address.street.clear();
        reply.add(
            "search",
            J::object(
                {{"context",
                  J::object({{"location", J::object({{"position", position(centre->latitude,
                                                                           centre->longitude)},
                                                     {"address", addressJson(address)}})},
                             {"type", "urn:nlp-types:place"},
                             {"href", "https://" + page.host + "/places/v1/places/" +
                                          locationId(*centre) +
                                          ";context=" + EncodeContext("flow-id=" + page.flowId) +
                                          credentials(page.appId, page.appCode)}})}}));
    }
    return reply.compact();
}

QByteArray DetailsReply(const FakePlace& place, const QString& host, const QString& appId,
                        const QString& appCode) {
    // A set override is returned verbatim; WithCallback still wraps it.
    if (!place.detailsOverride.isEmpty())
        return place.detailsOverride;
    J location = J::object({{"position", position(place.latitude, place.longitude)}});
    if (place.address)
        location.add("address", addressJson(*place.address));
    // The access point repeats the place's own position, with road access.
    location.add("access",
                 J::array({J::object({{"position", position(place.latitude, place.longitude)},
                                      {"accessType", "road"}})}));

    J reply = J::object({{"name", place.name},
                         {"placeId", place.id},
                         {"view", ShareLink(place.id)},
                         {"location", location}});
    // With hasContacts set but every list empty, the reply still carries an empty "contacts"
    // object. Each list appears only when it has values.
    if (place.hasContacts) {
        J contacts = J::object({});
        const auto list = [&](const char* key, const char* label, const QStringList& values) {
            if (values.isEmpty())
                return;
            std::vector<J> entries;
            for (const QString& value : values)
                entries.push_back(J::object({{"label", label}, {"value", value}}));
            contacts.add(key, J::array(std::move(entries)));
        };
        list("phone", "Phone", place.phones);
        list("fax", "Fax", place.faxes);
        list("email", "Email", place.emails);
        list("website", "Website", place.websites);
        reply.add("contacts", contacts);
    }
    // The details list every category; the icon follows the first one, as on the result page.
    if (!place.categories.isEmpty()) {
        std::vector<J> categories;
        for (const FakeCategory& category : place.categories)
            categories.push_back(categoryJson(category, host, appId, appCode));
        reply.add("categories", J::array(std::move(categories)));
        reply.add("icon", iconFor(place.categories.first().id));
    }
    reply.add("type", "urn:nlp-types:place");
    reply.add("id", place.id);
    reply.add("related", J::object({{"recommended",
                                     J::object({{"title", "Nearby"},
                                                {"href", "https://" + host + "/places/v1/places/" +
                                                             place.id + "/related/recommended" +
                                                             credentials(appId, appCode)}})}}));
    reply.add("media", mediaJson(host, place.id, appId, appCode));
    return reply.compact();
}

QByteArray LocationDetailsReply(const FakeLocation& location, const QString& host,
                                const QString& appId, const QString& appCode) {
    const QString id = locationId(location);
    FakeAddress address = location.address;
    // The name is built from city, state code and postal code, e.g. "Chicago, IL 60602". Unlike
    // the browse context, the address keeps house and street.
    J reply = J::object(
        {{"name", address.city + ", " + address.stateCode + " " + address.postalCode},
         {"placeId", id},
         {"view", ShareLink(id)},
         {"location", J::object({{"position", position(location.latitude, location.longitude)},
                                 {"address", addressJson(address)}})},
         {"type", "urn:nlp-types:place"},
         {"id", id},
         {"media", mediaJson(host, id, appId, appCode)}});
    return reply.compact();
}

QByteArray PlacesError(int status, const QString& message) {
    return J::object({{"status", status}, {"message", message}}).compact();
}

// JSONP-style wrapping: an empty callback returns the JSON unchanged, otherwise "cb" gives
// "cb({...})".
QByteArray WithCallback(const QByteArray& json, const QString& callback) {
    if (callback.isEmpty())
        return json;
    return callback.toUtf8() + '(' + json + ')';
}

} // namespace ferrovane::fakes
