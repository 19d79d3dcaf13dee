#pragma once

#include "common/Status.h"

#include "data/TextCodec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace ferrovane {

// Writes the bytes to a new file in the same folder and renames it over the old one, so a
// crash or a full disk never leaves a truncated file. Nothing when it worked, else the error
// text, which names the file.
Status ReplaceFile(const QString& path, const QByteArray& bytes);

// The new file may be named after the old one plus this many bytes (".XXXXXX"), so a file
// name that is to be replaced must leave them room below the file system's limit.
inline constexpr qsizetype ReplaceFileNameRoom = 7;

// The same, raising the error text as an AppError (for the saves whose callers show it).
void ReplaceFileOrThrow(const QString& path, const QByteArray& bytes);

struct TextFileLines {
    QStringList lines;
    TextEncoding encoding = TextEncoding::SystemCodePage;
};

// The file's text; nothing when it cannot be read (error set when given).
std::optional<DecodedText> ReadDecodedText(const QString& path, QString* error = nullptr);

// Calls f with every line of the file, decoded one line at a time (see ForEachDecodedLine).
// Before the first line, expect (when given) learns how many lines hold anything. The
// file's encoding; nothing when it cannot be read (error set when given).
std::optional<TextEncoding> ForEachFileLine(const QString& path,
                                            const std::function<void(QStringView line)>& f,
                                            QString* error = nullptr,
                                            const std::function<void(qsizetype)>& expect = {});

// The file's lines; nothing when it cannot be read (error set when given).
std::optional<TextFileLines> ReadTextFile(const QString& path, QString* error = nullptr);

} // namespace ferrovane
