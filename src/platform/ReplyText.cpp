/*
 * Decodes reply bodies. A charset parameter naming UTF-8 forces UTF-8; otherwise the bytes are
 * tried as UTF-8 and fall back to code page 1252 when that decoding reports an error.
 */
#include "platform/ReplyText.h"

#include "common/CodePage1252.h"

#include <QList>
#include <QStringDecoder>

namespace ferrovane {

namespace {

bool namesUtf8(const QByteArray& contentType) {
    for (const QByteArray& parameter : contentType.split(';')) {
        const QByteArray p = parameter.trimmed().toLower();
        if (!p.startsWith("charset="))
            continue;
        QByteArray name = p.mid(8).trimmed();
        // A quoted value such as "\"UTF-8\"" is unquoted. Only the first charset parameter is
        // looked at, because the loop returns on it.
        if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
            name = name.mid(1, name.size() - 2);
        return name == "utf-8" || name == "utf8";
    }
    return false;
}

} // namespace

QString DecodeUtf8(const QByteArray& body) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    return decoder.decode(body);
}

QString DecodeReplyBody(const QByteArray& body, const QByteArray& contentType) {
    if (namesUtf8(contentType))
        return DecodeUtf8(body);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(body);
    // hasError covers an invalid sequence anywhere in the body, so one stray byte sends the whole
    // body to code page 1252.
    if (!decoder.hasError())
        return text;
    return DecodeCodePage1252(body);
}

} // namespace ferrovane
