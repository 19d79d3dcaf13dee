#pragma once

#include "fakes/FakeRequest.h"

#include <QHostAddress>
#include <QList>
#include <QSet>
#include <QTcpServer>

namespace ferrovane::fakes {

// One request as the proxy saw it.
struct ProxyRecord {
    enum class Outcome { Forwarded, Challenged, Failed, RefusedOutsideLoopback };
    QByteArray method;                 // GET, POST, CONNECT, ...
    QByteArray target;                 // the absolute address, or host:port for CONNECT
    QByteArray proxyAuthorization;     // the header as sent; empty when none
    int proxyAuthorizationHeaders = 0; // how many such headers came: more than one is a fault
    QString user;                      // decoded Basic credentials; empty when none
    QString password;
    Outcome outcome = Outcome::Forwarded;
};

// A loopback forward proxy for tests: absolute-address requests (GET, POST) and CONNECT
// tunnels, optionally guarded by Basic credentials (407 with a Basic challenge otherwise).
// It forwards only to 127.0.0.1 and localhost, and to the names given to deliverName(); any
// other target is answered 502 and recorded, so nothing leaves the machine. failEverything() turns
// it into a dead proxy that answers every request with an error status.
//
//   FakeProxy proxy;
//   proxy.requireCredentials("alice", "secret");
//   QVERIFY(proxy.start());
//   ... client with proxy 127.0.0.1:proxy.port() ...
//   QCOMPARE(proxy.records().last().user, QString("alice"));
class FakeProxy final : public QTcpServer {
    Q_OBJECT

public:
    explicit FakeProxy(QObject* parent = nullptr);
    ~FakeProxy() override;

    void requireCredentials(const QString& user, const QString& password);
    void failEverything(int status = 502) { m_failStatus = status; }
    // Accepts every connection and closes it at once, before any answer.
    void hangUpEveryConnection() { m_hangUp = true; }
    // Requests for this name go to 127.0.0.1 at the port asked, as if the proxy's name server
    // said so: a stand-in can then carry a name that the program takes for a public one.
    void deliverName(const QString& name) { m_names.insert(name.toLower()); }
    int hungUpConnections() const { return m_hungUp; }
    // "OPTIONS *" requests, which ask only whether the proxy answers: answered, not recorded.
    int probes() const { return m_probes; }
    // A free port on 127.0.0.1, or on the loopback address given (::1 for an IPv6 proxy).
    bool start(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));
    quint16 port() const { return serverPort(); }
    // Client connections that are still open.
    int openConnections() const { return m_open; }

    const QList<ProxyRecord>& records() const { return m_records; }
    void clearRecords() { m_records.clear(); }

Q_SIGNALS:
    void requestReceived(int index);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    class Tunnel;
    friend class Tunnel;

    QString m_user;
    QString m_password;
    bool m_requireCredentials = false;
    int m_failStatus = 0;
    bool m_hangUp = false;
    int m_hungUp = 0;
    int m_probes = 0;
    int m_open = 0;
    QList<ProxyRecord> m_records;
    QSet<QString> m_names;
};

} // namespace ferrovane::fakes
