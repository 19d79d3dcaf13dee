#include "data/ListFiles.h"

#include "common/CheckListModel.h"
#include "common/Utilities.h"
#include "common/WholeNumber.h"
#include "data/SafeFile.h"

#include <QFile>

namespace ferrovane {

namespace {

QString yen() {
    return QString(QChar(char16_t(0x00A5)));
}

QString checkedPositions(const CheckListModel& list) {
    QString line;
    for (int row = 0; row < list.count(); ++row) {
        if (list.isChecked(row))
            line += QString::number(row) + yen();
    }
    return line;
}

// Checks the entries whose positions the line lists; false at the first bad piece.
bool applyPositions(const QString& line, CheckListModel& list) {
    for (const QString& piece : Split(line, yen())) {
        if (piece.isEmpty())
            continue;
        const std::optional<int> row = readWholeNumber(piece, Blanks::Refused);
        if (!row || *row < 0 || *row >= list.count())
            return false;
        list.setChecked(*row, true);
    }
    return true;
}

} // namespace

Status readListFile(const QString& path, CheckListModel& list, TextEncoding& encoding) {
    list.clear();
    if (!QFile::exists(path))
        return Status::success();
    QString error;
    std::optional<TextFileLines> file = ReadTextFile(path, &error);
    if (!file)
        return Status::failure(error);
    encoding = file->encoding;
    list.setLines(file->lines);
    return Status::success();
}

void writeListFile(const QString& path, const CheckListModel& list, TextEncoding encoding) {
    ReplaceFileOrThrow(path, EncodeText(JoinLines(list.lines()), encoding));
}

Status readCheckMarks(const QString& path, CheckListModel& categories, CheckListModel& locations,
                      int& currentPage) {
    currentPage = -1;
    if (!QFile::exists(path))
        return Status::success();
    QString error;
    const std::optional<TextFileLines> file = ReadTextFile(path, &error);
    if (!file)
        return Status::failure(error);
    const QStringList& lines = file->lines;
    if (lines.size() >= 3) {
        const std::optional<int> page = readWholeNumber(lines.at(2), Blanks::Refused);
        if (!page)
            return Status::failure(
                QStringLiteral("'%1' is not a valid integer value").arg(lines.at(2)));
        currentPage = *page;
    }
    if (!applyPositions(lines.value(0), categories) || !applyPositions(lines.value(1), locations))
        return Status::failure(QStringLiteral("A check mark names no entry of its list."));
    return Status::success();
}

void writeCheckMarks(const QString& path, const CheckListModel& categories,
                     const CheckListModel& locations, int currentPage) {
    const QStringList lines = {checkedPositions(categories), checkedPositions(locations),
                               QString::number(currentPage)};
    ReplaceFileOrThrow(path, EncodeText(JoinLines(lines), TextEncoding::SystemCodePage));
}

} // namespace ferrovane
