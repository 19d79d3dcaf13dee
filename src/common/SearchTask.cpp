#include "common/SearchTask.h"

#include "common/Utilities.h"

namespace ferrovane {

namespace {

// Every task of an expansion makes a key, so it is written in one pass into storage made for
// its length, its case changed on the way. Returns every character ORed together, so a result
// below U+0080 means plain ASCII.
template <typename MapAscii>
char16_t writeKey(const SearchTask& task, char16_t* out, MapAscii mapAscii) {
    const QString* const pieces[] = {&task.category, &task.location, &task.state, &task.city,
                                     &task.zip};
    char16_t highest = 0;
    bool first = true;
    for (const QString* piece : pieces) {
        if (!first)
            *out++ = u'-';
        first = false;
        const auto* in = reinterpret_cast<const char16_t*>(piece->constData());
        for (const char16_t* const end = in + piece->size(); in != end; ++in) {
            highest |= *in;
            *out++ = mapAscii(*in);
        }
    }
    return highest;
}

char16_t* dataOf(QString& text) {
    return reinterpret_cast<char16_t*>(text.data());
}

} // namespace

qsizetype TaskKeyLength(const SearchTask& task) {
    return task.category.size() + task.location.size() + task.state.size() + task.city.size() +
           task.zip.size() + 4;
}

QString TaskKey(const SearchTask& task) {
    QString key(TaskKeyLength(task), Qt::Uninitialized);
    writeKey(task, dataOf(key),
             [](char16_t u) { return (u >= u'a' && u <= u'z') ? char16_t(u - 32) : u; });
    return key;
}

bool WriteLoweredTaskKey(const SearchTask& task, char16_t* out) {
    return writeKey(task, out, [](char16_t u) {
               return (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u;
           }) < 0x80;
}

QString FoldedTaskKey(const SearchTask& task) {
    QString key(TaskKeyLength(task), Qt::Uninitialized);
    // Case folding maps each character alone, so folding after the ASCII lowering gives what
    // KeySet's fold of TaskKey gives.
    if (!WriteLoweredTaskKey(task, dataOf(key)))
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
