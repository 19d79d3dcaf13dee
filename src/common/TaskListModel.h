#pragma once

#include "common/BatchedTableModel.h"
#include "common/SearchTask.h"

#include <QList>
#include <QStringList>

#include <vector>

namespace ferrovane {

// The task list: the queue of pending tasks. Row order is run order. Each row has a stable id
// so the run loop can keep hold of the row it runs across sorts and deletions.
//
// Preparation appends up to hundreds of thousands of rows one by one, so appended rows reach
// views in batches (BatchedTableModel): count() and the row accessors see every row, rowCount()
// the published ones.
//
// Each row stays in its slot of the row storage from append to removal; the order of the list
// is a list of slots, so sorts and removals move four bytes a row, and the key set can refer to
// a row's task by its slot.
class TaskListModel final : public BatchedTableModel {
    Q_OBJECT

public:
    using RowId = quint64;
    using Slot = quint32;
    enum Column {
        TaskIdColumn,
        CategoryColumn,
        LocationColumn,
        StateColumn,
        CityColumn,
        ZipColumn
    };
    static constexpr int ColumnCount = 6;

    explicit TaskListModel(QObject* parent = nullptr);
    ~TaskListModel() override;

    static const QStringList& captions();

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    int count() const { return int(m_order.size()); }
    const SearchTask& task(int row) const { return at(row).task; }
    // The Task ID shown: the row count right after the row was added; never renumbered.
    int taskId(int row) const { return at(row).taskId; }
    RowId rowId(int row) const { return at(row).id; }
    // The row that holds the id now, or -1 when it has been removed.
    int rowOf(RowId id) const;
    // The text of a column as the list shows it.
    QString text(int row, int column) const;

    // The task stored in a slot; an empty task for a slot that holds no row.
    const SearchTask& taskInSlot(Slot slot) const;
    // The slot the next appended row will take.
    Slot nextSlot() const;

    RowId append(const SearchTask& task);
    // Appends many rows with one notification; IDs count on as if appended one by one.
    void appendMany(const std::vector<SearchTask>& tasks);
    // Makes room for that many more rows.
    void reserve(qsizetype more);
    void removeAt(int row);
    // Removes the given rows in one pass; the list may be in any order.
    void removeRows(QList<int> rows);
    void clear();

protected:
    int storedRowCount() const override { return count(); }
    int compareStoredRows(int a, int b, int column) const override;
    bool sortsAsText(int column) const override;
    QStringView sortText(int row, int column) const override;
    void rearrangeStoredRows(const std::vector<int>& rows) override;
    void eraseStoredRows(int first, int last) override;

private:
    struct Row {
        RowId id = 0;
        int taskId = 0;
        SearchTask task;
    };
    // Rows come in blocks of eight, about a kilobyte: small enough for the allocator's own free
    // lists, so the memory of one long list serves the next instead of being handed back to
    // the system and faulted in again, page by page.
    static constexpr int BlockShift = 3;
    static constexpr Slot BlockMask = (Slot(1) << BlockShift) - 1;

    Row& rowIn(Slot slot) { return m_blocks[slot >> BlockShift][slot & BlockMask]; }
    const Row& rowIn(Slot slot) const { return m_blocks[slot >> BlockShift][slot & BlockMask]; }
    const Row& stored(int row) const { return rowIn(m_order[row]); }
    const Row& at(int row) const {
        settle();
        return stored(row);
    }
    // Stores a new row, in a slot that a removed row left or in a fresh one.
    Slot store(const SearchTask& task, int taskId);
    void releaseSlot(Slot slot);
    QString storedText(int row, int column) const;

    std::vector<std::vector<Row>> m_blocks; // each made for BlockMask + 1 rows, filled in turn
    Slot m_slotsUsed = 0;                   // slots ever taken since the last clear
    std::vector<Slot> m_freeSlots;          // taken slots whose rows were removed
    // Row number to slot. Rows are taken from the front as they run; QList drops them there
    // without moving the rest.
    QList<Slot> m_order;
    RowId m_nextId = 1;
};

} // namespace ferrovane
