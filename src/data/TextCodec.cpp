#include "data/TextCodec.h"

#include "common/CodePage1252.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace ferrovane {

namespace {

bool startsWith(const QByteArray& bytes, const char* mark, qsizetype size) {
    return bytes.size() >= size && std::equal(mark, mark + size, bytes.constData());
}

} // namespace

DecodedText DecodeText(const QByteArray& bytes) {
    // The mark has been taken off: a U+FEFF after it is text and stays (ConvertInitialBom).
    if (startsWith(bytes, "\xEF\xBB\xBF", 3)) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return {decoder.decode(QByteArrayView(bytes).sliced(3)), TextEncoding::Utf8Bom};
    }
    if (startsWith(bytes, "\xFF\xFE", 2)) {
        QStringDecoder decoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::ConvertInitialBom);
        return {decoder.decode(QByteArrayView(bytes).sliced(2)), TextEncoding::Utf16LE};
    }
    if (startsWith(bytes, "\xFE\xFF", 2)) {
        QStringDecoder decoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::ConvertInitialBom);
        return {decoder.decode(QByteArrayView(bytes).sliced(2)), TextEncoding::Utf16BE};
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return {std::move(text), TextEncoding::SystemCodePage};
    return {DecodeCodePage1252(bytes), TextEncoding::SystemCodePage};
}

QByteArray EncodeText(const QString& text, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::SystemCodePage:
        return text.toUtf8();
    case TextEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TextEncoding::Utf16LE: {
        QStringEncoder encoder(QStringEncoder::Utf16LE);
        return QByteArray("\xFF\xFE") + QByteArray(encoder.encode(text));
    }
    case TextEncoding::Utf16BE: {
        QStringEncoder encoder(QStringEncoder::Utf16BE);
        return QByteArray("\xFE\xFF") + QByteArray(encoder.encode(text));
    }
    }
    return text.toUtf8();
}

TextEncoding ForEachDecodedLine(const QByteArray& bytes,
                                const std::function<void(QStringView line)>& f) {
    QByteArrayView body(bytes);
    TextEncoding encoding = TextEncoding::SystemCodePage;
    bool utf8 = true;
    if (startsWith(bytes, "\xEF\xBB\xBF", 3)) {
        body = body.sliced(3);
        encoding = TextEncoding::Utf8Bom;
    } else if (startsWith(bytes, "\xFF\xFE", 2) || startsWith(bytes, "\xFE\xFF", 2)) {
        const DecodedText decoded = DecodeText(bytes);
        ForEachLine(decoded.text, f);
        return decoded.encoding;
    } else {
        utf8 = body.isValidUtf8();
    }
    // CR and LF are single bytes in UTF-8 and in Windows-1252, so lines are cut before decoding.
    QString buffer;
    const char* data = body.data();
    const qsizetype size = body.size();
    const auto emit = [&](qsizetype start, qsizetype end) {
        const QByteArrayView line(data + start, end - start);
        if (buffer.size() < line.size())
            buffer.resize(line.size());
        qsizetype length = 0;
        if (utf8) {
            // Each line is decoded on its own: a U+FEFF starting a line is text, not a mark
            // (only the file's own mark, taken off above, goes).
            QStringDecoder decoder(QStringDecoder::Utf8,
                                   QStringDecoder::Flag::Stateless |
                                       QStringDecoder::Flag::ConvertInitialBom);
            length = decoder.appendToBuffer(buffer.data(), line) - buffer.constData();
        } else {
            length = DecodeCodePage1252(line, buffer.data()) - buffer.constData();
        }
        f(QStringView(buffer.constData(), length));
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (c != '\r' && c != '\n')
            continue;
        emit(start, i);
        if (c == '\r' && i + 1 < size && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        emit(start, size);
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
