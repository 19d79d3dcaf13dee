#include "common/TaskKeySet.h"

#include <QHashFunctions>
#include <QVarLengthArray>

#include <cstring>

namespace ferrovane {

namespace {

using FoldBuffer = QVarLengthArray<char16_t, 256>;

// TaskKey folded as KeySet folds it, written into the buffer: keys are nearly always ASCII and
// need no more than lowering.
QStringView foldedKey(const SearchTask& task, FoldBuffer& buffer) {
    buffer.resize(TaskKeyLength(task));
    if (!WriteLoweredTaskKey(task, buffer.data())) {
        const QString folded = FoldedTaskKey(task);
        buffer.resize(folded.size());
        std::memcpy(buffer.data(), folded.constData(), size_t(folded.size()) * sizeof(char16_t));
    }
    return QStringView(buffer.data(), buffer.size());
}

constexpr size_t MinEntries = 16;

} // namespace

quint64 TaskKeySet::defaultHash(QStringView foldedKey) {
    static_assert(sizeof(size_t) == sizeof(quint64), "a 64-bit hash needs a 64-bit size_t");
    return qHash(foldedKey, QHashSeed::globalSeed());
}

size_t TaskKeySet::find(QStringView key, quint32 hash) const {
    const size_t mask = m_entries.size() - 1;
    FoldBuffer buffer;
    for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
        const Entry& entry = m_entries[i];
        if (entry.slot == 0)
            return i;
        if (entry.hash == hash && foldedKey(m_rows.taskInSlot(entry.slot - 1), buffer) == key)
            return i;
    }
}

void TaskKeySet::grow(size_t entries) {
    std::vector<Entry> old(entries, Entry{0, 0});
    old.swap(m_entries);
    const size_t mask = m_entries.size() - 1;
    for (const Entry& entry : old) {
        if (entry.slot == 0)
            continue;
        size_t i = size_t(entry.hash) & mask;
        while (m_entries[i].slot != 0)
            i = (i + 1) & mask;
        m_entries[i] = entry;
    }
}

void TaskKeySet::reserve(qsizetype n) {
    size_t entries = MinEntries;
    while (entries < size_t(n) * 2)
        entries *= 2;
    if (entries > m_entries.size())
        grow(entries);
}

bool TaskKeySet::contains(const SearchTask& task) const {
    if (m_size == 0)
        return false;
    FoldBuffer buffer;
    const QStringView key = foldedKey(task, buffer);
    return m_entries[find(key, entryHash(m_hash(key)))].slot != 0;
}

bool TaskKeySet::insert(const SearchTask& task, TaskListModel::Slot slot) {
    if (size_t(m_size + 1) * 2 > m_entries.size())
        grow(std::max(MinEntries, m_entries.size() * 2));
    FoldBuffer buffer;
    const QStringView key = foldedKey(task, buffer);
    const quint32 hash = entryHash(m_hash(key));
    Entry& entry = m_entries[find(key, hash)];
    if (entry.slot != 0)
        return false;
    entry = Entry{hash, slot + 1};
    ++m_size;
    return true;
}

bool TaskKeySet::remove(const SearchTask& task) {
    if (m_size == 0)
        return false;
    FoldBuffer buffer;
    const QStringView key = foldedKey(task, buffer);
    size_t i = find(key, entryHash(m_hash(key)));
    if (m_entries[i].slot == 0)
        return false;
    --m_size;
    // Later entries of the run move back into the gap when that keeps them reachable, so a
    // probe never stops early at an emptied entry.
    const size_t mask = m_entries.size() - 1;
    for (size_t j = (i + 1) & mask; m_entries[j].slot != 0; j = (j + 1) & mask) {
        const size_t home = size_t(m_entries[j].hash) & mask;
        const bool staysReachable = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (staysReachable)
            continue;
        m_entries[i] = m_entries[j];
        i = j;
    }
    m_entries[i] = Entry{0, 0};
    return true;
}

void TaskKeySet::clear() {
    m_entries.clear();
    m_size = 0;
}

} // namespace ferrovane
