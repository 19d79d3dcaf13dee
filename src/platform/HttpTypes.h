#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <utility>

namespace ferrovane {

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// The proxy a client goes through. An empty host means no proxy.
struct ProxySettings {
    QString host;
    int port = 0;
    bool authenticate = false; // Basic credentials towards the proxy
    QString userName;
    QString password;

    bool inUse() const { return !host.isEmpty(); }
    friend bool operator==(const ProxySettings&, const ProxySettings&) = default;
};

// Whether a redirect may be followed to the address; a refused one fails the request.
using RedirectCheck = std::function<bool(const QUrl& target)>;

struct HttpRequest {
    enum class Method { Get, PostForm };
    Method method = Method::Get;
    QString url;
    QByteArray body;     // the urlencoded form of a PostForm
    HttpHeaders headers; // sent after the client's own headers, replacing equal names
};

enum class HttpFailure {
    None,
    InvalidRequest,   // not an http or https address (also a redirect's), a redirect refused
                      // (link rule or the caller's check), or an unusable proxy port
    Connection,       // refused, unreachable, closed early, protocol error
    Proxy,            // the proxy refused, failed or wanted other credentials
    Tls,              // handshake failed: certificate not trusted, wrong host, old protocol
    TimedOut,         // no bytes within the read time-out
    HttpStatus,       // the server answered with a status outside 200..299
    TooManyRedirects, // more redirects than the client's maximum
    Aborted,          // cut by abort(), or the waiting loop was told to quit
    TooLarge,         // the answer's body (or its Content-Length) is over the client's maximum
    DeadlinePassed,   // the request took longer in all than the client's deadline
};

struct HttpResult {
    HttpFailure failure = HttpFailure::None;
    int status = 0;     // the HTTP status of the last answer, 0 when none came
    QString statusText; // the server's words for an error status ("Not Found")
    QByteArray body;
    QString text; // body decoded (see DecodeReplyBody)
    QByteArray contentType;
    QUrl finalUrl; // after redirects
    QString errorText;
    // The failure came before any answer: no connection could be made (refused, host not
    // found, the proxy refused, closed or failed, the TLS handshake failed) or nothing came on
    // it before it closed or timed out. A failure after an answer began is an answer failure.
    bool unreachable = false;
    // The failure lies with the proxy itself: it could not be reached, closed or timed out
    // before answering, or refused the credentials. A proxy that answers but cannot reach the
    // server is no proxy fault.
    bool proxyFault = false;

    bool ok() const { return failure == HttpFailure::None; }
};

// The errorText of a request whose proxy refused its credentials, or wanted some and got none.
inline constexpr char ProxyAuthenticationRefused[] = "authentication refused";

// Transfer events of a client, on the reading of an answer's body. work gets the number of
// body bytes received so far. Handlers may process window messages and may call abort().
struct HttpWorkEvents {
    std::function<void(qint64 expected)> begin; // expected is -1 when the size is unknown
    std::function<void(qint64 received)> work;
    std::function<void()> end;
    std::function<void(const QUrl& destination, int number)> redirect;
};

} // namespace ferrovane
