#include "engine/PlacesSearch.h"

#include "common/Config.h"
#include "common/MessagePump.h"
#include "common/ResultList.h"
#include "common/RunState.h"
#include "common/RunView.h"
#include "common/SearchTask.h"
#include "common/Settings.h"
#include "common/Utilities.h"
#include "engine/EmailHarvester.h"
#include "engine/ImportScriptPoster.h"
#include "engine/PageDownloader.h"
#include "platform/LinkPolicy.h"

#include <QScopeGuard>
#include <QSet>
#include <QUrl>

namespace ferrovane {

const QString PlacesSearch::Callback = QStringLiteral("&callback=xyz");

namespace {

const QString PlaceType = QStringLiteral("urn:nlp-types:place");
const QString NextMarker = QStringLiteral("\"next\":\"");

// The value between the markers with the reply's escapes decoded. A value that ends at a quote
// is a string of the reply: a quote escaped inside it does not end it.
QString cut(const char* start, const char* end, WorkingText& working) {
    if (qstrcmp(end, "\"") == 0)
        return DecodeEscapes(ExtractQuotedValue(QLatin1String(start), working));
    return DecodeEscapes(ExtractTagValue(QLatin1String(start), QLatin1String(end), working));
}

// "Connection refused" reads "connection refused" after the service's name; "SSL ..." stays.
QString asReason(QString text) {
    if (text.size() > 1 && text.at(0).isUpper() && text.at(1).isLower())
        text[0] = text.at(0).toLower();
    return text;
}

// A proxy's reason after "proxy: ": "Proxy connection refused" reads "connection refused".
QString asProxyReason(const QString& text) {
    QString reason = asReason(text);
    if (reason.startsWith(QLatin1String("proxy "), Qt::CaseInsensitive))
        reason = reason.mid(6);
    return reason.isEmpty() ? QStringLiteral("no answer") : reason;
}

} // namespace

PlacesEndpoints PlacesEndpoints::fromConfig() {
    return PlacesEndpoints{config::value(config::Setting::KeyServiceUrl),
                           config::value(config::Setting::GeocoderHost),
                           config::value(config::Setting::PlacesHost)};
}

PlacesSearch::PlacesSearch(PageDownloader& downloader, const Settings& settings, RunState& state,
                           ResultList& results, RunView& view, EmailHarvester& harvester,
                           ImportScriptPoster& poster, PlacesEndpoints endpoints)
    : m_downloader(downloader)
    , m_settings(settings)
    , m_state(state)
    , m_results(results)
    , m_view(view)
    , m_harvester(harvester)
    , m_poster(poster)
    , m_endpoints(std::move(endpoints)) {}

void PlacesSearch::extractPositions(const QString& reply, GeocodePositions& positions) {
    WorkingText working(reply);
    const auto pair = [&](const char* key, QString& latitude, QString& longitude) {
        if (!working.contains(QLatin1String(key)))
            return;
        ExtractTagValue(QLatin1String(key), QStringLiteral("{"), working);
        latitude = StripLineBreaks(cut("\"Latitude\":", ",", working));
        longitude = StripLineBreaks(cut("\"Longitude\":", "}", working));
    };
    pair("\"DisplayPosition\":", positions.displayLatitude, positions.displayLongitude);
    pair("\"TopLeft\":", positions.topLeftLatitude, positions.topLeftLongitude);
    pair("\"BottomRight\":", positions.bottomRightLatitude, positions.bottomRightLongitude);
}

bool PlacesSearch::noteFailure(const char* service, const QString& url) {
    // A download a stop ended is no failure.
    if (m_state.stopRequested)
        return false;
    if (m_linkRefused)
        return noteTaskFailure(QLatin1String(service),
                               QStringLiteral("link into the local network refused"), false);
    if (m_downloader.lastFailureProxyFault())
        return noteTaskFailure(QStringLiteral("proxy"), asProxyReason(m_downloader.lastFailure()),
                               true);
    QString reason = asReason(m_downloader.lastFailure());
    if (reason.isEmpty())
        reason = QStringLiteral("download failed");
    return noteTaskFailure(QLatin1String(service), reason,
                           m_downloader.lastFailureUnreachable() && isConfiguredService(QUrl(url)));
}

bool PlacesSearch::noteTaskFailure(const QString& where, const QString& reason, bool noConnection) {
    // The first failure is the one told, unless a later one left the task without a
    // connection: that one decides that the task is kept, so it is the one told.
    if (!m_failure.isEmpty() && (m_failureKind == TaskFailureKind::NoConnection || !noConnection))
        return noConnection;
    m_failure = where + QStringLiteral(": ") + reason;
    m_failureKind = noConnection ? TaskFailureKind::NoConnection : TaskFailureKind::Answer;
    return noConnection;
}

bool PlacesSearch::isConfiguredService(const QUrl& url) const {
    const auto sameServer = [&url](const QUrl& service) {
        const auto port = [](const QUrl& u) {
            return u.port(u.scheme() == QLatin1String("https") ? 443 : 80);
        };
        return !service.host().isEmpty() &&
               service.host().compare(url.host(), Qt::CaseInsensitive) == 0 &&
               port(service) == port(url);
    };
    return sameServer(QUrl(m_endpoints.keyServiceUrl)) ||
           sameServer(QUrl(QStringLiteral("https://") + m_endpoints.geocoderHost)) ||
           sameServer(serviceUrl());
}

QUrl PlacesSearch::serviceUrl() const {
    return QUrl(QStringLiteral("https://") + m_endpoints.placesHost);
}

bool PlacesSearch::downloadServiceLink(const QString& url, QString& page) {
    const QUrl service = serviceUrl();
    const QUrl target(url);
    const HostAddressLookup lookUp = [this](const QString& host) {
        return m_downloader.hostAddresses(host);
    };
    m_linkRefused = !target.host().isEmpty() && !mayFollowLink(service, target, lookUp);
    if (m_linkRefused)
        return false;
    // A refused redirect is told like a refused link, not by its address, whose query
    // carries the service's credentials.
    m_downloader.setRedirectCheck([this, service, lookUp](const QUrl& next) {
        if (mayFollowLink(service, next, lookUp))
            return true;
        m_linkRefused = true;
        return false;
    });
    const auto lift = qScopeGuard([this] { m_downloader.setRedirectCheck({}); });
    return m_downloader.download(url, page, true);
}

void PlacesSearch::runTask(const SearchTask& task) {
    m_category = task.category;
    m_placeText = task.placeText();
    m_failure.clear();
    m_failureKind = TaskFailureKind::Answer;
    m_linkRefused = false;
    m_postProblems = {};
    QString appId;
    QString appCode;
    QString reply;
    if (m_downloader.download(m_endpoints.keyServiceUrl, reply, false)) {
        const QStringList pieces = Split(reply, QStringLiteral(","));
        appId = CleanText(pieces.value(0));
        appCode = CleanText(pieces.value(1)); // a reply without "," gives no code
    } else {
        noteFailure("key service", m_endpoints.keyServiceUrl);
    }

    GeocodePositions positions;
    QString geocode;
    // Every value taken from the user or from a reply is encoded, so none can end or add a
    // parameter.
    const QString geocodeUrl = QStringLiteral("https://") + m_endpoints.geocoderHost +
                               QStringLiteral("/6.2/geocode.json?app_id=") + URLEncode(appId) +
                               QStringLiteral("&app_code=") + URLEncode(appCode) +
                               QStringLiteral("&searchtext=") + URLEncode(m_placeText);
    if (!m_downloader.download(geocodeUrl, geocode, false)) {
        noteFailure("geocoder", geocodeUrl);
        return;
    }
    extractPositions(geocode, positions);
    if (positions.bottomRightLatitude.isEmpty() || positions.bottomRightLongitude.isEmpty())
        return; // the location was not found

    QString pageUrl = QStringLiteral("https://") + m_endpoints.placesHost +
                      QStringLiteral("/places/v1/browse?app_id=") + URLEncode(appId) +
                      QStringLiteral("&app_code=") + URLEncode(appCode) + QStringLiteral("&in=") +
                      URLEncode(positions.displayLatitude) + QLatin1Char(',') +
                      URLEncode(positions.displayLongitude) + QStringLiteral(";r=") +
                      URLEncode(m_settings.SearchRadius) + QStringLiteral("&q=") +
                      URLEncode(m_category) + Callback;
    QString nextUrl;
    // The result pages this task has fetched: a "next" link back to one of them, like a walk
    // past MaxResultPages, ends the task as finished instead of paging forever.
    QSet<QString> fetched;
    do {
        nextUrl.clear();
        if (fetched.contains(pageUrl) || fetched.size() >= MaxResultPages)
            break;
        fetched.insert(pageUrl);
        QString page;
        if (!downloadServiceLink(pageUrl, page)) {
            noteFailure("places", pageUrl);
            break;
        }
        WorkingText working(page);
        // The link comes first and moves the working text past it: places standing before it
        // are not read.
        if (page.contains(NextMarker, Qt::CaseSensitive))
            nextUrl = cut("\"next\":\"", "\"", working);
        // WorkingText remembers where each marker was found, so items that lack "href" or "id"
        // do not send every cut searching the rest of the page again: the walk is linear.
        while (working.contains(PlaceType)) {
            if (takePlace(working) == WalkStep::EndWalk)
                break;
        }
        // Without a connection the places left would fail the same way: the task is kept and
        // walks them when it runs again.
        if (connectionLost())
            break;
        if (!nextUrl.isEmpty())
            pageUrl = nextUrl + Callback;
    } while (!nextUrl.isEmpty() && !m_state.stopRequested);
}

PlacesSearch::WalkStep PlacesSearch::takePlace(WorkingText& working) {
    BusinessRecord record;
    record[BusinessRecord::Category] = m_category;
    record[BusinessRecord::Location] = m_placeText;
    ExtractTagValue(PlaceType, QStringLiteral("\"href\":\""), working);
    record[BusinessRecord::DetailsLink] = cut("\"href\":\"", "\"", working);
    record.placeId = BusinessRecord::clipped(cut(",\"id\":\"", "\"", working));
    record.hasPlaceId = true;

    if (m_results.isMet(record.placeId))
        return WalkStep::Next;
    // After a stop no details can arrive; the places left are not met yet.
    if (m_state.stopRequested)
        return WalkStep::EndWalk;
    m_results.markMet(record.placeId);
    m_harvestProxyFailure.clear();
    // The details are read from a working text of their own; the page's stays where it is.
    QString details;
    const QString detailsUrl = record[BusinessRecord::DetailsLink] + Callback;
    const bool arrived = downloadServiceLink(detailsUrl, details);
    bool listable = false;
    if (arrived && !m_state.stopRequested)
        listable = readDetails(details, record); // may harvest the website
    // Stopped while the details loaded (a second attempt still brings them) or while the
    // website was harvested: the place is half-read, so it is neither listed nor posted nor
    // met, and the continued task asks again.
    if (m_state.stopRequested) {
        m_results.forgetMet(record.placeId);
        return WalkStep::EndWalk;
    }
    // Details that got no answer from the service, or a website the proxy could not take the
    // harvest to: the place is asked again, whole, when the kept task runs once more.
    if (!arrived) {
        if (!noteFailure("places", detailsUrl))
            return WalkStep::Next;
        m_results.forgetMet(record.placeId);
        return WalkStep::EndWalk;
    }
    if (!m_harvestProxyFailure.isEmpty()) {
        m_results.forgetMet(record.placeId);
        noteTaskFailure(QStringLiteral("proxy"), asProxyReason(m_harvestProxyFailure), true);
        return WalkStep::EndWalk;
    }
    if (!listable)
        return WalkStep::Next;
    record.clipValues();
    // Posted before it is listed: a Stop or close while the row stands listed would save it,
    // and the place with it as met, with its post never sent. A Stop during the post, or a
    // post that reaches no one, leaves the place unlisted and not met, so the continued or
    // kept task posts it again.
    if (m_settings.SubmitResultsEnabled) {
        const PostOutcome posted = m_poster.submitRecord(record);
        if (m_state.stopRequested || posted.end == PostOutcome::End::Stopped) {
            m_results.forgetMet(record.placeId);
            return WalkStep::EndWalk;
        }
        if (posted.end == PostOutcome::End::NoAnswer) {
            m_results.forgetMet(record.placeId);
            if (posted.proxyFault)
                noteTaskFailure(QStringLiteral("proxy"), asProxyReason(posted.reason), true);
            else
                noteTaskFailure(QStringLiteral("import script"), asReason(posted.reason), true);
            return WalkStep::EndWalk;
        }
        // The script answered: the record has reached it, whatever it said. The run tells
        // at its end how many it did not take.
        if (posted.end == PostOutcome::End::NotAccepted && m_postProblems.count++ == 0)
            m_postProblems.first = posted.reason;
    }
    listRecord(record);
    return WalkStep::Next;
}

bool PlacesSearch::readDetails(const QString& reply, BusinessRecord& record) {
    // A block runs when the whole reply holds its key; its cuts go on from where the previous
    // cut stopped.
    const auto has = [&reply](const char* key) {
        return reply.contains(QLatin1String(key), Qt::CaseSensitive);
    };
    WorkingText working(reply);
    using F = BusinessRecord;

    if (has("\"name\":"))
        record[F::BusinessName] = cut("\"name\":\"", "\"", working);
    if (has("\"view\":"))
        record[F::MapLink] = cut("\"view\":\"", "\"", working);
    if (has("\"location\":")) {
        cut("\"location\"", "\"position\"", working);
        record[F::Latitude] = CleanText(cut("[", ",", working));
        record[F::Longitude] = CleanText(cut(",", "]", working));
    }
    if (has("\"address\":")) {
        cut("\"address\"", "{", working);
        const QString text = cut("\"text\":\"", "\"", working);
        const QString house = cut("\"house\":\"", "\"", working);
        const QString street = cut("\"street\":\"", "\"", working);
        const QString postalCode = cut("\"postalCode\":\"", "\"", working);
        const QString city = cut("\"city\":\"", "\"", working);
        const QString state = cut("\"state\":\"", "\"", working);
        const QString country = cut("\"country\":\"", "\"", working);
        record[F::FullAddress] = CleanText(text).replace(QStringLiteral("<br/>"),
                                                         QStringLiteral(", "), Qt::CaseSensitive);
        record[F::Address] = CleanText(house) + QLatin1Char(' ') + CleanText(street);
        record[F::ZipCode] = CleanText(postalCode);
        record[F::City] = CleanText(city);
        record[F::State] = CleanText(state);
        record[F::Country] = CleanText(country);
    }
    if (!has("\"contacts\":"))
        return false;
    cut("\"contacts\":", "{", working);
    if (has("\"phone\":")) {
        cut("\"phone\":", "[", working);
        record[F::Phone] = CleanText(cut("\"value\":\"", "\"", working));
    }
    if (has("\"fax\":")) {
        cut("\"fax\":", "[", working);
        cut("\"value\":\"", "\"", working); // read past, not kept
    }
    if (has("\"email\":")) {
        cut("\"email\":", "[", working);
        record[F::Email] = CleanText(cut("\"value\":\"", "\"", working));
    }
    if (has("\"website\":")) {
        cut("\"website\":", "[", working);
        record[F::Website] = CleanText(cut("\"value\":\"", "\"", working));
    }
    if (record[F::Email].isEmpty() && !record[F::Website].isEmpty() &&
        m_settings.ExtractEmailsEnabled) {
        // The website is a link of the details reply, ruled by where that reply came from.
        QUrl namedBy(m_downloader.lastPageAddress());
        if (namedBy.host().isEmpty())
            namedBy = QUrl(record[F::DetailsLink]);
        if (namedBy.host().isEmpty())
            namedBy = serviceUrl();
        record[F::Email] = m_harvester.harvestWebsite(record[F::Website], namedBy);
        m_harvestProxyFailure = m_harvester.proxyFailure();
    }
    if (has("\"categories\":")) {
        cut("\"categories\":", "\"title\":\"", working);
        record[F::RealCategory] = cut("\"title\":\"", "\"", working);
    }
    return true;
}

void PlacesSearch::listRecord(const BusinessRecord& record) {
    if (!record[BusinessRecord::BusinessName].isEmpty())
        m_results.append(record);
    m_view.setStatusText(RunView::CountPanel,
                         QString::number(m_results.count()) + QStringLiteral(" items listed"));
    ProcessMessages();
}

} // namespace ferrovane
