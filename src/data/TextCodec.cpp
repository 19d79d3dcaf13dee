#include "data/TextCodec.h"

#include "common/CodePage1252.h"
#include "common/Utilities.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace ferrovane {

namespace {

bool startsWith(const QByteArray& bytes, const char* mark, qsizetype size) {
    return bytes.size() >= size && std::equal(mark, mark + size, bytes.constData());
}

constexpr QChar ByteOrderMark(char16_t(0xFEFF));
constexpr QChar Replacement(QChar::ReplacementCharacter);

// The range the byte after a lead byte must lie in, and the length of its sequence; a length
// of 0 for a byte that begins no sequence. The narrower ranges keep out overlong forms,
// surrogates and code points above U+10FFFF.
struct Utf8Lead {
    int length;
    uchar low;
    uchar high;
};

Utf8Lead utf8Lead(uchar b) {
    if (b >= 0xC2 && b <= 0xDF)
        return {2, 0x80, 0xBF};
    if (b == 0xE0)
        return {3, 0xA0, 0xBF};
    if (b == 0xED)
        return {3, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF)
        return {3, 0x80, 0xBF};
    if (b == 0xF0)
        return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3)
        return {4, 0x80, 0xBF};
    if (b == 0xF4)
        return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

// UTF-8 that is not valid: each longest start of a sequence that cannot be completed becomes
// one U+FFFD, so a character cut short counts once wherever it stands (Qt's decoder gives one
// per byte). Writes at out, which has room for bytes.size() characters, and returns the end.
QChar* decodeInvalidUtf8(QByteArrayView bytes, QChar* out) {
    const auto* data = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const uchar b = data[i];
        if (b < 0x80) {
            *out++ = QLatin1Char(char(b));
            ++i;
            continue;
        }
        const Utf8Lead lead = utf8Lead(b);
        qsizetype end = i + 1;
        char32_t code = b & (0xFF >> (lead.length + 1));
        if (lead.length > 0 && end < size && data[end] >= lead.low && data[end] <= lead.high) {
            code = (code << 6) | (data[end++] & 0x3F);
            while (end - i < lead.length && end < size && (data[end] & 0xC0) == 0x80)
                code = (code << 6) | (data[end++] & 0x3F);
        }
        if (lead.length > 0 && end - i == lead.length) {
            if (QChar::requiresSurrogates(code)) {
                *out++ = QChar(QChar::highSurrogate(code));
                *out++ = QChar(QChar::lowSurrogate(code));
            } else {
                *out++ = QChar(char16_t(code));
            }
        } else {
            *out++ = Replacement;
        }
        i = end;
    }
    return out;
}

// UTF-8 at out (room for bytes.size() characters); a U+FEFF at the start is text.
QChar* decodeUtf8(QByteArrayView bytes, QChar* out, bool knownValid) {
    if (!knownValid && !bytes.isValidUtf8())
        return decodeInvalidUtf8(bytes, out);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.appendToBuffer(out, bytes);
}

QString decodeUtf8(QByteArrayView bytes, bool knownValid) {
    QString text(bytes.size(), Qt::Uninitialized);
    text.truncate(decodeUtf8(bytes, text.data(), knownValid) - text.constData());
    return text;
}

// How many bytes at the end begin a character that the end cuts short: a file cut there.
qsizetype cutCharacterAtEnd(QByteArrayView bytes) {
    const auto* data = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
        const uchar b = data[size - back];
        if ((b & 0xC0) == 0x80)
            continue;
        const Utf8Lead lead = utf8Lead(b);
        if (lead.length <= back)
            return 0;
        if (back > 1 && (data[size - back + 1] < lead.low || data[size - back + 1] > lead.high))
            return 0;
        return back;
    }
    return 0;
}

// Valid UTF-8 apart from a character cut short at the very end.
bool validButCutAtEnd(QByteArrayView bytes) {
    const qsizetype cut = cutCharacterAtEnd(bytes);
    return cut > 0 && bytes.chopped(cut).isValidUtf8();
}

enum class LineCode {
    Utf8Valid, // known to be valid UTF-8
    Utf8,      // UTF-8, each part that is not valid as U+FFFD
    Guess      // UTF-8 when valid, else Windows-1252
};

// One line written at out (room for line.size() characters). A U+FEFF starting the line is
// text.
QChar* decodeLine(QByteArrayView line, QChar* out, LineCode code) {
    if (code == LineCode::Guess) {
        if (!line.isValidUtf8())
            return DecodeCodePage1252(line, out);
        code = LineCode::Utf8Valid;
    }
    return decodeUtf8(line, out, code == LineCode::Utf8Valid);
}

