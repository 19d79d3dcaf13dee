#pragma once

#include "common/BatchedTableModel.h"
#include "common/SearchTask.h"

#include <QStringList>

#include <deque>
#include <vector>

namespace ferrovane {

// The task list: the queue of pending tasks. Row order is run order. Each row has a stable id
// so the run loop can keep hold of the row it runs across sorts and deletions.
//
// Preparation appends up to hundreds of thousands of rows one by one, so appended rows reach
// views in batches (BatchedTableModel): count() and the row accessors see every row, rowCount()
// the published ones.
class TaskListModel final : public BatchedTableModel {
    Q_OBJECT

public:
    using RowId = quint64;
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

    static const QStringList& captions();

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    int count() const { return int(m_rows.size()); }
    const SearchTask& task(int row) const { return at(row).task; }
    // The Task ID shown: the row count right after the row was added; never renumbered.
    int taskId(int row) const { return at(row).taskId; }
    RowId rowId(int row) const { return at(row).id; }
    // The row that holds the id now, or -1 when it has been removed.
    int rowOf(RowId id) const;
    // The text of a column as the list shows it.
    QString text(int row, int column) const;

    RowId append(const SearchTask& task);
    // Appends many rows with one notification; IDs count on as if appended one by one.
    void appendMany(const std::vector<SearchTask>& tasks);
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
        RowId id;
        int taskId;
        SearchTask task;
    };
    const Row& at(int row) const {
        settle();
        return m_rows[size_t(row)];
    }
    QString storedText(int row, int column) const;
    std::deque<Row> m_rows;
    RowId m_nextId = 1;
};

} // namespace ferrovane
