/*
 * Turns code page 1252 bytes into UTF-16 text, one character per byte, through a 32-entry table
 * for the bytes 80 to 9F.
 */
#include "common/CodePage1252.h"

#include <array>

namespace ferrovane {

namespace {

// Bytes 80..9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QChar* DecodeCodePage1252(QByteArrayView bytes, QChar* out) {
    for (const char c : bytes) {
        // Bytes 80 to 9F index the table at b - 0x80, so byte 0x85 reads entry 5. Every other byte
        // keeps its own number as the code point.
        const auto b = static_cast<unsigned char>(c);
        *out++ = (b >= 0x80 && b <= 0x9F) ? QChar(HighControls[b - 0x80]) : QChar(char16_t(b));
    }
    return out;
}

QString DecodeCodePage1252(QByteArrayView bytes) {
    // Sized to the byte count and left unfilled, because the pointer overload writes exactly one
    // character per byte.
    QString text(bytes.size(), Qt::Uninitialized);
    DecodeCodePage1252(bytes, text.data());
    return text;
}

} // namespace ferrovane
