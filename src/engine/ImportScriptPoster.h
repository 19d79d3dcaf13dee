#pragma once

#include "common/BusinessRecord.h"
#include "platform/HostLookup.h"
#include "platform/HttpTypes.h"

#include <QByteArray>
#include <QSslConfiguration>
#include <QString>

namespace ferrovane {

class HttpClient;
struct Settings;

// How long a post may take. The import script is the user's own and may never answer; both
// limits keep it from holding up the run.
struct PostTimeouts {
    int connectMs = 30000; // until the form has gone out or the answer begins
    int readMs = 30000;    // longest time without bytes moving
};

// Form encoding of one value: its UTF-8 bytes, each as "%" and two upper-case hex digits,
// except the ASCII characters 33 to 127 that are not one of *<>#%"{}|\^[]`&+.
QByteArray formEncode(const QString& value);

// The body that submitRecord posts: the 17 fields in record order, each "Name=value&".
QByteArray resultsForm(const BusinessRecord& record);

// The proxy a post goes through: the single proxy of the settings, or none. The random proxy
// list is never used here.
ProxySettings postProxy(const Settings& settings);

// How a post ended.
struct PostOutcome {
    enum class End {
        Posted,      // the script answered with success
        NotAccepted, // the script answered, but not with success, or the address is unusable
        NoAnswer,    // no answer came: the script, or the proxy on the way, could not be reached
        Stopped,     // cut by Stop or the window's close
        Off,         // posting is off: nothing was sent
    };
    End end = End::Off;
    QString reason;          // why it was not accepted or got no answer ("HTTP 404 Not Found")
    bool proxyFault = false; // NoAnswer because the proxy itself could not be reached
};

// Posts records to the user's import script, each in one form POST with a client of its own.
// A post that got an answer has been delivered, whatever the answer says; the caller decides
// what a post without an answer means for its record.
class ImportScriptPoster final {
public:
    // resellerId: which reseller this build belongs to; submitToCollectionService acts only for
    // reseller 1.
    ImportScriptPoster(const Settings& settings, int resellerId, PostTimeouts timeouts = {});

    // Sends the record's 17 values (not its place id) when SubmitResultsEnabled is on.
    PostOutcome submitRecord(const BusinessRecord& record);

    // Cuts the post in flight, if any (Stop, window close).
    void abort();

    // Sends a reduced record to the results-collection service with the user's account of it.
    // Nothing in the program calls it.
    void submitToCollectionService(const QString& BusinessName, const QString& Address,
                                   const QString& SAddress, const QString& City,
                                   const QString& State, const QString& Zip, const QString& Country,
                                   const QString& Phone, const QString& WebsiteUrl,
                                   const QString& Email);

    static const QByteArray UserAgent;
    static constexpr int RedirectMaximum = 2;

    // The collection service's folder; "addlog.php" is appended. Configuration by default.
    void setCollectionServiceUrl(const QString& url) { m_collectionServiceUrl = url; }
    // How the redirect rule of the posts looks names up; empty: the system's resolver.
    void setHostLookup(HostResolver lookUp) { m_hostLookup = std::move(lookUp); }

private:
    HttpResult post(const QString& url, const QByteArray& body);

    const Settings& m_settings;
    int m_resellerId;
    PostTimeouts m_timeouts;
    QSslConfiguration m_tls;
    QString m_collectionServiceUrl;
    HostResolver m_hostLookup;
    HttpClient* m_running = nullptr; // the client of the post in flight
};

} // namespace ferrovane
