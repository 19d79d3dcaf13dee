/*
 * Serves HTTP or HTTPS on the local host for tests, answering each request from an exact-path
 * route, else the longest matching prefix route, else a 404. A Connection per accepted socket
 * parses requests with a RequestReader and answers them one at a time, with optional delay,
 * chunked pauses, hang-up or no Content-Length. Each request is logged as a FakeExchange in the
 * server's list. A generation counter bumped by clearRecords lets live connections notice that
 * their record is gone. Counters track accepted, refused and client-closed connections.
 */
#include "fakes/FakeHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

namespace ferrovane::fakes {

FakeResponse FakeResponse::ok(const QByteArray& body, const QByteArray& contentType) {
    FakeResponse response;
    response.body = body;
    // ok keeps FakeResponse's default status and only sets body and Content-Type.
    response.headers.append({"Content-Type", contentType});
    return response;
}

// A redirect carries just the status and a Location header, with no body.
FakeResponse FakeResponse::redirect(const QByteArray& location, int status) {
    FakeResponse response;
    response.status = status;
    response.headers.append({"Location", location});
    return response;
}

// Built on ok, so an error page also carries Content-Type text/plain.
FakeResponse FakeResponse::error(int status, const QByteArray& body) {
    FakeResponse response = ok(body, "text/plain");
    response.status = status;
    return response;
}

// Returns the response itself so calls can be chained.
FakeResponse& FakeResponse::withHeader(const QByteArray& name, const QByteArray& value) {
    headers.append({name, value});
    return *this;
}

// One accepted connection: answers its requests one after the other, keeping the connection
// open between them unless the client asks for it to be closed.
class FakeHttpServer::Connection final : public QObject {
public:
    // The connection is a child of the server and the socket a child of the connection, so both go
    // with their parents.
    Connection(FakeHttpServer& server, QTcpSocket* socket)
        : QObject(&server)
        , m_server(server)
        , m_socket(socket) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, &Connection::readSome);
        connect(socket, &QTcpSocket::disconnected, this, &Connection::peerGone);
        // An error before any answer, with no request in progress and no close begun, counts the
        // connection as refused.
        connect(socket, &QAbstractSocket::errorOccurred, this, [this](auto error) {
            if (error == QAbstractSocket::RemoteHostClosedError)
                peerClosed();
            if (m_answered == 0 && m_index < 0 && !m_closing) {
                ++m_server.m_refused;
                close();
            }
        });
    }

