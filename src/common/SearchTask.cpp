#include "common/SearchTask.h"

#include "common/Utilities.h"

#include <iterator>

namespace ferrovane {

QString TaskKey(const SearchTask& task) {
    // Every task of an expansion makes one, so the key is written into one allocation and
    // upper-cased on the way rather than appended piece by piece and copied.
    const QString* const pieces[] = {&task.category, &task.location, &task.state, &task.city,
                                     &task.zip};
    qsizetype size = std::size(pieces) - 1;
    for (const QString* piece : pieces)
        size += piece->size();
    QString key(size, Qt::Uninitialized);
    QChar* out = key.data();
    bool first = true;
    for (const QString* piece : pieces) {
        if (!first)
            *out++ = QLatin1Char('-');
        first = false;
        for (const QChar c : *piece) {
            const char16_t u = c.unicode();
            *out++ = (u >= u'a' && u <= u'z') ? QChar(char16_t(u - 32)) : c;
        }
    }
    return key;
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
