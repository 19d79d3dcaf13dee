/*
 * Reads and writes the two list files and the check-mark file. A list file's lines become the
 * list's entries, and the encoding they were read in goes back to the caller for the next write.
 * The check-mark file has three lines: the checked category positions, the checked location
 * positions, then the current page. On read, a missing file is no error.
 */
#include "data/ListFiles.h"

#include "common/CheckListModel.h"
#include "common/Utilities.h"
#include "data/SafeFile.h"

#include <QFile>

namespace ferrovane {

namespace {

QString yen() {
    return QString(QChar(char16_t(0x00A5)));
}

// A whole number in decimal, with an optional sign.
std::optional<int> parseInt(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // A value with a blank at either end is refused, so " 5" fails where "5" parses.
    if (!ok || text.isEmpty() || text.at(0).isSpace() || text.back().isSpace())
        return std::nullopt;
    return value;
}

QString checkedPositions(const CheckListModel& list) {
    QString line;
    for (int row = 0; row < list.count(); ++row) {
        // Positions are written in ascending order, each ending in a yen sign: rows 0 and 3
        // checked give "0¥3¥".
        if (list.isChecked(row))
            line += QString::number(row) + yen();
    }
    return line;
}

// Checks the entries whose positions the line lists; false at the first bad piece.
bool applyPositions(const QString& line, CheckListModel& list) {
    for (const QString& piece : Split(line, yen())) {
        // An empty piece, such as the one after the last yen sign, is skipped.
        if (piece.isEmpty())
            continue;
        const std::optional<int> row = parseInt(piece);
        if (!row || *row < 0 || *row >= list.count())
            return false;
        list.setChecked(*row, true);
    }
    return true;
}

} // namespace

std::optional<QString> readListFile(const QString& path, CheckListModel& list, TextEncoding& encoding) {
    // The list is emptied first, so a missing or unreadable file leaves it empty.
    list.clear();
    if (!QFile::exists(path))
        return std::nullopt;
    QString error;
    std::optional<TextFileLines> file = ReadTextFile(path, &error);
    if (!file)
        return error;
    encoding = file->encoding;
    list.setLines(file->lines);
    return std::nullopt;
}

void writeListFile(const QString& path, const CheckListModel& list, TextEncoding encoding) {
    ReplaceFileOrThrow(path, EncodeText(JoinLines(list.lines()), encoding));
}

std::optional<QString> readCheckMarks(const QString& path, CheckListModel& categories,
                                CheckListModel& locations, int& currentPage) {
    // -1 remains when the file is missing, has fewer than three lines, or its page line is not a
    // number.
    currentPage = -1;
    if (!QFile::exists(path))
        return std::nullopt;
    QString error;
    const std::optional<TextFileLines> file = ReadTextFile(path, &error);
    if (!file)
        return error;
    const QStringList& lines = file->lines;
    if (lines.size() >= 3) {
        const std::optional<int> page = parseInt(lines.at(2));
        if (!page)
            return QStringLiteral("'%1' is not a valid integer value").arg(lines.at(2));
        currentPage = *page;
    }
    // A missing line reads as empty text, so a one-line file checks no locations.
    if (!applyPositions(lines.value(0), categories) || !applyPositions(lines.value(1), locations))
        return QStringLiteral("A check mark names no entry of its list.");
    return std::nullopt;
}

void writeCheckMarks(const QString& path, const CheckListModel& categories,
              const CheckListModel& locations, int currentPage) {
    const QStringList lines = {checkedPositions(categories), checkedPositions(locations),
                               QString::number(currentPage)};
    ReplaceFileOrThrow(path, EncodeText(JoinLines(lines), TextEncoding::SystemCodePage));
}

} // namespace ferrovane
