#include "data/SafeFile.h"

#include "common/AppError.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace ferrovane {

std::optional<QString> ReplaceFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // Unbuffered, so a short write (a full disk) shows in write()'s count: a buffered one is
    // flushed by commit(), which does not notice it and would rename a truncated file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return QStringLiteral("Cannot create file \"%1\". %2")
            .arg(QDir::toNativeSeparators(path), file.errorString());
    const qint64 written = file.write(bytes);
    if (written != bytes.size())
        return QStringLiteral("Cannot write file \"%1\". %2")
            .arg(QDir::toNativeSeparators(path),
                 file.error() != QFileDevice::NoError
                     ? file.errorString()
                     : QStringLiteral("Only %1 of %2 bytes could be written; the disk may be full.")
                           .arg(std::max<qint64>(written, 0))
                           .arg(bytes.size()));
    if (!file.commit())
        return QStringLiteral("Cannot write file \"%1\". %2")
            .arg(QDir::toNativeSeparators(path), file.errorString());
    return std::nullopt;
}

void ReplaceFileOrThrow(const QString& path, const QByteArray& bytes) {
    if (std::optional<QString> error = ReplaceFile(path, bytes))
        throw AppError(*error);
}

std::optional<DecodedText> ReadDecodedText(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot open file \"%1\". %2")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Cannot read file \"%1\". %2")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return std::nullopt;
    }
    return DecodeText(bytes);
}

std::optional<TextFileLines> ReadTextFile(const QString& path, QString* error) {
    const std::optional<DecodedText> decoded = ReadDecodedText(path, error);
    if (!decoded)
        return std::nullopt;
    return TextFileLines{SplitLines(decoded->text), decoded->encoding};
}

} // namespace ferrovane
