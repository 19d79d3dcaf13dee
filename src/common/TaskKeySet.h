#pragma once

#include "common/TaskListModel.h"

#include <QStringView>

#include <vector>

namespace ferrovane {

// The keys of the pending tasks: TaskKey, compared without regard to letter case as KeySet
// compares. Preparation adds a key per task, hundreds of thousands at a time, so no key text
// is built or kept: a key is a hash of the folded key and the slot of the task list row that
// brought it, and an equal hash counts as the same key only once the folded keys of the task
// and of that row compare equal. Tasks whose hashes collide therefore still count as
// different.
//
// A key must leave the set no later than its row leaves the list; TaskQueue sees to that.
class TaskKeySet final {
public:
    // Hashes a folded key; tests pass a poor one to make keys collide.
    using KeyHash = quint64 (*)(QStringView foldedKey);
    static quint64 defaultHash(QStringView foldedKey);

    explicit TaskKeySet(const TaskListModel& rows, KeyHash hash = &defaultHash)
        : m_rows(rows)
        , m_hash(hash) {}

    bool contains(const SearchTask& task) const;
    // Adds the task's key, held by the row in the given slot, unless an equal key is there;
    // true when it was added.
    bool insert(const SearchTask& task, TaskListModel::Slot slot);
    // Removes the equal key when present; true when one was removed.
    bool remove(const SearchTask& task);
    void clear();
    qsizetype size() const { return m_size; }
    // Makes room for n keys in all.
    void reserve(qsizetype n);

private:
    // Open addressing with linear probing over a power-of-two table at most half full. An
    // entry keeps 32 bits of the hash, enough to place it and to pass over nearly every other
    // key without looking at its row; eight bytes an entry keep the table small.
    struct Entry {
        quint32 hash;
        quint32 slot; // 1 + the row's slot; 0 for an empty entry
    };
    static quint32 entryHash(quint64 hash) { return quint32(hash ^ (hash >> 32)); }
    // The entry that holds the key, or the empty entry where probing for it ended.
    size_t find(QStringView key, quint32 hash) const;
    void grow(size_t entries);

    const TaskListModel& m_rows;
    KeyHash m_hash;
    std::vector<Entry> m_entries;
    qsizetype m_size = 0;
};

} // namespace ferrovane
