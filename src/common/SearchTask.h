#pragma once

#include <QString>

namespace ferrovane {

// One row of the task list. A non-empty location makes it a free-text task; an empty one a
// task expanded from the location database.
struct SearchTask {
    QString category;
    QString location;
    QString state;
    QString city;
    QString zip;

    bool isFreeText() const { return !location.isEmpty(); }
    // The text the geocoder is asked for: the free text, else "city, zip".
    QString placeText() const {
        return isFreeText() ? location : city + QStringLiteral(", ") + zip;
    }
    friend bool operator==(const SearchTask&, const SearchTask&) = default;
};

// Category, Location, State, City and Zip joined by "-", with a-z upper-cased. Fields are not
// escaped, so two different pairs can share a key.
QString TaskKey(const SearchTask& task);
// TaskKey as KeySet folds it (toCaseFolded), built in one pass.
QString FoldedTaskKey(const SearchTask& task);
// The length of TaskKey(task).
qsizetype TaskKeyLength(const SearchTask& task);
// Writes TaskKey with A-Z lowered, TaskKeyLength(task) characters, to out. True when every
// character is ASCII, which makes it the folded key as well.
bool WriteLoweredTaskKey(const SearchTask& task, char16_t* out);

// A location line with both "[" and "]" names places of the location database.
bool IsDatabaseEntry(const QString& entry);

// The free-text rule: with both parentheses present they are removed and the zip is the text
// before the first ","; otherwise the entry is taken whole with an empty zip.
SearchTask FreeTextTask(const QString& category, const QString& entry);

} // namespace ferrovane
