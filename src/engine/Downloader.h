#pragma once

#include "engine/PageDownloader.h"
#include "engine/ProxyChoice.h"
#include "platform/HttpClient.h"

#include <QSslConfiguration>

#include <functional>

class QUrl;

namespace ferrovane {

class RunView;
struct RunState;
struct Settings;

// What the download routine waits with and draws from; tests replace them.
struct DownloadTiming {
    std::function<void(qint32 milliseconds)> delay; // Delay when empty
    RandomBelow randomBelow;                        // QRandomGenerator when empty
};

// The download routine of the run and the main HTTP client mainClient, which lives as long as
// the window. Its proxy, read time-out and redirect maximum persist between calls:
// download sets them, directDownload uses what the last download left.
//
// Random-proxy mode with no usable line in the list: the attempt through the main client
// fails without sending anything (there is no proxy to go through), and the call goes on as
// after any failed attempt, until a proxy works or Stop. RandomDelay below 0 waits like 0;
// the wait is at most 2147483 seconds, so its milliseconds fit a signed 32-bit number.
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
    QString lastFailure() const override { return m_lastFailure; }
    void setTimeLimit(QDeadlineTimer limit) override { m_timeLimit = limit; }

    // Cuts the main client's running transfer (Stop, window close).
    void disconnectMainClient() { m_mainClient.abort(); }
    HttpClient& mainClient() { return m_mainClient; }

    // Transfer events of mainClient: they move the progress bar and cut the transfer on a stop.
    void onTransferBegin(qint64 workCountMax);
    void onTransferProgress(qint64 workCount);
    void onTransferEnd();
    void onRedirect(const QUrl& destination, int numRedirect);

    static const QByteArray MainUserAgent;
    static const QByteArray FallbackUserAgent;

private:
    struct AttemptProxy {
        bool viaProxy = false; // UseProxy or UseRandomProxy
        bool usable = true;    // false: random mode found no usable line
        ProxySettings proxy;
    };
    AttemptProxy chooseProxy();
    void randomWait();
    bool attemptWithMainClient(const QString& url, QString& source, const AttemptProxy& choice);
    void secondAttempt(QString& url, QString& source, bool& result);
    void setActivity(const QString& text);
    // The deadline of one request: the configured one, or what is left of the time limit.
    qint64 requestDeadline() const;
    // A request cut at what was left of the time limit spends it, also when a coarse timer
    // ended it a little early.
    void spendLimitIfCut(const HttpResult& page, qint64 deadline);

    const Settings& m_settings;
    RunState& m_state;
    RunView& m_view;
    DownloadTiming m_timing;
    QSslConfiguration m_tls;
    HttpClient m_mainClient;
    QString m_lastPageAddress;
    std::function<bool(const QUrl& target)> m_redirectCheck;
    QString m_lastFailure;
    QDeadlineTimer m_timeLimit{QDeadlineTimer::Forever};
    qint64 m_configuredDeadline = 0;
};

} // namespace ferrovane
