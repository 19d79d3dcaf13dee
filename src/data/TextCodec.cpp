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

// One line written at out (room for line.size() characters): UTF-8 when the line is valid
// UTF-8, else Windows-1252; allValid tells that the whole file is valid UTF-8, so no line needs
// the test. A U+FEFF starting the line is text.
QChar* decodeLine(QByteArrayView line, QChar* out, bool allValid) {
    if (!allValid && !line.isValidUtf8())
        return DecodeCodePage1252(line, out);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.appendToBuffer(out, line);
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
    // The mark has been taken off: a U+FEFF after it is text and stays (ConvertInitialBom).
    // Stateless: an incomplete last character reads as U+FFFD instead of waiting, in the
    // decoder, for bytes that never come (and being lost at the next save).
    constexpr auto flags =
        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;
    if (startsWith(bytes, "\xEF\xBB\xBF", 3)) {
        QStringDecoder decoder(QStringDecoder::Utf8, flags);
        return {decoder.decode(QByteArrayView(bytes).sliced(3)), TextEncoding::Utf8Bom};
    }
    const bool littleEndian = startsWith(bytes, "\xFF\xFE", 2);
    if (littleEndian || startsWith(bytes, "\xFE\xFF", 2)) {
        QStringDecoder decoder(littleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                               flags);
        // An odd last byte is half a character, which the decoder would drop.
        const QByteArrayView body = QByteArrayView(bytes).sliced(2);
        QString text = decoder.decode(body.first(body.size() & ~qsizetype(1)));
        if (body.size() % 2 != 0)
            text += QChar(QChar::ReplacementCharacter);
        return {std::move(text), littleEndian ? TextEncoding::Utf16LE : TextEncoding::Utf16BE};
    }
    if (QByteArrayView(bytes).isValidUtf8()) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        return {utf8.decode(bytes), TextEncoding::SystemCodePage};
    }
    // Neither encoding gives more characters than bytes.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    forEachByteLine(
        bytes,
        [&](qsizetype start, qsizetype end) {
            out = decodeLine(QByteArrayView(bytes).sliced(start, end - start), out, false);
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
    // A file with the UTF-8 mark is UTF-8 throughout; one without is tested line by line only
    // when it is not valid UTF-8 as a whole.
    const bool allUtf8 = encoding == TextEncoding::Utf8Bom || body.isValidUtf8();
    QString buffer;
    forEachByteLine(
        body,
        [&](qsizetype start, qsizetype end) {
            const QByteArrayView line = body.sliced(start, end - start);
            if (buffer.size() < line.size())
                buffer.resize(line.size());
            // Each line is decoded on its own: a U+FEFF starting a line is text, not a mark
            // (only the file's own mark, taken off above, goes).
            const QChar* out = decodeLine(line, buffer.data(), allUtf8);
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
