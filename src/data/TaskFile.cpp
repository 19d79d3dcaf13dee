#include "data/TaskFile.h"

#include "common/AppError.h"
#include "common/KeySet.h"
#include "common/MessagePump.h"
#include "common/RunView.h"
#include "common/TaskListModel.h"
#include "data/SafeFile.h"
#include "data/Selection.h"
#include "data/TextSink.h"

#include <QFile>

namespace ferrovane {

bool writeTaskFile(const QString& path, const TaskListModel& tasks, const QItemSelectionModel& selection,
              bool All) {
    const std::vector<bool> selected =
        All ? std::vector<bool>() : SelectedRows(selection, tasks.count());
    return !ReplaceFileWith(path, [&](TextSink& sink) {
                const QLatin1StringView hat("^");
                for (int row = 0; row < tasks.count(); ++row) {
                    if (!All && !selected[size_t(row)])
                        continue;
                    const SearchTask& task = tasks.task(row);
                    for (const QString* field :
                         {&task.category, &task.location, &task.state, &task.city}) {
                        sink.append(*field);
                        sink.append(hat);
                    }
                    sink.append(task.zip);
                    sink.append(QLatin1StringView("\r\n"));
                }
            }).has_value();
}

void readTaskFile(const QString& path, TaskListModel& tasks, KeySet& TaskDupList, RunView& view) {
    view.setStatusText(RunView::ActivityPanel, QStringLiteral("Wait...loading tasks..."));
    ProcessMessages();
    if (QFile::exists(path)) {
        QString error;
        std::vector<SearchTask> rows;
        const auto read = ForEachFileLine(
            path,
            [&](QStringView line) {
                const QList<QStringView> fields = line.split(u'^');
                if (fields.size() < 5)
                    return;
                SearchTask task{fields[0].toString(), fields[1].toString(), fields[2].toString(),
                                fields[3].toString(), fields[4].toString()};
                TaskDupList.insert(TaskKey(task));
                rows.push_back(std::move(task));
            },
            &error);
        if (!read)
            throw AppError(error);
        tasks.appendMany(rows);
    }
    view.setStatusText(RunView::ActivityPanel, QString());
    ProcessMessages();
}

} // namespace ferrovane
