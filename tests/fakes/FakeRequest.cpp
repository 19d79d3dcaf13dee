#include "fakes/FakeRequest.h"

#include <QUrl>

namespace ferrovane::fakes {

// Scans in list order, so the first of several same-named headers wins; the value is returned
// untouched.
QByteArray FakeRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool FakeRequest::hasHeader(const QByteArray& name) const {
    for (const auto& entry : headers)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString FakeRequest::path() const {
    // An origin-form target such as "/p?q=1" gets a placeholder scheme and host so QUrl parses it
    // as an absolute address; query repeats this.
    const QUrl url = target.startsWith('/') ? QUrl(QString::fromLatin1("http://h" + target))
                                            : QUrl(QString::fromLatin1(target));
    return url.path();
}

QUrlQuery FakeRequest::query() const {
    const QUrl url = target.startsWith('/') ? QUrl(QString::fromLatin1("http://h" + target))
                                            : QUrl(QString::fromLatin1(target));
    return QUrlQuery(url);
}

std::optional<FakeRequest> RequestReader::take() {
    if (m_malformed)
        return std::nullopt;
    // Request methods start with an uppercase letter, so any other first byte marks the stream
    // malformed at once.
    if (!m_buffer.isEmpty() && (m_buffer.at(0) < 'A' || m_buffer.at(0) > 'Z')) {
        m_malformed = true;
        return std::nullopt;
    }
    const qsizetype end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        // Past 64 KiB with no blank line the bytes are taken as not HTTP; below that the reader
        // waits.
        if (m_buffer.size() > 64 * 1024)
            m_malformed = true;
        return std::nullopt;
    }
    // Trimming each '\n'-split line also drops its '\r'.
    const QList<QByteArray> lines = m_buffer.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/")) {
        m_malformed = true;
        return std::nullopt;
    }
    FakeRequest request;
    request.method = requestLine.at(0);
    request.target = requestLine.at(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    // A missing or non-numeric Content-Length converts to 0, giving an empty body.
    const qsizetype length = request.header("Content-Length").toLongLong();
    const qsizetype bodyStart = end + 4;
    // Nothing is removed here, so the next take re-parses the headers.
    if (m_buffer.size() - bodyStart < length)
        return std::nullopt;
    request.body = m_buffer.mid(bodyStart, length);
    // Bytes of a following pipelined request stay for the next take.
    m_buffer.remove(0, bodyStart + length);
    return request;
}

// Other statuses keep "Status", e.g. 418 gives "HTTP/1.1 418 Status\r\n".
QByteArray statusLine(int status) {
    const char* reason = "Status";
    switch (status) {
    case 200:
        reason = "OK";
        break;
    case 301:
        reason = "Moved Permanently";
        break;
    case 302:
        reason = "Found";
        break;
    case 303:
        reason = "See Other";
        break;
    case 307:
        reason = "Temporary Redirect";
        break;
    case 400:
        reason = "Bad Request";
        break;
    case 403:
        reason = "Forbidden";
        break;
    case 404:
        reason = "Not Found";
        break;
    case 407:
        reason = "Proxy Authentication Required";
        break;
    case 500:
        reason = "Internal Server Error";
        break;
    case 502:
        reason = "Bad Gateway";
        break;
    case 503:
        reason = "Service Unavailable";
        break;
    default:
        break;
    }
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
}

} // namespace ferrovane::fakes
