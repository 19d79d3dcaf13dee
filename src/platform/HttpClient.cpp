#include "platform/HttpClient.h"

#include "common/Config.h"
#include "platform/LinkPolicy.h"
#include "platform/NetworkFailure.h"
#include "platform/ProxyProbe.h"
#include "platform/ReplyText.h"
#include "platform/ReplyWait.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <limits>
#include <optional>

namespace ferrovane {

struct HttpClient::Transfer {
    QNetworkReply* reply = nullptr;
    bool cut = false; // ended by abort()
};

namespace {

// Where a redirect answer points, resolved against the address asked for.
std::optional<QUrl> redirectTarget(QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308)
        return std::nullopt;
    const QByteArray location = reply.rawHeader("Location");
    if (location.isEmpty())
        return std::nullopt;
    return reply.url().resolved(QUrl(QString::fromUtf8(location)));
}

// How long a failed request's proxy is given to show that it answers at all.
constexpr int ProxyProbeTimeout = 5000;

// A transfer that abort() cut.
HttpResult cutResult() {
    HttpResult result;
    result.failure = HttpFailure::Aborted;
    result.errorText = QStringLiteral("Transfer cut");
    return result;
}

bool isWebAddress(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QStringLiteral("http") || url.scheme() == QStringLiteral("https"));
}

const QByteArray ProxyAuthorizationHeader = QByteArrayLiteral("Proxy-Authorization");

// Basic credentials as the user typed them: UTF-8, which proxies take for a user name or
// password outside Latin-1.
QByteArray basicProxyCredentials(const ProxySettings& proxy) {
    return QByteArrayLiteral("Basic ") +
           (proxy.userName + QLatin1Char(':') + proxy.password).toUtf8().toBase64();
}

} // namespace

HttpClient::HttpClient(const QSslConfiguration& tls)
    : m_tls(tls)
    , m_maxBodyBytes(config::positiveNumber(config::Setting::MaxResponseBytes))
    , m_deadline(config::positiveNumber(config::Setting::RequestDeadlineSeconds) * 1000)
    , m_cookies(std::make_unique<BoundedCookieJar>()) {}

HttpClient::~HttpClient() {
    // Managers go before the cookie store they use.
    m_manager.reset();
    m_retired.clear();
}

void HttpClient::setProxy(const ProxySettings& proxy) {
    if (proxy == m_proxy)
        return;
    m_proxy = proxy;
    m_managerStale = true;
}

void HttpClient::setHeader(const QByteArray& name, const QByteArray& value) {
    for (auto& header : m_headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    m_headers.append({name, value});
}

QNetworkProxy HttpClient::networkProxy() const {
    if (!m_proxy.inUse())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    QNetworkProxy proxy(QNetworkProxy::HttpProxy, m_proxy.host, quint16(m_proxy.port));
    // Qt is given no credentials: it would answer every refusal with them again, without end.
    // They go out once, in the CONNECT of a tunnel (this header) and in a plain request
    // (start()).
    if (m_proxy.authenticate)
        proxy.setRawHeader(ProxyAuthorizationHeader, basicProxyCredentials(m_proxy));
    return proxy;
}

QNetworkAccessManager& HttpClient::manager() {
    if (m_manager && !m_managerStale)
        return *m_manager;
    if (m_manager) {
        if (m_active.empty())
            m_manager.reset();
        else
            m_retired.push_back(std::move(m_manager));
    }
    m_manager = std::make_unique<QNetworkAccessManager>();
    m_manager->setCookieJar(m_cookies.get());
    m_cookies->setParent(nullptr); // the jar outlives the managers
    m_manager->setProxy(networkProxy());
    m_manager->setAutoDeleteReplies(false);
    m_manager->setStrictTransportSecurityEnabled(false);
    // Nothing answers proxyAuthenticationRequired: a proxy that refuses the credentials sent
    // ends the request.
    m_managerStale = false;
    return *m_manager;
}

void HttpClient::releaseRetiredManagers() {
    if (m_active.empty())
        m_retired.clear();
}

HttpResult HttpClient::get(const QString& url, const HttpHeaders& headers) {
    return send(HttpRequest{HttpRequest::Method::Get, url, {}, headers});
}

HttpResult HttpClient::postForm(const QString& url, const QByteArray& form,
                                const HttpHeaders& headers) {
    return send(HttpRequest{HttpRequest::Method::PostForm, url, form, headers});
}

QNetworkReply* HttpClient::start(const QUrl& url, bool post, const HttpRequest& request) {
    QNetworkRequest networkRequest(url);
    networkRequest.setSslConfiguration(m_tls);
    // Redirects are followed here, one request per step (Qt 6.4's own following can send a
    // step twice).
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::ManualRedirectPolicy);
    // Through a proxy, an https request lets the protocol be negotiated as Qt does by default:
    // with HTTP/2 switched off, Qt 6.4 loses a proxy's close during the tunnel set-up (CONNECT)
    // and the request waits for the read time-out instead of failing at once.
    networkRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, m_proxy.inUse());
    for (const auto& [name, value] : m_headers)
        networkRequest.setRawHeader(name, value);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    // A plain request through the proxy carries the credentials itself; an https request
    // must not, as it goes through the tunnel to the server.
    if (m_proxy.inUse() && m_proxy.authenticate && url.scheme() == QStringLiteral("http"))
        networkRequest.setRawHeader(ProxyAuthorizationHeader, basicProxyCredentials(m_proxy));
    if (!post)
        return manager().get(networkRequest);
    networkRequest.setHeader(QNetworkRequest::ContentTypeHeader,
                             QByteArrayLiteral("application/x-www-form-urlencoded"));
    return manager().post(networkRequest, request.body);
}

