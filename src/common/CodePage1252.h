#pragma once

#include <QByteArrayView>
#include <QString>

namespace ferrovane {

// Decodes bytes of Windows code page 1252. The five bytes the code page leaves undefined
// (81, 8D, 8F, 90, 9D) become the control characters of the same number, as Windows does.
QString DecodeCodePage1252(QByteArrayView bytes);

// Writes one character per byte at out (room for bytes.size() characters) and returns the end.
QChar* DecodeCodePage1252(QByteArrayView bytes, QChar* out);

} // namespace ferrovane