private:
    void readSome() {
        m_reader.append(m_socket->readAll());
        nextRequest();
    }

    void nextRequest() {
        // Answers go one at a time; writeBody calls this again once the body is fully sent.
        if (m_index >= 0 || m_closing)
            return; // busy with an answer; the next request waits in the reader
        std::optional<FakeRequest> request = m_reader.take();
        // Unreadable input closes the connection; it counts as refused only if nothing was
        // answered on it yet.
        if (m_reader.malformed()) {
            if (m_answered == 0)
                ++m_server.m_refused;
            close();
            return;
        }
        if (!request)
            return;
        // The header is compared ignoring case; a match closes the connection after this answer.
        m_closeAfter = request->header("Connection").compare("close", Qt::CaseInsensitive) == 0;
        m_server.m_exchanges.append(FakeExchange{*request, 0, false, false});
        m_index = int(m_server.m_exchanges.size()) - 1;
        // Remembered so exchange() can tell whether clearRecords ran since this request arrived.
        m_generation = m_server.m_recordsGeneration;
        m_response = m_server.answer(*request);
        m_sent = 0;
        // Listeners get the record's index before any byte of the answer is written.
        Q_EMIT m_server.requestReceived(m_index);
        if (m_response.delayMs > 0)
            QTimer::singleShot(m_response.delayMs, this, &Connection::respond);
        else
            respond();
    }

    void respond() {
        if (m_closing)
            return;
        if (m_response.hangUp) {
            close();
            return;
        }
        QByteArray head = statusLine(m_response.status);
        for (const auto& [name, value] : m_response.headers)
            head += name + ": " + value + "\r\n";
        // Without Content-Length the client can only find the body's end when the connection
        // closes, so a close is forced.
        if (m_response.noContentLength)
            m_closeAfter = true;
        else
            head += "Content-Length: " + QByteArray::number(m_response.body.size()) + "\r\n";
        if (m_closeAfter)
            head += "Connection: close\r\n";
        head += "\r\n";
        m_socket->write(head);
        writeBody();
    }

    void writeBody() {
        if (m_closing)
            return;
        const QByteArray& body = m_response.body;
        // A chunk size of zero or less sends the whole body at once. For example, a 10-byte body
        // with chunk size 4 goes out as 4, 4 and 2 bytes, with chunkPauseMs between pieces.
        const qsizetype piece = m_response.chunkSize > 0 ? m_response.chunkSize : body.size();
        const QByteArray chunk = body.mid(m_sent, piece);
        m_socket->write(chunk);
        m_sent += chunk.size();
        // Updated after each piece, so a test can see how much of a cut answer went out.
        if (FakeExchange* record = exchange())
            record->bodyBytesSent = m_sent;
        if (m_sent < body.size()) {
            QTimer::singleShot(m_response.chunkPauseMs, this, &Connection::writeBody);
            return;
        }
        if (FakeExchange* record = exchange())
            record->completed = true;
        // -1 marks the connection idle, so nextRequest may take the next buffered request.
        m_index = -1;
        ++m_answered;
        if (m_closeAfter)
            close();
        else
            nextRequest();
    }

    void peerGone() {
        peerClosed();
        if (!m_closing && m_index >= 0) {
            // Only an answer still unfinished when the client left is marked as cut.
            if (FakeExchange* record = exchange(); record && !record->completed)
                record->cutByClient = true;
        }
        close();
    }

    void peerClosed() {
        // Counts a client close at most once, and not once the server side has begun closing.
        if (m_closing || m_peerClosed)
            return;
        m_peerClosed = true;
        m_server.noteClosedByClient(m_acceptedIn);
    }

    // Waits for the written bytes to leave before the socket goes away.
    void close() {
        // The first call asks for a disconnect, which lets pending bytes leave first. When the
        // socket then disconnects, peerGone calls close again, and with the socket unconnected
        // deleteLater runs once.
        if (!m_closing) {
            m_closing = true;
            if (m_socket->state() != QAbstractSocket::UnconnectedState)
                m_socket->disconnectFromHost();
        }
        if (!m_deleting && m_socket->state() == QAbstractSocket::UnconnectedState) {
            m_deleting = true;
            deleteLater();
        }
    }

    // The record of the request being answered; none when the records were cleared since.
    FakeExchange* exchange() {
        // A record list cleared or shortened since the request gives null, so no write lands in a
        // newer record.
        if (m_generation != m_server.m_recordsGeneration || m_index < 0 ||
            m_index >= m_server.m_exchanges.size())
            return nullptr;
        return &m_server.m_exchanges[m_index];
    }

    FakeHttpServer& m_server;
    QTcpSocket* m_socket;
    RequestReader m_reader;
    FakeResponse m_response;
    qsizetype m_sent = 0;
    int m_index = -1; // the exchange being answered
    quint64 m_generation = 0;
    // m_server is declared earlier, so it is already bound when this initializer reads the
    // generation.
    const quint64 m_acceptedIn = m_server.m_recordsGeneration;
    int m_answered = 0;
    bool m_closeAfter = false;
    bool m_closing = false;
    bool m_peerClosed = false;
    bool m_deleting = false;
};

FakeHttpServer::FakeHttpServer(QObject* parent)
    : QTcpServer(parent) {}

FakeHttpServer::~FakeHttpServer() = default;

