/*
 * Replaces files through ReplaceFileWith and reads them back as decoded text, as a list of lines
 * or line by line. The readers share one open step and one read-error check, and each fills the
 * caller's optional error string. ForEachFileLine maps the file when it can and falls back to
 * reading it whole. Either way it passes the count of non-empty lines to expect before any line is
 * decoded.
 */
#include "data/SafeFile.h"

#include "common/AppError.h"
#include "data/TextSink.h"

#include <QDir>
#include <QFile>

namespace ferrovane {

Status ReplaceFile(const QString& path, const QByteArray& bytes) {
    return ReplaceFileWith(path, [&](TextSink& sink) { sink.appendBytes(bytes); });
}

void ReplaceFileOrThrow(const QString& path, const QByteArray& bytes) {
    if (const Status written = ReplaceFile(path, bytes); !written.ok())
        throw AppError(written.errorText());
}

namespace {

// The lines that hold anything: what a caller reserves room for. Blank lines count for nothing,
// so a large file of line breaks does not make it reserve a row for each.
qsizetype nonEmptyLines(const QByteArray& bytes) {
    // Counts the starts of lines. For "a\r\n\r\nb" it gives 2, since no CR or LF ever begins a
    // line.
    qsizetype lines = 0;
    bool atLineStart = true;
    for (const char c : bytes) {
        const bool lineBreak = c == '\r' || c == '\n';
        if (atLineStart && !lineBreak)
            ++lines;
        atLineStart = lineBreak;
    }
    return lines;
}

bool openForReading(QFile& file, QString* error) {
    if (file.open(QIODevice::ReadOnly))
        return true;
    if (error)
        *error = QStringLiteral("Cannot open file \"%1\". %2")
                     .arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
    return false;
}

// Checked after readAll, whose result alone cannot tell an empty file from a failed read, so the
// file's error state decides.
bool readFailed(const QFile& file, QString* error) {
    if (file.error() == QFileDevice::NoError)
        return false;
    if (error)
        *error = QStringLiteral("Cannot read file \"%1\". %2")
                     .arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
    return true;
}

} // namespace

std::optional<DecodedText> ReadDecodedText(const QString& path, QString* error) {
    QFile file(path);
    if (!openForReading(file, error))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (readFailed(file, error))
        return std::nullopt;
    return DecodeText(bytes);
}

std::optional<TextEncoding> ForEachFileLine(const QString& path,
                                            const std::function<void(QStringView line)>& f,
                                            QString* error,
                                            const std::function<void(qsizetype)>& expect) {
    const auto read = [&](const QByteArray& bytes) {
        if (expect)
            expect(nonEmptyLines(bytes));
        return ForEachDecodedLine(bytes, f);
    };
    QFile file(path);
    if (!openForReading(file, error))
        return std::nullopt;
    // Mapped rather than read: a large results file is then not copied once more.
    const qint64 size = file.size();
    // An empty file skips mapping. It and a failed map both fall through to readAll below.
    if (size > 0) {
        if (uchar* mapped = file.map(0, size)) {
            // fromRawData wraps the mapped pages without copying, so decoding must finish before
            // the unmap that follows.
            const QByteArray bytes =
                QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(size));
            const TextEncoding encoding = read(bytes);
            file.unmap(mapped);
            return encoding;
        }
    }
    const QByteArray bytes = file.readAll();
    if (readFailed(file, error))
        return std::nullopt;
    return read(bytes);
}

std::optional<TextFileLines> ReadTextFile(const QString& path, QString* error) {
    const std::optional<DecodedText> decoded = ReadDecodedText(path, error);
    if (!decoded)
        return std::nullopt;
    // Decodes the whole file before splitting it, so one encoding is found for the whole text.
    return TextFileLines{SplitLines(decoded->text), decoded->encoding};
}

} // namespace ferrovane
