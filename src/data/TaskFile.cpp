/*
 * Saves task rows to the task file and loads them back into the task queue. Writing goes through
 * ReplaceFileWith, optionally limited to the highlighted rows. Reading shows a busy message and
 * parses each line into a SearchTask. It hands all rows to the queue only after the whole file is
 * read, so a read error adds none.
 */
#include "data/TaskFile.h"

#include "common/AppError.h"
#include "common/MessagePump.h"
#include "common/RunView.h"
#include "common/TaskQueue.h"
#include "data/RecordFields.h"
#include "data/SafeFile.h"
#include "data/Selection.h"
#include "data/TextSink.h"

#include <QFile>

namespace ferrovane {

Status writeTaskFile(const QString& path, const TaskListModel& tasks,
                     const QItemSelectionModel& selection, bool all) {
    // With all set, the vector stays empty and is never indexed, because the row test checks all
    // first.
    const std::vector<bool> selected =
        all ? std::vector<bool>() : SelectedRows(selection, tasks.count());
    return ReplaceFileWith(path, [&](TextSink& sink) {
        const QLatin1StringView hat("^");
        for (int row = 0; row < tasks.count(); ++row) {
            if (!all && !selected[size_t(row)])
                continue;
            const SearchTask& task = tasks.task(row);
            // Each of the first four fields is followed by "^" and zip closes the line, so a row
            // is always "a^b^c^d^e" with four separators.
            for (const QString* field : {&task.category, &task.location, &task.state, &task.city}) {
                appendField(sink, *field);
                sink.append(hat);
            }
            appendField(sink, task.zip);
            sink.append(QLatin1StringView("\r\n"));
        }
    });
}

void readTaskFile(const QString& path, TaskQueue& tasks, RunView& view) {
    view.setStatusText(RunView::ActivityPanel, QStringLiteral("Wait...loading tasks..."));
    view.showNow(); // the read that follows keeps the window busy
    ProcessMessages();
    if (QFile::exists(path)) {
        QString error;
        std::vector<SearchTask> rows;
        const auto read = ForEachFileLine(
            path,
            [&](QStringView line) {
                const QList<QStringView> fields = line.split(u'^');
                // Fields past the fifth are dropped, so a longer line still loads its first five.
                if (fields.size() < 5)
                    return;
                rows.push_back(SearchTask{fields[0].toString(), fields[1].toString(),
                                          fields[2].toString(), fields[3].toString(),
                                          fields[4].toString()});
            },
            &error);
        if (!read)
            throw AppError(error);
        tasks.addLoaded(rows);
    }
    view.setStatusText(RunView::ActivityPanel, QString());
    ProcessMessages();
}

} // namespace ferrovane
