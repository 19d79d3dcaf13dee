#include "common/SearchTask.h"

#include "common/Utilities.h"

#include <iterator>

namespace ferrovane {

namespace {

// Every task of an expansion makes a key, so it is written into one allocation and its case
// changed on the way rather than appended piece by piece and copied. Sets non-ASCII when a
// character at or above U+0080 was met.
template <typename MapAscii>
QString joinKey(const SearchTask& task, MapAscii mapAscii, bool* nonAscii = nullptr) {
    const QString* const pieces[] = {&task.category, &task.location, &task.state, &task.city,
                                     &task.zip};
    qsizetype size = std::size(pieces) - 1;
    for (const QString* piece : pieces)
        size += piece->size();
    QString key(size, Qt::Uninitialized);
    QChar* out = key.data();
    char16_t highest = 0;
    bool first = true;
    for (const QString* piece : pieces) {
        if (!first)
            *out++ = QLatin1Char('-');
        first = false;
        for (const QChar c : *piece) {
            const char16_t u = c.unicode();
            highest |= u;
            *out++ = QChar(mapAscii(u));
        }
    }
    if (nonAscii)
        *nonAscii = highest >= 0x80;
    return key;
}

} // namespace

QString TaskKey(const SearchTask& task) {
    return joinKey(task,
                   [](char16_t u) { return (u >= u'a' && u <= u'z') ? char16_t(u - 32) : u; });
}

QString FoldedTaskKey(const SearchTask& task) {
    bool nonAscii = false;
    QString key = joinKey(
        task, [](char16_t u) { return (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u; },
        &nonAscii);
    // Case folding maps each character alone, so folding after the ASCII lowering gives what
    // KeySet's fold of TaskKey gives.
    if (nonAscii)
        key = std::move(key).toCaseFolded();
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
