#include "common/SearchTask.h"

#include "common/Utilities.h"

namespace ferrovane {

QString TaskKey(const SearchTask& task) {
    const QChar dash = QLatin1Char('-');
    QString joined;
    joined.reserve(task.category.size() + task.location.size() + task.state.size() +
                   task.city.size() + task.zip.size() + 4);
    joined += task.category;
    joined += dash;
    joined += task.location;
    joined += dash;
    joined += task.state;
    joined += dash;
    joined += task.city;
    joined += dash;
    joined += task.zip;
    return UpperCaseAscii(joined);
}

bool IsDatabaseEntry(const QString& entry) {
    return entry.contains(QLatin1Char('[')) && entry.contains(QLatin1Char(']'));
}

SearchTask FreeTextTask(const QString& category, const QString& entry) {
    SearchTask task;
    task.category = category;
    task.location = entry;
    if (entry.contains(QLatin1Char('(')) && entry.contains(QLatin1Char(')'))) {
        task.location.remove(QLatin1Char('('));
        task.location.remove(QLatin1Char(')'));
        task.zip = Split(task.location, QStringLiteral(",")).first();
    }
    return task;
}

} // namespace ferrovane
