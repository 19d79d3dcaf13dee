#include "fakes/FakeProxy.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>

namespace ferrovane::fakes {

namespace {

bool isLoopback(const QString& host) {
    // Only these two exact spellings count; any other name, such as "::1", must be given to
    // deliverName().
    return host == QStringLiteral("127.0.0.1") || host == QStringLiteral("localhost");
}

// An empty-bodied answer that also tells the client the connection closes; extra headers come
// right after the status line.
QByteArray simpleAnswer(int status, const HeaderList& extra = {}) {
    QByteArray answer = statusLine(status);
    for (const auto& [name, value] : extra)
        answer += name + ": " + value + "\r\n";
    answer += "Content-Length: 0\r\nConnection: close\r\nProxy-Connection: close\r\n\r\n";
    return answer;
}

} // namespace

// One client connection: reads one request, then either answers it itself or connects to the
// target and copies bytes both ways until one side closes.
class FakeProxy::Tunnel final : public QObject {
public:
    Tunnel(FakeProxy& proxy, QTcpSocket* client)
        : QObject(&proxy)
        , m_proxy(proxy)
        , m_client(client) {
        // The tunnel owns the client socket, so deleting the tunnel deletes it.
        client->setParent(this);
        connect(client, &QTcpSocket::readyRead, this, &Tunnel::clientData);
        connect(client, &QTcpSocket::disconnected, this, &Tunnel::finish);
    }

private:
    void clientData() {
        // Once forwarding has begun, client bytes are copied raw to the upstream socket.
        if (m_upstream != nullptr) {
            m_upstream->write(m_client->readAll());
            return;
        }
        // A request already answered here: anything else the client sends is read and dropped.
        if (m_handled) {
            m_client->readAll();
            return;
        }
        m_reader.append(m_client->readAll());
        // A malformed request ends the connection without any answer or record.
        if (m_reader.malformed()) {
            m_handled = true;
            finish();
            return;
        }
        std::optional<FakeRequest> request = m_reader.take();
        if (request) {
            m_handled = true;
            handle(*request);
        }
    }

    void handle(const FakeRequest& request) {
        // "Is anybody there?": answered like a real proxy answers it, and not recorded.
        if (request.method == "OPTIONS" && request.target == "*") {
            ++m_proxy.m_probes;
            answerAndClose(simpleAnswer(m_proxy.m_failStatus != 0 ? m_proxy.m_failStatus : 200));
            return;
        }
        ProxyRecord record;
        record.method = request.method;
        record.target = request.target;
        record.proxyAuthorization = request.header("Proxy-Authorization");
        // Counts every Proxy-Authorization header, whatever its case.
        for (const auto& header : request.headers)
            record.proxyAuthorizationHeaders +=
                header.first.compare("Proxy-Authorization", Qt::CaseInsensitive) == 0 ? 1 : 0;
        if (record.proxyAuthorization.startsWith("Basic ")) {
            // "Basic " is 6 characters; for a base64 of "alice:secret" this gives user "alice" and
            // password "secret". The split is at the first colon, so a password may itself contain
            // colons.
            const QByteArray pair = QByteArray::fromBase64(record.proxyAuthorization.mid(6));
            const qsizetype colon = pair.indexOf(':');
            record.user = QString::fromUtf8(pair.left(colon));
            record.password = colon >= 0 ? QString::fromUtf8(pair.mid(colon + 1)) : QString();
        }

        QString host;
        quint16 port = 0;
        QByteArray forwardHead;
        if (request.method == "CONNECT") {
            // The split is at the last colon, so "example.test:443" gives host "example.test" and
            // port 443.
            const qsizetype colon = request.target.lastIndexOf(':');
            host = QString::fromLatin1(request.target.left(colon));
            port = quint16(request.target.mid(colon + 1).toUInt());
        } else {
            const QUrl url(QString::fromLatin1(request.target));
            host = url.host();
            port = quint16(url.port(url.scheme() == QStringLiteral("https") ? 443 : 80));
            QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
            if (path.isEmpty())
                path = "/";
            if (url.hasQuery())
                path += '?' + url.query(QUrl::FullyEncoded).toLatin1();
            forwardHead = request.method + ' ' + path + " HTTP/1.1\r\n";
            for (const auto& [name, value] : request.headers) {
                if (name.compare("Proxy-Authorization", Qt::CaseInsensitive) == 0 ||
                    name.compare("Proxy-Connection", Qt::CaseInsensitive) == 0 ||
                    name.compare("Connection", Qt::CaseInsensitive) == 0)
                    continue;
                forwardHead += name + ": " + value + "\r\n";
            }
            // Hop headers are replaced by "Connection: close", so the target closes after one
            // answer, which ends this tunnel.
            forwardHead += "Connection: close\r\n\r\n" + request.body;
        }

        // The non-empty header check means the client is challenged when no header came, even if
        // the expected user and password are empty.
        const bool credentialsOk =
            !m_proxy.m_requireCredentials ||
            (record.user == m_proxy.m_user && record.password == m_proxy.m_password &&
             !record.proxyAuthorization.isEmpty());
        if (m_proxy.m_failStatus != 0) {
            record.outcome = ProxyRecord::Outcome::Failed;
            answerAndClose(simpleAnswer(m_proxy.m_failStatus));
        } else if (!credentialsOk) {
            record.outcome = ProxyRecord::Outcome::Challenged;
            answerAndClose(
                simpleAnswer(407, {{"Proxy-Authenticate", "Basic realm=\"fake proxy\""}}));
        } else if (!isLoopback(host) && !m_proxy.m_names.contains(host.toLower())) {
            record.outcome = ProxyRecord::Outcome::RefusedOutsideLoopback;
            answerAndClose(simpleAnswer(502));
        } else {
            record.outcome = ProxyRecord::Outcome::Forwarded;
            openUpstream(port, request.method == "CONNECT", forwardHead);
        }
        // Every request except a probe is recorded, whatever its outcome, and the signal carries
        // its index.
        m_proxy.m_records.append(record);
        Q_EMIT m_proxy.requestReceived(int(m_proxy.m_records.size()) - 1);
    }

