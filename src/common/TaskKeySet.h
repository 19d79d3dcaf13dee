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
    // Open addressing with linear probing over a power-of-two table at most half full. Each
    // place has a one-byte tag (0 when empty, else 7 bits of the hash) and an entry with 32
    // bits of the hash and the row's slot. A probe for a new key, the common case, mostly reads
    // tags, a table small enough to stay in the processor's cache; an entry is read when its
    // tag matches, and a row only when the whole 32 bits do.
    struct Entry {
        quint32 hash = 0;
        TaskListModel::Slot slot = 0;
    };
    static quint32 entryHash(quint64 hash) { return quint32(hash ^ (hash >> 32)); }
    static quint8 tagOf(quint32 hash) { return quint8(0x80 | (hash >> 25)); }
    // The place that holds the key, or the empty place where probing for it ended.
    size_t find(QStringView key, quint32 hash) const;
    void grow(size_t size);

    const TaskListModel& m_rows;
    KeyHash m_hash;
    std::vector<quint8> m_tags;
    std::vector<Entry> m_entries;
    qsizetype m_size = 0;
};

} // namespace ferrovane
