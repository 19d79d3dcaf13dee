#pragma once

#include <QByteArray>
#include <QString>

namespace ferrovane {

// The text of an answer's body: UTF-8 when the Content-Type names that charset or the bytes
// are valid UTF-8, Windows code page 1252 otherwise (what pages without a charset mostly are).
// A UTF-8 byte-order mark is dropped.
QString DecodeReplyBody(const QByteArray& body, const QByteArray& contentType);

// The body as UTF-8, whatever the answer said.
QString DecodeUtf8(const QByteArray& body);

} // namespace ferrovane
