/*
 * Probes an HTTP proxy over a direct TCP connection. Once connected, it sends "OPTIONS *" and
 * reads at most 64 bytes of the reply. The socket's signals all quit one local event loop, which
 * RunLoopWithin also ends on timeout or when endEarly says so. Whatever arrived by then is judged
 * by its first bytes.
 */
#include "platform/ProxyProbe.h"

#include "platform/LoopWait.h"

#include <QEventLoop>
#include <QNetworkProxy>
#include <QTcpSocket>

#include <algorithm>

namespace ferrovane {

bool ProxyAnswers(const QString& host, int port, int timeoutMs,
                  const std::function<bool()>& endEarly) {
    // Bad input, or an early end that is already requested, returns false before any connection is
    // tried.
    if (host.isEmpty() || port < 1 || port > 65535 || (endEarly && endEarly()))
        return false;
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    QEventLoop loop;
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::connected, &loop, [&] {
        // A host with a colon is an IPv6 literal and goes in brackets, e.g. "::1" and 8080 give
        // "[::1]:8080".
        const QByteArray authority =
            (host.contains(QLatin1Char(':')) ? '[' + host.toUtf8() + ']' : host.toUtf8()) + ':' +
            QByteArray::number(port);
        socket.write("OPTIONS * HTTP/1.1\r\nHost: " + authority + "\r\nConnection: close\r\n\r\n");
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
        // Reads only up to 64 bytes in all. Twelve bytes cover "HTTP/1.1 200", and a newline means
        // a shorter status line is complete.
        received += socket.read(64 - received.size());
        if (received.size() >= 12 || received.contains('\n'))
            loop.quit();
    });
    // A refusal, or a close before or with the answer.
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    socket.connectToHost(host, quint16(port));
    (void)RunLoopWithin(loop, std::max(1, timeoutMs), endEarly);
    // Picks up bytes that arrived but were not yet read when the loop ended, before abort discards
    // them.
    received += socket.read(64 - received.size());
    socket.abort();
    // "HTTP/1.1 200 " or any other status line.
    return received.size() >= 12 && received.startsWith("HTTP/");
}

} // namespace ferrovane
