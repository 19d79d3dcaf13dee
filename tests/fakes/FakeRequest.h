#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <optional>
#include <utility>

namespace ferrovane::fakes {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// One HTTP/1.1 request as a fake received it.
struct FakeRequest {
    QByteArray method;
    QByteArray target; // as on the request line: "/p?q", "http://host:port/p" or "host:port"
    HeaderList headers;
    QByteArray body;

    // The first header of that name (any letter case); empty when there is none.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    // Path and query of the target, also when it is an absolute address.
    QString path() const;
    QUrlQuery query() const;
};

// Collects bytes from a connection until one whole request (headers and a Content-Length
// body) is there. Chunked request bodies are not supported; the client never sends them.
class RequestReader final {
public:
    void append(const QByteArray& bytes) { m_buffer += bytes; }
    // The request once complete; bytes after it stay in the buffer.
    std::optional<FakeRequest> take();
    // True when the bytes cannot start an HTTP request (a TLS hello on a plain port).
    bool malformed() const { return m_malformed; }

private:
    QByteArray m_buffer;
    bool m_malformed = false;
};

// "HTTP/1.1 <status> <reason>\r\n" and the reason phrase of the common statuses.
QByteArray statusLine(int status);

} // namespace ferrovane::fakes
