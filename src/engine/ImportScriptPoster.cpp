/*
 * Builds form-encoded bodies from business records and posts them over HTTP. resultsForm and
 * appendPair assemble "Name=value&" pairs through formEncode, and post sends each body on a fresh
 * HttpClient configured from the settings and timeouts. submitRecord maps the HttpResult onto a
 * PostOutcome. While a post runs, m_running points at its client so abort can cut it.
 */
#include "engine/ImportScriptPoster.h"

#include "common/Config.h"
#include "common/Settings.h"
#include "common/Utilities.h"
#include "engine/ProxyChoice.h"
#include "platform/HttpClient.h"
#include "platform/TlsTrust.h"

#include <QScopeGuard>
#include <QUrl>

#include <array>
#include <utility>

namespace ferrovane {

const QByteArray ImportScriptPoster::UserAgent =
    QByteArrayLiteral("Mozilla/4.0 (compatible; MSIE 5.5; Windows NT 4.0)");

namespace {

// Bytes 0 to 32 (controls and the space) and 128 to 255 (every byte of a multi-byte UTF-8
// sequence) are escaped.
bool passesUnchanged(uchar c) {
    if (c < 33 || c > 127)
        return false;
    switch (c) {
    case '*':
    case '<':
    case '>':
    case '#':
    case '%':
    case '"':
    case '{':
    case '}':
    case '|':
    case '\\':
    case '^':
    case '[':
    case ']':
    case '`':
    // "&" and "+" are escaped so a value can neither start a second pair nor be read as a blank.
    case '&':
    case '+':
        return false;
    default:
        return true;
    }
}

void appendPair(QByteArray& body, const char* name, const QString& value) {
    body += name;
    body += formEncode(value);
    // The separator follows every pair, the last one included, so a built body ends with "&".
    body += '&';
}

} // namespace

QByteArray formEncode(const QString& value) {
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = value.toUtf8();
    QByteArray encoded;
    // Three bytes per input byte is the worst case, when every byte becomes "%XY".
    encoded.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        const auto c = uchar(byte);
        if (passesUnchanged(c)) {
            encoded += byte;
        } else {
            encoded += '%';
            // High nibble first, then low: byte 0xC3 gives "%C3" and a space gives "%20".
            encoded += hex[c >> 4];
            encoded += hex[c & 0xF];
        }
    }
    return encoded;
}

QByteArray resultsForm(const BusinessRecord& record) {
    // names[i] is the prefix sent with record.values[i], so this list must keep the order of the
    // record's values.
    static constexpr std::array<const char*, BusinessRecord::FieldCount> names = {
        "Category=", "RealCategory=", "Location=",  "BusinessName=", "FullAddress=", "Address=",
        "City=",     "State=",        "ZipCode=",   "Country=",      "Phone=",       "Email=",
        "Website=",  "Latitude=",     "Longitude=", "MapLink=",      "DetailsLink=",
    };
    QByteArray body;
    for (size_t i = 0; i < names.size(); ++i)
        appendPair(body, names[i], record.values[i]);
    return body;
}

ProxySettings postProxy(const Settings& settings) {
    return settings.UseProxy ? singleProxy(settings) : ProxySettings{};
}

ImportScriptPoster::ImportScriptPoster(const Settings& settings, int resellerId,
                                       PostTimeouts timeouts)
    : m_settings(settings)
    , m_resellerId(resellerId)
    , m_timeouts(timeouts)
    , m_tls(ClientTlsConfiguration())
    , m_collectionServiceUrl(config::value(config::Setting::CollectionServiceUrl)) {}

HttpResult ImportScriptPoster::post(const QString& url, const QByteArray& body) {
    try {
        // A client of its own for every post: nothing of one post (cookies, connections)
        // carries over to the next. Stop reaches it through abort().
        HttpClient client(m_tls);
        // std::exchange stores this client's address and keeps the previous pointer in the guard.
        // The guard, declared after the client, puts that pointer back on every exit, the
        // exception path included, before the client is destroyed.
        const auto running =
            qScopeGuard([this, outer = std::exchange(m_running, &client)] { m_running = outer; });
        client.setHeader(QByteArrayLiteral("User-Agent"), UserAgent);
        client.setRedirectMaximum(RedirectMaximum);
        client.setConnectTimeout(m_timeouts.connectMs);
        client.setReadTimeout(m_timeouts.readMs);
        client.setProxy(postProxy(m_settings));
        client.setHostLookup(m_hostLookup);
        return client.postForm(url, body); // the answer's body is dropped
    } catch (...) {
        // A failed post never stops the run.
        HttpResult failed;
        failed.failure = HttpFailure::InvalidRequest;
        failed.errorText = QStringLiteral("the post could not be sent");
        return failed;
    }
}

void ImportScriptPoster::abort() {
    if (m_running != nullptr)
        m_running->abort();
}

PostOutcome ImportScriptPoster::submitRecord(const BusinessRecord& record) {
    PostOutcome outcome;
    if (!m_settings.SubmitResultsEnabled)
        return outcome;
    const HttpResult answer = post(m_settings.ImportScriptURL, resultsForm(record));
    // Aborted is tested first among the failures, so a post cut by abort is reported as Stopped
    // rather than NoAnswer or NotAccepted.
    if (answer.ok()) {
        outcome.end = PostOutcome::End::Posted;
    } else if (answer.failure == HttpFailure::Aborted) {
        outcome.end = PostOutcome::End::Stopped;
    } else if (answer.unreachable) {
        outcome.end = PostOutcome::End::NoAnswer;
        outcome.proxyFault = answer.proxyFault;
        outcome.reason = answer.errorText;
    } else {
        outcome.end = PostOutcome::End::NotAccepted;
        // For an HTTP status failure the reason reads like "HTTP 404 Not Found"; trimmed drops the
        // trailing blank when statusText is empty.
        outcome.reason =
            answer.failure == HttpFailure::HttpStatus
                ? QStringLiteral("HTTP %1 %2").arg(answer.status).arg(answer.statusText).trimmed()
                : answer.errorText;
    }
    return outcome;
}

void ImportScriptPoster::submitToCollectionService(const QString& BusinessName,
                                                   const QString& Address, const QString& SAddress,
                                                   const QString& City, const QString& State,
                                                   const QString& Zip, const QString& Country,
                                                   const QString& Phone, const QString& WebsiteUrl,
                                                   const QString& Email) {
    // Only reseller 1 posts here, and only for a record that has a website.
    if (m_resellerId != 1 || WebsiteUrl.isEmpty())
        return;
    const QString url = m_collectionServiceUrl + QStringLiteral("addlog.php");
    // The form carries the user's password for the service: it goes over TLS or not at all.
    if (QUrl(url).scheme() != QStringLiteral("https"))
        return;
    QByteArray body;
    appendPair(body, "company_name=", BusinessName);
    // SAddress is sent unless it is empty after TrimControls; then Address is sent instead.
    appendPair(body, "address=", TrimControls(SAddress).isEmpty() ? Address : SAddress);
    appendPair(body, "city=", City);
    appendPair(body, "state=", State);
    appendPair(body, "zip=", Zip);
    appendPair(body, "country=", Country);
    appendPair(body, "phone=", Phone);
    appendPair(body, "company_website=", WebsiteUrl);
    appendPair(body, "emailaddressses=", Email);
    appendPair(body, "Username=", m_settings.zepUsername);
    appendPair(body, "CPassword=", m_settings.zepPassword);
    // The result is ignored, so a failed post here changes nothing for the caller.
    post(url, body);
}

} // namespace ferrovane
