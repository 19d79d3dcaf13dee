/*
 * Keeps the pending tasks' keys in a hash table that stores only hashes and task list slots,
 * rebuilding a folded key from a row only when the hashes match. Each lookup folds the task's key
 * into a stack buffer and hashes it. It then probes from hash & mask until it reaches an empty
 * place or the equal key.
 */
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
    // ASCII keys, the common case, are finished here; only a non-ASCII key is folded again into a
    // QString and copied over.
    buffer.resize(TaskKeyLength(task));
    if (!WriteLoweredTaskKey(task, buffer.data())) {
        const QString folded = FoldedTaskKey(task);
        buffer.resize(folded.size());
        std::memcpy(buffer.data(), folded.constData(), size_t(folded.size()) * sizeof(char16_t));
    }
    return QStringView(buffer.data(), buffer.size());
}

constexpr size_t MinSize = 16;

} // namespace

quint64 TaskKeySet::defaultHash(QStringView foldedKey) {
    static_assert(sizeof(size_t) == sizeof(quint64), "a 64-bit hash needs a 64-bit size_t");
    return qHash(foldedKey, QHashSeed::globalSeed());
}

size_t TaskKeySet::find(QStringView key, quint32 hash) const {
    const size_t mask = m_tags.size() - 1;
    const quint8 tag = tagOf(hash);
    FoldBuffer buffer;
    // The table is at most half full, so probing always reaches an empty place and the loop ends.
    for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
        const quint8 seen = m_tags[i];
        if (seen == 0)
            return i;
        if (seen == tag && m_entries[i].hash == hash &&
            foldedKey(m_rows.taskInSlot(m_entries[i].slot), buffer) == key)
            return i;
    }
}

void TaskKeySet::grow(size_t size) {
    // Only the stored hashes place the entries in the new table; no row is read and no key is
    // folded again.
    std::vector<quint8> oldTags(size, 0);
    std::vector<Entry> oldEntries(size);
    oldTags.swap(m_tags);
    oldEntries.swap(m_entries);
    const size_t mask = size - 1;
    for (size_t from = 0; from < oldTags.size(); ++from) {
        if (oldTags[from] == 0)
            continue;
        size_t i = size_t(oldEntries[from].hash) & mask;
        while (m_tags[i] != 0)
            i = (i + 1) & mask;
        m_tags[i] = oldTags[from];
        m_entries[i] = oldEntries[from];
    }
}

void TaskKeySet::reserve(qsizetype n) {
    size_t size = MinSize;
    // Example: n = 100 gives 256, the smallest power of two from 16 that holds 200. A size smaller
    // than the current one changes nothing.
    while (size < size_t(n) * 2)
        size *= 2;
    if (size > m_tags.size())
        grow(size);
}

bool TaskKeySet::contains(const SearchTask& task) const {
    // An empty set may have no table yet, so it is answered before find runs.
    if (m_size == 0)
        return false;
    FoldBuffer buffer;
    const QStringView key = foldedKey(task, buffer);
    return m_tags[find(key, entryHash(m_hash(key)))] != 0;
}

bool TaskKeySet::insert(const SearchTask& task, TaskListModel::Slot slot) {
    // Room is made before probing, even when the key turns out to be present. At 16 places and 8
    // keys, a ninth insert needs 18 and grows the table to 32.
    if (size_t(m_size + 1) * 2 > m_tags.size())
        grow(std::max(MinSize, m_tags.size() * 2));
    FoldBuffer buffer;
    const QStringView key = foldedKey(task, buffer);
    const quint32 hash = entryHash(m_hash(key));
    const size_t i = find(key, hash);
    if (m_tags[i] != 0)
        return false;
    m_tags[i] = tagOf(hash);
    m_entries[i] = Entry{hash, slot};
    ++m_size;
    return true;
}

bool TaskKeySet::remove(const SearchTask& task) {
    if (m_size == 0)
        return false;
    FoldBuffer buffer;
    const QStringView key = foldedKey(task, buffer);
    size_t i = find(key, entryHash(m_hash(key)));
    if (m_tags[i] == 0)
        return false;
    --m_size;
    // Later keys of the run move back into the gap when that keeps them reachable, so a probe
    // never stops early at an emptied place.
    const size_t mask = m_tags.size() - 1;
    for (size_t j = (i + 1) & mask; m_tags[j] != 0; j = (j + 1) & mask) {
        const size_t home = size_t(m_entries[j].hash) & mask;
        // An entry at j stays where it is when its home lies cyclically in (i, j]. With mask 15, i
        // 14 and j 1, a home of 15 stays, while a home of 13 moves into 14.
        const bool staysReachable = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (staysReachable)
            continue;
        m_tags[i] = m_tags[j];
        m_entries[i] = m_entries[j];
        i = j;
    }
    m_tags[i] = 0;
    return true;
}

void TaskKeySet::clear() {
    // The tables are freed, so the next insert starts again at 16 places.
    m_tags.clear();
    m_entries.clear();
    m_size = 0;
}

} // namespace ferrovane