HttpResult HttpClient::send(const HttpRequest& request) {
    HttpResult result;
    const QUrl url(request.url);
    if (!isWebAddress(url)) {
        result.failure = HttpFailure::InvalidRequest;
        result.errorText = QStringLiteral("Not an http or https address: ") + request.url;
        return result;
    }
    if (m_proxy.inUse() && (m_proxy.port < 1 || m_proxy.port > 65535)) {
        result.failure = HttpFailure::InvalidRequest;
        result.errorText = QStringLiteral("Proxy port out of range: %1").arg(m_proxy.port);
        result.unreachable = true;
        result.proxyFault = true;
        return result;
    }
    Transfer transfer;
    m_active.push_back(&transfer);
    result = transferWithRedirects(url, request, transfer);
    m_active.erase(std::find(m_active.begin(), m_active.end(), &transfer));
    releaseRetiredManagers();
    return result;
}

HttpResult HttpClient::transferWithRedirects(QUrl url, const HttpRequest& request,
                                             Transfer& transfer) {
    HttpResult result;
    const HttpWorkEvents events = m_events;
    // Taken once: a request sent from inside this one's wait may set another check.
    const RedirectCheck mayRedirect = m_redirectCheck;
    const HostResolver resolve = m_hostLookup;
    bool post = request.method == HttpRequest::Method::PostForm;
    bool began = false;
    int redirects = 0;
    // Every request ends: its body has a maximum size and the request a deadline in all.
    const qint64 maxBody = m_maxBodyBytes;
    const auto overLimit = [maxBody](qint64 bytes) { return maxBody > 0 && bytes > maxBody; };
    bool tooLarge = false;
    QElapsedTimer clock;
    clock.start();

    for (;;) {
        qint64 remaining = 0;
        if (m_deadline > 0) {
            remaining = m_deadline - clock.elapsed();
            if (remaining <= 0) {
                result.failure = HttpFailure::DeadlinePassed;
                result.finalUrl = url;
                result.errorText =
                    QStringLiteral("The request took longer than %1 ms").arg(m_deadline);
                return result;
            }
        }
        QNetworkReply* reply = start(url, post, request);
        transfer.reply = reply;
        const auto expected = [reply] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            return length.isValid() ? length.toLongLong() : qint64(-1);
        };
        // A body announced as too large is not read at all.
        const QMetaObject::Connection onHeaders =
            QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&, reply] {
                if (!tooLarge && !redirectTarget(*reply) && overLimit(expected())) {
                    tooLarge = true;
                    reply->abort();
                }
            });
        // Only the body of the answer that is not a redirect is read and reported.
        const QMetaObject::Connection onData =
            QObject::connect(reply, &QNetworkReply::readyRead, reply, [&, reply] {
                if (!reply->isOpen() || tooLarge)
                    return;
                if (redirectTarget(*reply)) {
                    reply->readAll();
                    return;
                }
                if (overLimit(result.body.size() + reply->bytesAvailable())) {
                    tooLarge = true;
                    reply->abort();
                    return;
                }
                result.body += reply->readAll();
                if (!began) {
                    began = true;
                    if (events.begin)
                        events.begin(expected());
                }
                if (events.work && !transfer.cut)
                    events.work(result.body.size());
            });

        const ReplyWaitEnd end = WaitForReply(
            *reply,
            ReplyWaitLimits{m_readTimeout, m_connectTimeout,
                            int(std::min<qint64>(remaining, std::numeric_limits<int>::max()))});
        QObject::disconnect(onData);
        QObject::disconnect(onHeaders);
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> done(
            reply, [](QNetworkReply* r) { delete r; });

        const std::optional<QUrl> target = end == ReplyWaitEnd::Finished && !transfer.cut &&
                                                   reply->error() == QNetworkReply::NoError
                                               ? redirectTarget(*reply)
                                               : std::nullopt;
        // A refused redirect fails the request with the status of the answer that asked for it.
        const auto refuse = [&](const QString& why) {
            result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            result.finalUrl = url;
            result.failure = HttpFailure::InvalidRequest;
            result.errorText = why;
            return result;
        };
        // Only http and https are fetched, on every step: a redirect to "file:" or any other
        // scheme would hand a local file over as the page.
        if (target && !isWebAddress(*target))
            return refuse(QStringLiteral("Redirect to an address that is not http or https: ") +
                          target->toString());
        if (target) {
            // Judged against the answer that redirected, so a chain cannot pass through a
            // loopback service on its way from a public one into the local network. Its
            // lookups are part of the request: they wait at most what is left of its deadline.
            const auto lookUp = [&](const QString& host) -> QList<QHostAddress> {
                qint64 wait = HostLookupLimitMs;
                if (m_deadline > 0)
                    wait = std::min(wait, m_deadline - clock.elapsed());
                if (wait <= 0 || transfer.cut)
                    return {};
                const auto cut = [&transfer] { return transfer.cut; };
                return resolve ? resolve(host, int(wait), cut)
                               : LookUpHost(host, cut, int(wait)).addresses;
            };
            const bool allowed = mayFollowLink(url, *target, lookUp);
            if (transfer.cut)
                return cutResult();
            // The host only: a redirect's query may carry what it was given.
            if (!allowed)
                return refuse(QStringLiteral("Redirect into the local network refused: ") +
                              target->host());
        }
        if (target && mayRedirect && !mayRedirect(*target))
            return refuse(QStringLiteral("Redirect refused: ") + target->toString());
        if (target) {
            if (redirects >= std::max(0, m_redirectMaximum)) {
                refuse(QStringLiteral("More than %1 redirects").arg(m_redirectMaximum));
                result.failure = HttpFailure::TooManyRedirects;
                return result;
            }
            ++redirects;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // 307 and 308 repeat the request as it was; the others continue with a GET.
            if (status != 307 && status != 308)
                post = false;
            url = *target;
            if (events.redirect)
                events.redirect(url, redirects);
            if (!transfer.cut)
                continue;
            return cutResult();
        }

        if (reply->isOpen() && !tooLarge) {
            if (overLimit(result.body.size() + reply->bytesAvailable()))
                tooLarge = true;
            else
                result.body += reply->readAll();
        }
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.contentType = reply->rawHeader("Content-Type");
        result.finalUrl = url;
        if (tooLarge) {
            result.failure = HttpFailure::TooLarge;
            result.body.clear();
            result.errorText = QStringLiteral("The answer is larger than %1 bytes").arg(maxBody);
        } else if (end == ReplyWaitEnd::DeadlinePassed) {
            result.failure = HttpFailure::DeadlinePassed;
            result.errorText = QStringLiteral("The request took longer than %1 ms").arg(m_deadline);
            result.unreachable = result.status == 0 && result.body.isEmpty();
        } else if (end == ReplyWaitEnd::TimedOut) {
            result.failure = HttpFailure::TimedOut;
            result.errorText = QStringLiteral("No data within the read time-out");
            result.unreachable = result.status == 0 && result.body.isEmpty();
        } else if (end == ReplyWaitEnd::Interrupted || transfer.cut) {
            const HttpResult cut = cutResult();
            result.failure = cut.failure;
            result.errorText = cut.errorText;
        } else {
            describeReplyFailure(result, *reply, m_proxy.inUse());
        }
        // A redirect is an answer: whatever comes after it, the server asked for was reached.
        if (redirects > 0)
            result.unreachable = false;
        // A request its deadline cut says nothing about the proxy.
        if (result.unreachable && !result.proxyFault && m_proxy.inUse() && !transfer.cut &&
            result.failure != HttpFailure::Aborted && result.failure != HttpFailure::DeadlinePassed)
            noteProxyFault(result, transfer);

        // The answer's body has been read: the reading ends, unless the transfer was cut.
        if (result.status > 0 && result.failure != HttpFailure::Aborted &&
            result.failure != HttpFailure::TooLarge &&
            result.failure != HttpFailure::DeadlinePassed) {
            if (!began && events.begin)
                events.begin(expected());
            if (events.end)
                events.end();
        }
        if (result.ok())
            result.text = DecodeReplyBody(result.body, result.contentType);
        return result;
    }
}

