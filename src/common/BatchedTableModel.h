#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringView>

#include <vector>

class QTimer;

namespace ferrovane {

// A table model whose appended rows reach views in batches, and which keeps its rows sorted
// once it has been sorted.
//
// Work that appends rows one by one while it keeps processing window messages (task
// preparation, a run of the places search) would make every attached view relayout once per
// row. Appended rows are therefore published to views at most every PublishInterval
// milliseconds. The derived model's own accessors always see every stored row; rowCount() and
// index() (what views and selections use) see the published ones. Every other change of the
// derived model publishes first, so views never see a gap.
//
// After the first sort the model stays in sorted mode: appended rows wait at the end until
// they are published, and then, sorted among themselves, each takes its place by a search among
// the sorted rows (after the rows it compares equal to) that starts where the previous one
// stopped, followed by one merge of the whole batch. Accessors
// that address rows by number settle waiting rows first, so they always see sorted order.
class BatchedTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int PublishInterval = 100;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Sorts stably by the column and keeps the list sorted from now on.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Tells the views about every row appended since the last publication.
    void publishPending();

    bool isSorted() const { return m_sorted; }
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

protected:
    explicit BatchedTableModel(QObject* parent);

    // Every row the model holds, published or not.
    virtual int storedRowCount() const = 0;
    // Compares two stored rows by one column: negative, zero or positive.
    virtual int compareStoredRows(int a, int b, int column) const = 0;
    // True when the column compares as CompareTextAscii of sortText(); sorting then compares
    // texts gathered into one array rather than reaching into the stored rows each time.
    virtual bool sortsAsText(int column) const {
        Q_UNUSED(column);
        return false;
    }
    virtual QStringView sortText(int row, int column) const {
        Q_UNUSED(row);
        Q_UNUSED(column);
        return {};
    }
    // Rebuilds the storage from the given stored rows in the given order; rows not listed are
    // dropped.
    virtual void rearrangeStoredRows(const std::vector<int>& rows) = 0;
    // Drops the stored rows first to last.
    virtual void eraseStoredRows(int first, int last) = 0;

    // Rearranges rows into the given order in place when it lists every row once, which spares
    // a copy of the whole storage per sort or batch. Returns false, untouched, otherwise.
    template <typename Rows> static bool permuteInPlace(Rows& rows, const std::vector<int>& order) {
        if (order.size() != size_t(rows.size()))
            return false;
        std::vector<bool> placed(order.size());
        for (size_t start = 0; start < order.size(); ++start) {
            if (placed[start] || order[start] == int(start))
                continue;
            auto held = std::move(rows[start]);
            size_t to = start;
            for (;;) {
                placed[to] = true;
                const size_t from = size_t(order[to]);
                if (from == start) {
                    rows[to] = std::move(held);
                    break;
                }
                rows[to] = std::move(rows[from]);
                to = from;
            }
        }
        return true;
    }

    // After rows were stored at the end: the views hear of them with the next batch.
    void schedulePublish();
    // Removes the given stored rows (any order, duplicates and strays ignored): one removal
    // per contiguous range, or one reset when the rows are scattered into many ranges.
    void removeStoredRows(QList<int> rows);
    // Drops every row with one reset.
    void clearStoredRows();
    // Before an accessor reads a row by number: in sorted mode, waiting rows take their places.
    void settle() const;
    int publishedRowCount() const { return m_published; }

private:
    // Orders stored rows by the sort column and order.
    class RowOrder;
    std::vector<int> mergedOrder(int head) const;
    // Reorders every published row, keeping persistent indexes on their rows.
    void applyOrder(const std::vector<int>& order);

    QTimer* m_publishTimer;
    int m_published = 0;
    bool m_publishing = false;
    bool m_sorted = false;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace ferrovane
