#include "platform/ProxyProbe.h"

#include <QEventLoop>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>

namespace ferrovane {

namespace {

constexpr int EndEarlyPollMs = 20;

} // namespace

bool ProxyAnswers(const QString& host, int port, int timeoutMs,
                  const std::function<bool()>& endEarly) {
    if (host.isEmpty() || port < 1 || port > 65535 || (endEarly && endEarly()))
        return false;
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    QEventLoop loop;
    QByteArray received;
    bool answered = false;
    QObject::connect(&socket, &QTcpSocket::connected, &loop, [&] {
        const QByteArray authority =
            (host.contains(QLatin1Char(':')) ? '[' + host.toUtf8() + ']' : host.toUtf8()) + ':' +
            QByteArray::number(port);
        socket.write("OPTIONS * HTTP/1.1\r\nHost: " + authority + "\r\nConnection: close\r\n\r\n");
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
        received += socket.read(64 - received.size());
        if (received.size() >= 12 || received.contains('\n')) {
            answered = received.startsWith("HTTP/") && received.size() >= 12;
            loop.quit();
        }
    });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, [&] {
        // A close after the status line has been read is no failure.
        if (!answered)
            loop.quit();
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (endEarly && endEarly())
            loop.quit();
    });
    poll.start(EndEarlyPollMs);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(std::max(1, timeoutMs));
    socket.connectToHost(host, quint16(port));
    loop.exec(QEventLoop::AllEvents);
    // The status line may have come with the close.
    if (!answered && socket.bytesAvailable() > 0)
        received += socket.read(64 - received.size());
    socket.abort();
    return answered || (received.startsWith("HTTP/") && received.size() >= 12);
}

} // namespace ferrovane
