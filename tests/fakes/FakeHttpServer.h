#pragma once

#include "fakes/FakeRequest.h"
#include "fakes/TestPki.h"

#include <QList>
#include <QMap>
#include <QTcpServer>

#include <functional>

namespace ferrovane::fakes {

// What a route answers.
struct FakeResponse {
    int status = 200;
    HeaderList headers;
    QByteArray body;
    int delayMs = 0;      // wait this long before answering
    int chunkSize = 0;    // above 0: write the body in pieces of this size ...
    int chunkPauseMs = 0; // ... with this pause after each piece
    bool hangUp = false;  // close the connection without any answer
    bool noContentLength =
        false; // send no Content-Length: the body ends when the connection closes

    static FakeResponse ok(const QByteArray& body,
                           const QByteArray& contentType = "text/html; charset=utf-8");
    static FakeResponse redirect(const QByteArray& location, int status = 302);
    static FakeResponse error(int status, const QByteArray& body = "error");
    FakeResponse& withHeader(const QByteArray& name, const QByteArray& value);
};

// One request and what became of its answer.
struct FakeExchange {
    FakeRequest request;
    qint64 bodyBytesSent = 0;
    bool completed = false;   // the whole answer was written
    bool cutByClient = false; // the client closed the connection before the answer was complete
};

using FakeHandler = std::function<FakeResponse(const FakeRequest&)>;

// A loopback HTTP/1.1 server (HTTPS with useTls) for tests. It runs on the test's own thread
// and is driven by whatever event loop runs there, the client's waiting loop included.
//
//   FakeHttpServer server;
//   server.route("/page", FakeResponse::ok("<html>hello</html>"));
//   server.route("/echo", [](const FakeRequest& r) { return FakeResponse::ok(r.body); });
//   QVERIFY(server.start());
//   client.get(server.url("/page?x=1"));
//   QCOMPARE(server.exchanges().size(), 1);
//
// Routes match the path exactly (the query is not part of it); a prefix route answers the paths
// that begin with its prefix and have no exact route (the longest prefix wins); other paths get
// 404.
// Connections are kept open between requests (HTTP/1.1) unless the request says
// "Connection: close". A handler may be replaced at any time; later stand-ins add their own
// routes. clearRecords() forgets what was seen, not the routes.
class FakeHttpServer : public QTcpServer {
    Q_OBJECT

public:
    explicit FakeHttpServer(QObject* parent = nullptr);
    ~FakeHttpServer() override;

    // Serve HTTPS with this identity; call before start().
    void useTls(const CertifiedKey& identity);
    // Accepts connections and never reads from them or answers: a server that hangs. With TLS
    // set, no handshake either.
    void staySilent(bool silent = true) { m_silent = silent; }
    // Listens on 127.0.0.1 on a free port.
    bool start();
    quint16 port() const { return serverPort(); }
    QString origin() const; // "http://127.0.0.1:<port>" or "https://..."
    QString url(const QString& pathAndQuery = QStringLiteral("/")) const;

    void route(const QString& path, FakeHandler handler);
    void route(const QString& path, const FakeResponse& fixed);
    void routePrefix(const QString& prefix, FakeHandler handler);

    const QList<FakeExchange>& exchanges() const { return m_exchanges; }
    int countFor(const QString& path) const;
    // Connections that closed without a request: failed TLS handshakes, plain bytes on a TLS
    // port, TLS on a plain port.
    int refusedConnections() const { return m_refused; }
    // Connections accepted so far, and those of them that the client has closed.
    int acceptedConnections() const { return m_accepted; }
    int connectionsClosedByClient() const { return m_closedByClient; }
    void clearRecords();

Q_SIGNALS:
    // Emitted while the connection reads the request: a receiver that processes events (a
    // click on Stop) connects with Qt::QueuedConnection.
    void requestReceived(int index);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    class Connection;
    friend class Connection;
    FakeResponse answer(const FakeRequest& request) const;
    void noteClosedByClient(quint64 acceptedIn);

    QMap<QString, FakeHandler> m_routes;
    QMap<QString, FakeHandler> m_prefixRoutes;
    QList<FakeExchange> m_exchanges;
    // Counts clearRecords(): a connection still answering a request seen before the last
    // clear has no record left to update.
    quint64 m_recordsGeneration = 0;
    CertifiedKey m_identity;
    bool m_tls = false;
    bool m_silent = false;
    int m_refused = 0;
    int m_accepted = 0;
    int m_closedByClient = 0;
};

} // namespace ferrovane::fakes
