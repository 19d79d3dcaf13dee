#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace ferrovane {

// How a text file is encoded. SystemCodePage files carry no byte-order mark: they are written
// as UTF-8 and read line by line, each line as UTF-8 when it is valid UTF-8, else as
// Windows-1252, so files written in that code page (the check-mark file's byte A5 included)
// still read, and one such line among UTF-8 ones spoils no other line.
enum class TextEncoding { SystemCodePage, Utf8Bom, Utf16LE, Utf16BE };

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::SystemCodePage;
};

// Honours a byte-order mark for UTF-8, UTF-16LE and UTF-16BE; otherwise the system code page.
DecodedText DecodeText(const QByteArray& bytes);

// The text in the given encoding, with the byte-order mark that encoding carries. A text of
// the system code page that begins with U+FEFF gets the UTF-8 mark all the same: a reader would
// take those first bytes for the mark and drop the character. A lone surrogate is written as
// U+FFFD.
QByteArray EncodeText(const QString& text, TextEncoding encoding);

// Calls f with every line of the text, split at CR LF, lone CR and lone LF; a line break at
// the end adds no line.
template <class F> void ForEachLine(QStringView text, F&& f) {
    const qsizetype size = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        f(text.sliced(start, i - start));
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        f(text.sliced(start));
}

QStringList SplitLines(const QString& text);

// Decodes the file's bytes as DecodeText does and calls f with every line, one line at a time,
// so a large file is never held as one decoded text. The view lasts for the call only.
TextEncoding ForEachDecodedLine(const QByteArray& bytes,
                                const std::function<void(QStringView line)>& f);
// Every line followed by CR LF.
QString JoinLines(const QStringList& lines);

} // namespace ferrovane
