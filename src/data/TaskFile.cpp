#include "data/TaskFile.h"

#include "common/AppError.h"
#include "common/KeySet.h"
#include "common/MessagePump.h"
#include "common/RunView.h"
#include "common/TaskListModel.h"
#include "data/SafeFile.h"
#include "data/Selection.h"

#include <QFile>

namespace ferrovane {

bool SaveTaks(const QString& path, const TaskListModel& tasks, const QItemSelectionModel& selection,
              bool All) {
    const std::vector<bool> selected =
        All ? std::vector<bool>() : SelectedRows(selection, tasks.count());
    QByteArray bytes;
    QString line;
    const QChar hat = QLatin1Char('^');
    for (int row = 0; row < tasks.count(); ++row) {
        if (!All && !selected[size_t(row)])
            continue;
        const SearchTask& task = tasks.task(row);
        line.clear();
        line += task.category + hat + task.location + hat + task.state + hat + task.city + hat +
                task.zip + QLatin1String("\r\n");
        bytes += line.toUtf8();
    }
    return !ReplaceFile(path, bytes).has_value();
}

void LoadTaks(const QString& path, TaskListModel& tasks, KeySet& TaskDupList, RunView& view) {
    view.setStatusText(RunView::ActivityPanel, QStringLiteral("Wait...loading tasks..."));
    ProcessMessages();
    if (QFile::exists(path)) {
        QString error;
        const std::optional<DecodedText> file = ReadDecodedText(path, &error);
        if (!file)
            throw AppError(error);
        std::vector<SearchTask> rows;
        ForEachLine(file->text, [&](QStringView line) {
            const QList<QStringView> fields = line.split(u'^');
            if (fields.size() < 5)
                return;
            SearchTask task{fields[0].toString(), fields[1].toString(), fields[2].toString(),
                            fields[3].toString(), fields[4].toString()};
            TaskDupList.insert(TaskKey(task));
            rows.push_back(std::move(task));
        });
        tasks.appendMany(rows);
    }
    view.setStatusText(RunView::ActivityPanel, QString());
    ProcessMessages();
}

} // namespace ferrovane