// UTF-16 as decoded: every surrogate that is not part of a pair becomes U+FFFD, and an odd
// last byte (half a code unit, which the decoder would drop) is one more, unless it is the
// rest of a pair whose first half ends the text: a character cut short counts once.
QString decodeUtf16(QByteArrayView body, bool littleEndian) {
    QStringDecoder decoder(littleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                           QStringDecoder::Flag::Stateless |
                               QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(body.first(body.size() & ~qsizetype(1)));
    if (body.size() % 2 != 0 && (text.isEmpty() || !text.back().isHighSurrogate()))
        text += Replacement;
    if (HasLoneSurrogate(text))
        text = WellFormedText(text);
    return text;
}

// Calls line(start, end) for every line of the bytes and lineBreak(c) for each CR and LF
// between them; CR and LF are single bytes in UTF-8 and in Windows-1252, so lines are cut
// before they are decoded.
template <class Line, class Break>
void forEachByteLine(QByteArrayView bytes, Line&& line, Break&& lineBreak) {
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (c != '\r' && c != '\n')
            continue;
        line(start, i);
        lineBreak(c);
        if (c == '\r' && i + 1 < size && data[i + 1] == '\n')
            lineBreak(data[++i]);
        start = i + 1;
    }
    if (start < size)
        line(start, size);
}

} // namespace

DecodedText DecodeText(const QByteArray& bytes) {
    // The mark has been taken off: a U+FEFF after it is text and stays. An incomplete last
    // character reads as U+FFFD, rather than being lost at the next save.
    if (startsWith(bytes, "\xEF\xBB\xBF", 3))
        return {decodeUtf8(QByteArrayView(bytes).sliced(3), false), TextEncoding::Utf8Bom};
    const bool littleEndian = startsWith(bytes, "\xFF\xFE", 2);
    if (littleEndian || startsWith(bytes, "\xFE\xFF", 2))
        return {decodeUtf16(QByteArrayView(bytes).sliced(2), littleEndian),
                littleEndian ? TextEncoding::Utf16LE : TextEncoding::Utf16BE};
    // A file of ours cut inside its last character is still ours: its last line does not turn
    // into Windows-1252.
    const bool valid = QByteArrayView(bytes).isValidUtf8();
    if (valid || validButCutAtEnd(bytes))
        return {decodeUtf8(bytes, valid), TextEncoding::SystemCodePage};
    // Neither encoding gives more characters than bytes.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    forEachByteLine(
        bytes,
        [&](qsizetype start, qsizetype end) {
            out =
                decodeLine(QByteArrayView(bytes).sliced(start, end - start), out, LineCode::Guess);
        },
        [&](char c) { *out++ = QLatin1Char(c); });
    text.truncate(out - text.constData());
    return {std::move(text), TextEncoding::SystemCodePage};
}

QByteArray EncodeText(const QString& text, TextEncoding encoding) {
    const QString clean = HasLoneSurrogate(text) ? WellFormedText(text) : text;
    switch (encoding) {
    case TextEncoding::SystemCodePage:
        if (clean.startsWith(ByteOrderMark))
            return QByteArray("\xEF\xBB\xBF") + clean.toUtf8();
        return clean.toUtf8();
    case TextEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + clean.toUtf8();
    case TextEncoding::Utf16LE: {
        QStringEncoder encoder(QStringEncoder::Utf16LE);
        return QByteArray("\xFF\xFE") + QByteArray(encoder.encode(clean));
    }
    case TextEncoding::Utf16BE: {
        QStringEncoder encoder(QStringEncoder::Utf16BE);
        return QByteArray("\xFE\xFF") + QByteArray(encoder.encode(clean));
    }
    }
    return clean.toUtf8();
}

TextEncoding ForEachDecodedLine(const QByteArray& bytes,
                                const std::function<void(QStringView line)>& f) {
    QByteArrayView body(bytes);
    TextEncoding encoding = TextEncoding::SystemCodePage;
    if (startsWith(bytes, "\xEF\xBB\xBF", 3)) {
        body = body.sliced(3);
        encoding = TextEncoding::Utf8Bom;
    } else if (startsWith(bytes, "\xFF\xFE", 2) || startsWith(bytes, "\xFE\xFF", 2)) {
        const DecodedText decoded = DecodeText(bytes);
        ForEachLine(decoded.text, f);
        return decoded.encoding;
    }
    // A file with the UTF-8 mark is UTF-8 throughout, and so is one without it that is valid
    // UTF-8, or is apart from a character cut short at its end; only in any other file is each
    // line tested on its own.
    LineCode code = LineCode::Guess;
    if (body.isValidUtf8())
        code = LineCode::Utf8Valid;
    else if (encoding == TextEncoding::Utf8Bom || validButCutAtEnd(body))
        code = LineCode::Utf8;
    QString buffer;
    forEachByteLine(
        body,
        [&](qsizetype start, qsizetype end) {
            const QByteArrayView line = body.sliced(start, end - start);
            if (buffer.size() < line.size())
                buffer.resize(line.size());
            // Each line is decoded on its own: a U+FEFF starting a line is text, not a mark
            // (only the file's own mark, taken off above, goes).
            const QChar* out = decodeLine(line, buffer.data(), code);
            f(QStringView(buffer.constData(), out - buffer.constData()));
        },
        [](char) {});
    return encoding;
}

QStringList SplitLines(const QString& text) {
    QStringList lines;
    ForEachLine(text, [&](QStringView line) { lines.append(line.toString()); });
    return lines;
}

QString JoinLines(const QStringList& lines) {
    qsizetype total = 0;
    for (const QString& line : lines)
        total += line.size() + 2;
    QString text;
    text.reserve(total);
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

} // namespace ferrovane