void HttpClient::noteProxyFault(HttpResult& result, const Transfer& transfer) {
    // Only a proxy that does not answer at all is at fault; one that answers could not reach
    // the server, which is the server's failure.
    int timeout = ProxyProbeTimeout;
    if (m_readTimeout > 0)
        timeout = std::min(timeout, m_readTimeout);
    const bool answers =
        ProxyAnswers(m_proxy.host, m_proxy.port, timeout, [&transfer] { return transfer.cut; });
    if (transfer.cut) {
        result = cutResult();
        return;
    }
    result.proxyFault = !answers;
}

void HttpClient::abort() {
    const std::vector<Transfer*> running = m_active;
    for (Transfer* transfer : running) {
        // A transfer that has ended meanwhile is no longer listed.
        if (std::find(m_active.begin(), m_active.end(), transfer) == m_active.end())
            continue;
        transfer->cut = true;
        if (transfer->reply != nullptr)
            transfer->reply->abort();
    }
    // Aborting a reply whose connection is still being set up (a TLS handshake or a proxy
    // tunnel that gets no answer) leaves that socket open in the pool; dropping the pool
    // closes it, and the next request opens a fresh connection.
    if (m_manager)
        m_manager->clearConnectionCache();
    for (const auto& retired : m_retired)
        retired->clearConnectionCache();
}

void HttpClient::closeConnections() {
    if (m_active.empty() && m_manager)
        m_manager->clearConnectionCache();
}

} // namespace ferrovane
