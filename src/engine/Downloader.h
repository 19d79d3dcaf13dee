#pragma once

#include "engine/PageDownloader.h"
#include "engine/ProxyChoice.h"
#include "engine/RandomProxyDraw.h"
#include "engine/SiteBudget.h"
#include "platform/HttpClient.h"

#include <QSslConfiguration>

#include <functional>
#include <optional>

class QUrl;

namespace ferrovane {

class RunView;
struct RunState;
struct Settings;

// What the download routine waits with and draws from; tests replace them.
struct DownloadTiming {
    std::function<void(qint32 milliseconds)> delay; // a Delay that a stop ends, when empty
    RandomBelow randomBelow;                        // QRandomGenerator when empty
};

// The download routine of the run and the main HTTP client mainClient, which lives as long as
// the window. Its read time-out and redirect maximum persist between calls: download sets
// them, directDownload uses what the last download left.
//
// Every request leaves through the way the settings choose: directly in no-proxy mode, else
// through the single proxy or a proxy drawn from the random list, the second attempt and the
// update check's plain GET included; nothing goes direct when the user chose a proxy. When the
// mode has no usable proxy (a random list without a line that reads as host:port, a single
// proxy without a host), download raises AppError: the run ends with an error box instead of
// retrying without end. A random line whose proxy refused its credentials is not drawn again
// in the run (RunState::runNumber); once every usable line has been refused, a download fails
// at once as one without an answer, through the proxy's fault. RandomDelay below 0 waits like 0;
// the wait is at most 2147483 seconds, so its milliseconds fit a signed 32-bit number.
//
// A stop (RunState::stopRequested, with cutRequests for the requests in flight) ends every
// wait and request at once. A download cut that way counts as stopped, not as failed: there
// is no second attempt and no further draw after it. Callers tell the two apart by
// stopRequested; the failed request's HttpResult (with its errorText) is in hand in takePage.
class Downloader final : public PageDownloader {
public:
    Downloader(const Settings& settings, RunState& state, RunView& view,
               DownloadTiming timing = {});

    bool download(const QString& url, QString& source, bool useUtf8) override;
    bool directDownload(const QString& url, QString& source, bool useUtf8) override;
    QString lastPageAddress() const override { return m_lastPageAddress; }
    void setRedirectCheck(std::function<bool(const QUrl& target)> check) override {
        m_redirectCheck = std::move(check);
    }
    QString lastFailure() const override {
        return lastFailureProxyFault() ? m_lastFailure.proxyText : m_lastFailure.text;
    }
    bool lastFailureUnreachable() const override {
        return !m_lastFailure.text.isEmpty() && m_lastFailure.unreachable;
    }
    bool lastFailureProxyFault() const override {
        return !m_lastFailure.text.isEmpty() && m_lastFailure.proxyFault;
    }
    void setTimeBudget(qint64 milliseconds) override { m_budget.set(milliseconds); }
    bool timeBudgetSpent() const override { return m_budget.spent(); }
    // Looked up by the system's resolver while the window stays alive; a stop ends the wait.
    // While a time budget is set (one website), each name is looked up once, its wait is at
    // most what is left of the budget, and the time it takes comes off the budget; without
    // one a lookup waits at most HostLookupLimitMs. The redirect rule of both clients looks
    // names up the same way.
    QList<QHostAddress> hostAddresses(const QString& host) override;
    // Answers lookups in place of the system's resolver (tests): the name and the longest
    // time the answer may take; empty restores the resolver.
    using HostLookup = std::function<QList<QHostAddress>(const QString& host, int waitMs)>;
    void setHostLookup(HostLookup lookUp) { m_hostLookup = std::move(lookUp); }

    // Cuts the requests in flight, the main client's and a second attempt's (Stop, window
    // close), whether or not bytes are moving.
    void cutRequests();
    HttpClient& mainClient() { return m_mainClient; }

    // Transfer events of mainClient: they move the progress bar and cut the transfer on a stop.
    void onTransferBegin(qint64 workCountMax);
    void onTransferProgress(qint64 workCount);
    void onTransferEnd();
    void onRedirect(const QUrl& destination, int numRedirect);

    static const QByteArray MainUserAgent;
    static const QByteArray FallbackUserAgent;

private:
    enum class AttemptEnd { Page, Failed, Stopped };
    // Why a call failed. Each call keeps its own: an update check run inside a download's wait
    // must not give its reason to the download.
    struct Failure {
        QString text;
        bool unreachable = true; // every failed attempt got no answer
        bool proxyFault = false; // the latest attempt's proxy could not be reached
        QString proxyText;       // why that proxy could not be reached
    };
    // The proxy of the next request (not in use in no-proxy mode); AppError when the mode has
    // no usable proxy, nothing when every usable line of the random list was refused in this
    // run.
    std::optional<ProxySettings> requestProxy();
    // A random line whose credentials the page's proxy refused is not drawn again in the run.
    void noteRefusal(const HttpResult& page, const ProxySettings& proxy);
    void randomWait();
    AttemptEnd attemptWithMainClient(const QString& url, QString& source,
                                     const ProxySettings& proxy);
    // The second attempt asks for the address's "https:" form.
    AttemptEnd secondAttempt(const QString& url, QString& source);
    // The pause after a failed try; a website's budget pays for it.
    void pauseBetweenTries();
    AttemptEnd takePage(const HttpResult& page, QString& source);
    void setActivity(const QString& text);
    // A lookup for hostAddresses or for a client's redirect rule, through the website's
    // addresses while a budget is set; resolver() hands it to a client.
    HostResolver resolver();
    QList<QHostAddress> lookUp(const QString& host, int waitMs,
                               const std::function<bool()>& endEarly);
    // The failure of a request that is not sent: without a proxy, to a name this website's
    // lookups found no address for.
    std::optional<HttpResult> unresolvedHost(const QString& url, const ProxySettings& proxy);

    const Settings& m_settings;
    RunState& m_state;
    RunView& m_view;
    DownloadTiming m_timing;
    QSslConfiguration m_tls;
    HttpClient m_mainClient;
    HttpClient* m_secondClient = nullptr; // while a second attempt runs
    QString m_lastPageAddress;
    std::function<bool(const QUrl& target)> m_redirectCheck;
    HostLookup m_hostLookup;
    Failure m_lastFailure;        // of the last call that ended
    Failure* m_failure = nullptr; // of the download in hand
    SiteBudget m_budget;          // of the website in hand
    qint64 m_configuredDeadline = 0;
    RandomProxyDraw m_randomDraw;
    int m_drawRun = 0; // the run whose refusals m_randomDraw holds
};

} // namespace ferrovane
