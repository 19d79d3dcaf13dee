#include "engine/Downloader.h"

#include "common/AppError.h"
#include "common/MessagePump.h"
#include "common/RunState.h"
#include "common/RunView.h"
#include "common/Settings.h"
#include "common/WholeNumber.h"
#include "platform/HostLookup.h"
#include "platform/ReplyText.h"
#include "platform/TlsTrust.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <utility>

namespace ferrovane {

const QByteArray Downloader::MainUserAgent =
    QByteArrayLiteral("Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)");
const QByteArray Downloader::FallbackUserAgent =
    QByteArrayLiteral("Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like Gecko) "
                      "Chrome/41.0.2228.0 Safari/537.36");

namespace {

const QByteArray Accept = QByteArrayLiteral("text/html, */*");
constexpr int InitialRedirectMaximum = 3;
constexpr int RedirectMaximum = 15;
constexpr int ReadTimeout = 30000;
constexpr int DirectReadTimeout = 60000;
constexpr qint32 SecondAttemptPause = 500;
// The longest wait whose milliseconds fit a signed 32-bit number.
constexpr qint32 MaxDelaySeconds = std::numeric_limits<qint32>::max() / 1000;
const QString TimeLimitPassed = QStringLiteral("The time limit has passed");

const HttpHeaders& noCacheHeaders() {
    static const HttpHeaders headers{
        {QByteArrayLiteral("Pragma"), QByteArrayLiteral("no-cache")},
        {QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache")}};
    return headers;
}

// The second attempt asks for the page over TLS: the first "http:" (exact case) becomes
// "https:", wherever it stands.
QString withFirstHttpAsHttps(const QString& url) {
    const qsizetype at = url.indexOf(QStringLiteral("http:"));
    if (at < 0)
        return url;
    QString changed = url;
    changed.replace(at, 5, QStringLiteral("https:"));
    return changed;
}

// What a download gets when every usable line of the random list has refused its credentials
// in this run: the proxy's failure, before any answer.
HttpResult everyProxyRefused() {
    HttpResult result;
    result.failure = HttpFailure::Proxy;
    result.errorText = QLatin1String(ProxyAuthenticationRefused);
    result.unreachable = true;
    result.proxyFault = true;
    return result;
}

// Only http and https are ever fetched (the client refuses the rest, redirects included);
// refused here too, so that no attempt, wait or retry is spent on such an address.
bool isWebAddress(const QString& address) {
    const QUrl url(address);
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

} // namespace

Downloader::Downloader(const Settings& settings, RunState& state, RunView& view,
                       DownloadTiming timing)
    : m_settings(settings)
    , m_state(state)
    , m_view(view)
    , m_timing(std::move(timing))
    , m_tls(ClientTlsConfiguration())
    , m_mainClient(m_tls)
    , m_configuredDeadline(m_mainClient.deadline()) {
    if (!m_timing.delay)
        m_timing.delay = [this](qint32 milliseconds) {
            DelayUnless(milliseconds, [this] { return m_state.stopRequested; });
        };
    if (!m_timing.randomBelow)
        m_timing.randomBelow = [](quint32 bound) {
            return QRandomGenerator::global()->bounded(bound);
        };

    m_mainClient.setRedirectMaximum(InitialRedirectMaximum);
    m_mainClient.setHeader(QByteArrayLiteral("Accept"), Accept);
    m_mainClient.setHeader(QByteArrayLiteral("User-Agent"), MainUserAgent);
    HttpWorkEvents events;
    events.begin = [this](qint64 max) { onTransferBegin(max); };
    events.work = [this](qint64 count) { onTransferProgress(count); };
    events.end = [this] { onTransferEnd(); };
    events.redirect = [this](const QUrl& destination, int number) {
        onRedirect(destination, number);
    };
    m_mainClient.setWorkEvents(events);
    m_mainClient.setHostLookup(resolver());
}

HostResolver Downloader::resolver() {
    return [this](const QString& host, int waitMs, const std::function<bool()>& endEarly) {
        return lookUp(host, waitMs, endEarly);
    };
}

void Downloader::setActivity(const QString& text) {
    m_view.setStatusText(RunView::ActivityPanel, text);
}

void Downloader::pauseBetweenTries() {
    // The program's own pause is part of a website's time, the user's random wait is not:
    // tries that fail at once would otherwise go on for ever within the budget.
    m_timing.delay(qint32(m_budget.takePause(SecondAttemptPause)));
}

std::optional<ProxySettings> Downloader::requestProxy() {
    const ProxyMode mode = proxyModeOf(m_settings);
    if (mode != ProxyMode::Random) {
        std::optional<ProxySettings> proxy = proxyForRequest(m_settings, m_timing.randomBelow);
        if (!proxy)
            throw AppError(noUsableProxyText(mode));
        return proxy;
    }
    // A refusal holds for the run it came in: the user may have mended the account since.
    if (m_drawRun != m_state.runNumber) {
        m_drawRun = m_state.runNumber;
        m_randomDraw.forgetRefusals();
    }
    const RandomProxyDraw::Draw draw =
        m_randomDraw.draw(m_settings.RandomProxyList, m_timing.randomBelow);
    switch (draw.outcome) {
    case RandomProxyDraw::Outcome::Drawn:
        return draw.proxy;
    case RandomProxyDraw::Outcome::AllRefused:
        return std::nullopt;
    case RandomProxyDraw::Outcome::NoUsableLine:
        break;
    }
    throw AppError(noUsableProxyText(mode));
}

void Downloader::noteRefusal(const HttpResult& page, const ProxySettings& proxy) {
    // Drawing that line again would only be refused again.
    if (page.proxyFault && page.errorText == QLatin1String(ProxyAuthenticationRefused) &&
        proxyModeOf(m_settings) == ProxyMode::Random)
        m_randomDraw.refuse(proxy);
}

void Downloader::randomWait() {
    const std::optional<qint32> limit = readWholeNumber(m_settings.RandomDelay);
    if (!limit)
        return;
    setActivity(QStringLiteral("Waiting random time..."));
    qint32 seconds = 0;
    if (*limit > 1)
        seconds = qint32(m_timing.randomBelow(quint32(std::min(*limit, MaxDelaySeconds + 1))));
    m_timing.delay(seconds * 1000);
}

Downloader::AttemptEnd Downloader::takePage(const HttpResult& page, QString& source) {
    if (page.ok()) {
        source = page.text;
        m_lastPageAddress = page.finalUrl.toString(QUrl::FullyEncoded);
        return AttemptEnd::Page;
    }
    // Cut by Stop or by the window's close: stopped, not failed, so nothing is tried again.
    if (page.failure == HttpFailure::Aborted || m_state.stopRequested)
        return AttemptEnd::Stopped;
    // The first attempt's reason is the telling one: the second asks over HTTPS, which a plain
    // HTTP server only answers by closing the connection.
    if (m_failure->text.isEmpty())
        m_failure->text = page.errorText;
    m_failure->unreachable = m_failure->unreachable && page.unreachable;
    // Whether the way out is down is told by the latest attempt: a proxy that died during the
    // first one refuses the second.
    m_failure->proxyFault = page.proxyFault;
    if (page.proxyFault)
        m_failure->proxyText = page.errorText;
    return AttemptEnd::Failed;
}

Downloader::AttemptEnd Downloader::attemptWithMainClient(const QString& url, QString& source,
                                                         const ProxySettings& proxy) {
    m_mainClient.setProxy(proxy);
    randomWait();
    // A Stop during the wait, or while the texts below are shown, sends nothing.
    if (m_state.stopRequested)
        return AttemptEnd::Stopped;
    if (proxy.inUse())
        setActivity(QStringLiteral("Getting web resource...Using Proxy: ") +
                    proxyAddressText(proxy));
    else
        setActivity(QStringLiteral("Getting web resource...No Proxy"));
    ProcessMessages();
    if (m_state.stopRequested)
        return AttemptEnd::Stopped;
    if (const std::optional<HttpResult> unsent = unresolvedHost(url, proxy))
        return takePage(*unsent, source);
    // Set for every attempt: an update check run in between clears the main client's.
    m_mainClient.setRedirectCheck(m_redirectCheck);
    const qint64 deadline = m_budget.requestDeadline(m_configuredDeadline);
    m_mainClient.setDeadline(deadline);
    QElapsedTimer clock;
    clock.start();
    const HttpResult page = m_mainClient.get(url, noCacheHeaders());
    m_budget.spendOnRequest(page, deadline, m_configuredDeadline, clock.elapsed());
    noteRefusal(page, proxy);
    const AttemptEnd end = takePage(page, source);
    // The idle connection stays open for the next page of the same host: opening a fresh TCP
    // and TLS connection for every page made a run more than ten times slower. Failures drop
    // it (secondAttempt).
    if (end == AttemptEnd::Page)
        setActivity(QString());
    return end;
}

Downloader::AttemptEnd Downloader::secondAttempt(const QString& url, QString& source) {
    m_mainClient.closeConnections();
    // The same way out as the first attempt: the single proxy again, or a fresh draw.
    const std::optional<ProxySettings> proxy = requestProxy();
    if (!proxy)
        return takePage(everyProxyRefused(), source);
    if (m_state.stopRequested)
        return AttemptEnd::Stopped;
    // A fresh client of its own: no cookies, no transfer events; Stop reaches it through
    // cutRequests.
    HttpClient fresh(m_tls);
    fresh.setProxy(*proxy);
    const qint64 deadline = m_budget.requestDeadline(m_configuredDeadline);
    fresh.setDeadline(deadline);
    fresh.setRedirectMaximum(RedirectMaximum);
    fresh.setRedirectCheck(m_redirectCheck);
    fresh.setHostLookup(resolver());
    fresh.setReadTimeout(ReadTimeout);
    fresh.setHeader(QByteArrayLiteral("Accept"), Accept);
    fresh.setHeader(QByteArrayLiteral("User-Agent"), FallbackUserAgent);
    const QString secondUrl = withFirstHttpAsHttps(url);
    if (const std::optional<HttpResult> unsent = unresolvedHost(secondUrl, *proxy))
        return takePage(*unsent, source);
    const auto running = qScopeGuard(
        [this, outer = std::exchange(m_secondClient, &fresh)] { m_secondClient = outer; });
    QElapsedTimer clock;
    clock.start();
    const HttpResult page = fresh.get(secondUrl);
    m_budget.spendOnRequest(page, deadline, m_configuredDeadline, clock.elapsed());
    noteRefusal(page, *proxy);
    return takePage(page, source);
}

bool Downloader::download(const QString& url, QString& source, bool useUtf8) {
    Q_UNUSED(useUtf8);
    Failure failure;
    const auto tell = qScopeGuard([this, &failure, outer = std::exchange(m_failure, &failure)] {
        m_failure = outer;
        m_lastFailure = failure;
    });
    if (!isWebAddress(url)) {
        failure = {QStringLiteral("Not an http or https address"), false, false, {}};
        return false;
    }
    try {
        m_mainClient.setReadTimeout(ReadTimeout);
        m_mainClient.setRedirectMaximum(RedirectMaximum);
        const bool randomMode = proxyModeOf(m_settings) == ProxyMode::Random;
        // A spent budget ends the download before anything else: no wait, no second attempt,
        // no pause, no retry text. A page that arrived meanwhile is used.
        const auto endedByBudget = [&](AttemptEnd end) {
            return m_budget.spent() && end == AttemptEnd::Failed && !m_state.stopRequested;
        };
        const auto budgetEnd = [&] {
            m_mainClient.closeConnections();
            // Only a request the budget cut is told as cut; one that failed on its own keeps
            // its reason, and whether it got an answer.
            if (m_budget.lastCutByBudget())
                failure = {TimeLimitPassed, false, false, {}};
            setActivity(QString());
            return false;
        };
        for (;;) {
            if (m_state.stopRequested)
                return false;
            if (m_budget.spent()) {
                if (failure.text.isEmpty())
                    failure = {TimeLimitPassed, false, false, {}};
                return false;
            }
            const std::optional<ProxySettings> proxy = requestProxy();
            if (!proxy) {
                takePage(everyProxyRefused(), source);
                setActivity(QString());
                return false;
            }
            // Every try starts from the address as given: a plain-HTTP site whose "https:"
            // form failed once is still asked over HTTP on the next try.
            AttemptEnd end = attemptWithMainClient(url, source, *proxy);
            if (end == AttemptEnd::Page)
                return true;
            if (endedByBudget(end))
                return budgetEnd();
            if (end == AttemptEnd::Failed) {
                end = secondAttempt(url, source);
                if (end == AttemptEnd::Page && m_budget.spent())
                    return true;
                if (endedByBudget(end))
                    return budgetEnd();
                pauseBetweenTries();
            }
            const bool got = end == AttemptEnd::Page;
            const bool stopped = end == AttemptEnd::Stopped || m_state.stopRequested;
            if (stopped)
                setActivity(QStringLiteral("Proccess stopped."));
            else if (!got && randomMode)
                setActivity(
                    QStringLiteral("Connection error, we will try again with other proxy."));
            else
                setActivity(QString());
            ProcessMessages();
            if (got || stopped || m_state.stopRequested)
                failure = {};
            if (got || stopped || m_state.stopRequested || !randomMode)
                return got;
        }
    } catch (const AppError&) {
        throw; // no usable proxy: the run ends with the error box
    } catch (...) {
        // Any other error is a failed page, never an error; the caller goes on.
        return false;
    }
}

bool Downloader::directDownload(const QString& url, QString& source, bool useUtf8) {
    Failure failure;
    const auto tell = qScopeGuard([this, &failure] { m_lastFailure = failure; });
    try {
        m_mainClient.setRedirectCheck({});
        m_mainClient.setReadTimeout(DirectReadTimeout);
        m_mainClient.setDeadline(m_configuredDeadline);
        if (m_state.stopRequested)
            return false;
        // Through the proxy of the settings like every other request. Without a usable one
        // nothing is sent, and the fetch fails silently as a failed fetch does.
        std::optional<ProxySettings> proxy;
        try {
            proxy = requestProxy();
        } catch (const AppError&) {
            return false;
        }
        if (!proxy) {
            const QString refused = everyProxyRefused().errorText;
            failure = {refused, true, true, refused};
            return false;
        }
        m_mainClient.setProxy(*proxy);
        setActivity(QStringLiteral("Getting web resource..."));
        m_view.setGaugePosition(0);
        ProcessMessages();
        if (!m_state.stopRequested) {
            const HttpResult page = m_mainClient.get(url, noCacheHeaders());
            noteRefusal(page, *proxy);
            if (page.ok()) {
                source = useUtf8 ? DecodeUtf8(page.body) : page.text;
                m_lastPageAddress = page.finalUrl.toString(QUrl::FullyEncoded);
                setActivity(QString());
                return true;
            }
            if (!m_state.stopRequested && page.failure != HttpFailure::Aborted)
                failure = {page.errorText, page.unreachable, page.proxyFault, page.errorText};
        }
        m_mainClient.closeConnections();
        setActivity(m_state.stopRequested ? QStringLiteral("Proccess stopped.") : QString());
        ProcessMessages();
    } catch (...) {
        // As download: a failed page, never an error.
    }
    return false;
}

QList<QHostAddress> Downloader::hostAddresses(const QString& host) {
    return lookUp(host, m_budget.lookupWait(HostLookupLimitMs), {});
}

QList<QHostAddress> Downloader::lookUp(const QString& host, int waitMs,
                                       const std::function<bool()>& endEarly) {
    // One website asks about a name once: a link check, the redirect rule and every attempt
    // share the answer, also a silent one. Without a budget (the services, the update check)
    // Qt's own host cache keeps answers for a while.
    if (m_budget.active()) {
        if (std::optional<QList<QHostAddress>> known = m_budget.knownAddresses(host))
            return *known;
        if (waitMs <= 0)
            return {};
    }
    waitMs = std::clamp(waitMs, 1, HostLookupLimitMs);
    const auto ended = [this, &endEarly] {
        return m_state.stopRequested || (endEarly && endEarly());
    };
    // A lookup inside a request is counted with that request's time.
    const bool inRequest = m_mainClient.busy() || m_secondClient != nullptr;
    QElapsedTimer clock;
    clock.start();
    const QList<QHostAddress> addresses =
        m_hostLookup ? m_hostLookup(host, waitMs) : LookUpHost(host, ended, waitMs).addresses;
    if (!inRequest)
        m_budget.spendOnLookup(clock.elapsed(), !addresses.isEmpty());
    // A lookup that a stop or a cut ended has no answer to keep.
    if (!ended())
        m_budget.rememberAddresses(host, addresses);
    return addresses;
}

std::optional<HttpResult> Downloader::unresolvedHost(const QString& url,
                                                     const ProxySettings& proxy) {
    // Through a proxy the proxy looks the name up; outside a website's budget the request
    // looks it up itself, as it always has.
    if (!m_budget.active() || proxy.inUse())
        return std::nullopt;
    const QUrl address(url);
    const QString host = address.host();
    if (QHostAddress literal; host.isEmpty() || literal.setAddress(host))
        return std::nullopt;
    // The request's own lookup would meet the same silent or empty name server again, at the
    // cost of its whole wait.
    if (!hostAddresses(host).isEmpty())
        return std::nullopt;
    HttpResult unsent;
    unsent.failure = HttpFailure::Connection;
    unsent.unreachable = true;
    unsent.finalUrl = address;
    unsent.errorText = QStringLiteral("No address known for %1").arg(host);
    return unsent;
}

void Downloader::cutRequests() {
    m_mainClient.abort();
    if (m_secondClient != nullptr)
        m_secondClient->abort();
}

void Downloader::onTransferBegin(qint64 workCountMax) {
    Q_UNUSED(workCountMax); // the bar counts bytes up to 100, whatever the size
    m_view.setGaugeMax(100);
    m_view.setGaugePosition(0);
    ProcessMessages();
}

void Downloader::onTransferProgress(qint64 workCount) {
    if (m_state.stopRequested)
        cutRequests();
    m_view.setGaugePosition(int(std::min<qint64>(workCount, std::numeric_limits<int>::max())));
    ProcessMessages();
}

void Downloader::onTransferEnd() {
    m_view.setGaugePosition(m_view.gaugeMax());
    ProcessMessages();
}

void Downloader::onRedirect(const QUrl& destination, int numRedirect) {
    // Redirects are followed as the client's maximum says; nothing to add.
    Q_UNUSED(destination);
    Q_UNUSED(numRedirect);
}

} // namespace ferrovane