    void openUpstream(quint16 port, bool tunnel, const QByteArray& head) {
        m_upstream = new QTcpSocket(this);
        // A CONNECT client gets its 200 only once the target has accepted; a plain request sends
        // the rewritten head first, then any client bytes still waiting.
        connect(m_upstream, &QTcpSocket::connected, this, [this, tunnel, head] {
            if (tunnel)
                m_client->write("HTTP/1.1 200 Connection established\r\n\r\n");
            else
                m_upstream->write(head);
            m_upstream->write(m_client->readAll());
        });
        connect(m_upstream, &QTcpSocket::readyRead, this,
                [this] { m_client->write(m_upstream->readAll()); });
        // Flushes what is left from the target before closing the client.
        connect(m_upstream, &QTcpSocket::disconnected, this, [this] {
            m_client->write(m_upstream->readAll());
            m_client->disconnectFromHost();
        });
        // A 502 goes out only if the target was never reached and the client is still connected,
        // and m_upstreamFailed makes it happen at most once.
        connect(m_upstream, &QAbstractSocket::errorOccurred, this, [this] {
            if (m_upstream->state() != QAbstractSocket::ConnectedState &&
                m_client->state() == QAbstractSocket::ConnectedState && m_upstreamFailed++ == 0)
                answerAndClose(simpleAnswer(502));
        });
        // Only loopback targets, and names delivered there, get here.
        m_upstream->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    }

    void answerAndClose(const QByteArray& answer) {
        m_client->write(answer);
        m_client->disconnectFromHost();
    }

    void finish() {
        if (m_upstream != nullptr) {
            // The client is gone: nothing more to copy to it.
            m_upstream->disconnect(this);
            m_upstream->abort();
        }
        if (m_client->state() != QAbstractSocket::UnconnectedState)
            m_client->disconnectFromHost();
        // disconnectFromHost() may leave the socket closing; the later disconnected signal calls
        // finish() again, and m_deleting keeps m_open from dropping twice.
        if (m_client->state() == QAbstractSocket::UnconnectedState && !m_deleting) {
            m_deleting = true;
            --m_proxy.m_open;
            deleteLater();
        }
    }

    FakeProxy& m_proxy;
    QTcpSocket* m_client;
    QTcpSocket* m_upstream = nullptr;
    RequestReader m_reader;
    bool m_handled = false;
    bool m_deleting = false;
    int m_upstreamFailed = 0;
};

FakeProxy::FakeProxy(QObject* parent)
    : QTcpServer(parent) {}

FakeProxy::~FakeProxy() = default;

void FakeProxy::requireCredentials(const QString& user, const QString& password) {
    m_user = user;
    m_password = password;
    m_requireCredentials = true;
}

bool FakeProxy::start(const QHostAddress& address) {
    // Only loopback addresses are accepted; port 0 lets the system pick a free one.
    return address.isLoopback() && listen(address, 0);
}

void FakeProxy::incomingConnection(qintptr descriptor) {
    auto* socket = new QTcpSocket(this);
    socket->setSocketDescriptor(descriptor);
    // Hung-up connections are counted, never read and never become tunnels.
    if (m_hangUp) {
        ++m_hungUp;
        socket->close();
        socket->deleteLater();
        return;
    }
    // Ownership passes to the tunnel, which makes itself the socket's parent.
    socket->setParent(nullptr);
    ++m_open;
    new Tunnel(*this, socket);
}

} // namespace ferrovane::fakes