void FakeHttpServer::useTls(const CertifiedKey& identity) {
    m_identity = identity;
    m_tls = true;
}

bool FakeHttpServer::start() {
    // Port 0 lets the system pick a free port; port() reports the one chosen.
    return listen(QHostAddress::LocalHost, 0);
}

QString FakeHttpServer::origin() const {
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(port());
}

QString FakeHttpServer::url(const QString& pathAndQuery) const {
    return origin() + pathAndQuery;
}

void FakeHttpServer::route(const QString& path, FakeHandler handler) {
    m_routes.insert(path, std::move(handler));
}

void FakeHttpServer::route(const QString& path, const FakeResponse& fixed) {
    // The fixed response is copied into the handler, so every request on that path gets the same
    // answer.
    route(path, [fixed](const FakeRequest&) { return fixed; });
}

void FakeHttpServer::routePrefix(const QString& prefix, FakeHandler handler) {
    m_prefixRoutes.insert(prefix, std::move(handler));
}

// Counts records since the last clear by path alone, finished or not.
int FakeHttpServer::countFor(const QString& path) const {
    int count = 0;
    for (const FakeExchange& exchange : m_exchanges)
        if (exchange.request.path() == path)
            ++count;
    return count;
}

void FakeHttpServer::clearRecords() {
    m_exchanges.clear();
    // Bumping the generation detaches live connections from the cleared records.
    ++m_recordsGeneration;
    m_refused = 0;
    m_accepted = 0;
    m_closedByClient = 0;
}

void FakeHttpServer::noteClosedByClient(quint64 acceptedIn) {
    // A connection accepted before the last clear belongs to records that are gone.
    if (acceptedIn == m_recordsGeneration)
        ++m_closedByClient;
}

FakeResponse FakeHttpServer::answer(const FakeRequest& request) const {
    const QString path = request.path();
    const auto found = m_routes.constFind(path);
    if (found != m_routes.constEnd())
        return found.value()(request);
    const FakeHandler* best = nullptr;
    qsizetype bestLength = -1;
    // The longest matching prefix wins: for /api/x, both /a and /api match, and /api, being
    // longer, is used.
    for (auto it = m_prefixRoutes.constBegin(); it != m_prefixRoutes.constEnd(); ++it) {
        if (path.startsWith(it.key()) && it.key().size() > bestLength) {
            best = &it.value();
            bestLength = it.key().size();
        }
    }
    return best != nullptr ? (*best)(request) : FakeResponse::error(404, "not found");
}

void FakeHttpServer::incomingConnection(qintptr descriptor) {
    ++m_accepted;
    // A silent server accepts but never answers; only the client's disconnect is counted, under
    // the generation current at accept.
    if (m_silent) {
        // Bytes that come are buffered, never looked at; the end of the stream still shows.
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        connect(socket, &QTcpSocket::disconnected, this,
                [this, socket, generation = m_recordsGeneration] {
                    noteClosedByClient(generation);
                    socket->deleteLater();
                });
        return;
    }
    if (!m_tls) {
        // No parent here; the Connection takes ownership of the socket.
        auto* socket = new QTcpSocket;
        socket->setSocketDescriptor(descriptor);
        new Connection(*this, socket);
        return;
    }
    auto* socket = new QSslSocket;
    socket->setSocketDescriptor(descriptor);
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(m_identity.certificate);
    config.setPrivateKey(m_identity.key);
    config.setProtocol(QSsl::TlsV1_2OrLater);
    // TLS 1.2 or later, with the server's own certificate and key.
    config.setPeerVerifyMode(QSslSocket::VerifyNone); // clients are not asked for certificates
    socket->setSslConfiguration(config);
    new Connection(*this, socket);
    // Encryption starts after the Connection has wired its handlers, so handshake errors reach its
    // error handler.
    socket->startServerEncryption();
}

} // namespace ferrovane::fakes
