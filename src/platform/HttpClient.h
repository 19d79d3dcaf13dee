#pragma once

#include "platform/BoundedCookieJar.h"
#include "platform/HostLookup.h"
#include "platform/HttpTypes.h"

#include <QSslConfiguration>

#include <memory>
#include <vector>

class QNetworkAccessManager;
class QNetworkCookieJar;
class QNetworkProxy;
class QNetworkReply;
class QUrl;

namespace ferrovane {

// Our HTTP client: blocking-looking GET and form POST whose wait keeps the window alive
// (WaitForReply), with a proxy and Basic proxy credentials (offered once per request), a redirect
// maximum, read and connect time-outs, headers sent with every request, a cookie store of its own,
// transfer events and an abort that cuts the running transfers. TLS as ClientTlsConfiguration gives
// it. Every reply is freed as soon as its request step ends: a run waits in nested event loops and
// never returns to the main one while tasks are left, so nothing may wait for a later delete.
//
// Every redirect obeys the link rule (mayFollowLink): an answer from a public address never
// leads into loopback, private or link-local addresses, a name counting by the addresses it
// resolves to; services on such addresses may redirect among their own kind. Its lookups are
// part of the request: they wait at most what is left of its deadline, and abort() ends them.
//
// Settings persist from one request to the next. Requests may nest (a command run while a
// request waits can send another one); each waits for its own answer.
class HttpClient final {
public:
    explicit HttpClient(const QSslConfiguration& tls);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void setProxy(const ProxySettings& proxy);
    const ProxySettings& proxy() const { return m_proxy; }
    // Longest time without bytes arriving; 0 = no limit.
    void setReadTimeout(int milliseconds) { m_readTimeout = milliseconds; }
    int readTimeout() const { return m_readTimeout; }
    // Longest time until the first bytes move (a POST's form has gone out, or the answer
    // begins); 0 = the read time-out applies from the start.
    void setConnectTimeout(int milliseconds) { m_connectTimeout = milliseconds; }
    // Largest answer body taken; a longer one, or one whose Content-Length announces more, ends
    // the request as TooLarge. Configuration (MaxResponseBytes) by default.
    void setMaxBodyBytes(qint64 bytes) { m_maxBodyBytes = bytes; }
    qint64 maxBodyBytes() const { return m_maxBodyBytes; }
    // Longest time one request may take in all, redirects included; then it ends as
    // DeadlinePassed. Configuration (RequestDeadlineSeconds) by default; 0 = no limit.
    void setDeadline(qint64 milliseconds) { m_deadline = milliseconds; }
    qint64 deadline() const { return m_deadline; }
    // Redirects followed per request; one more is a failure.
    void setRedirectMaximum(int maximum) { m_redirectMaximum = maximum; }
    int redirectMaximum() const { return m_redirectMaximum; }
    // A header sent with every request, such as Accept or User-Agent.
    void setHeader(const QByteArray& name, const QByteArray& value);
    void setWorkEvents(HttpWorkEvents events) { m_events = std::move(events); }
    // Consulted before every redirect of the requests sent from now on, on top of the link
    // rule, which it can only narrow; empty adds nothing.
    void setRedirectCheck(RedirectCheck check) { m_redirectCheck = std::move(check); }
    // How the link rule looks names up for the requests sent from now on; empty: the system's
    // resolver, at most HostLookupLimitMs per name.
    void setHostLookup(HostResolver lookUp) { m_hostLookup = std::move(lookUp); }

    HttpResult send(const HttpRequest& request);
    HttpResult get(const QString& url, const HttpHeaders& headers = {});
    // form: the application/x-www-form-urlencoded body.
    HttpResult postForm(const QString& url, const QByteArray& form,
                        const HttpHeaders& headers = {});

    // Cuts every transfer in progress; they end as Aborted, and their connections (and the
    // idle ones) are closed at once. Safe to call at any time, also from a transfer event.
    void abort();
    // Closes the connections kept open for reuse; a transfer in progress goes on.
    void closeConnections();
    bool busy() const { return !m_active.empty(); }

    QNetworkCookieJar& cookies() { return *m_cookies; }

private:
    struct Transfer;
    QNetworkAccessManager& manager();
    QNetworkReply* start(const QUrl& url, bool post, const HttpRequest& request);
    HttpResult transferWithRedirects(QUrl url, const HttpRequest& request, Transfer& transfer);
    QNetworkProxy networkProxy() const;
    void releaseRetiredManagers();
    // After a request through the proxy failed without an answer: whether the proxy is at
    // fault (it does not answer at all). A cut during the check ends the request as cut.
    void noteProxyFault(HttpResult& result, const Transfer& transfer);

    QSslConfiguration m_tls;
    ProxySettings m_proxy;
    int m_readTimeout = 0;
    int m_connectTimeout = 0;
    int m_redirectMaximum = 0;
    qint64 m_maxBodyBytes = 0;
    qint64 m_deadline = 0;
    HttpHeaders m_headers;
    HttpWorkEvents m_events;
    RedirectCheck m_redirectCheck;
    HostResolver m_hostLookup;
    std::unique_ptr<BoundedCookieJar> m_cookies;
    // A change of proxy gets a fresh manager, so no connection of the earlier proxy is used
    // again; a manager that still carries a transfer is kept until that transfer has ended.
    std::unique_ptr<QNetworkAccessManager> m_manager;
    std::vector<std::unique_ptr<QNetworkAccessManager>> m_retired;
    bool m_managerStale = true;
    std::vector<Transfer*> m_active;
};

} // namespace ferrovane
