#include "common/BatchedTableModel.h"

#include "common/Utilities.h"

#include <QTimer>

#include <algorithm>
#include <functional>
#include <numeric>

namespace ferrovane {

namespace {

// Above this many ranges one reset is cheaper than a removal per range.
constexpr qsizetype MaxRemovalRanges = 64;

} // namespace

BatchedTableModel::BatchedTableModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_publishTimer(new QTimer(this)) {
    m_publishTimer->setSingleShot(true);
    m_publishTimer->setInterval(PublishInterval);
    connect(m_publishTimer, &QTimer::timeout, this, &BatchedTableModel::publishPending);
}

int BatchedTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_published;
}

class BatchedTableModel::RowOrder {
public:
    explicit RowOrder(const BatchedTableModel& model)
        : m_model(model)
        , m_descending(model.m_sortOrder == Qt::DescendingOrder) {
        // One pass over the rows is cheap next to the n log n comparisons that follow, each of
        // which would otherwise reach into two stored rows.
        if (model.sortsAsText(model.m_sortColumn)) {
            const int total = model.storedRowCount();
            m_texts.reserve(size_t(total));
            for (int row = 0; row < total; ++row)
                m_texts.push_back(model.sortText(row, model.m_sortColumn));
        }
    }

    // Sorting algorithms copy their comparator freely; they get a reference to this one.
    RowOrder(const RowOrder&) = delete;
    RowOrder& operator=(const RowOrder&) = delete;

    bool operator()(int a, int b) const {
        const int c = m_texts.empty() ? m_model.compareStoredRows(a, b, m_model.m_sortColumn)
                                      : CompareTextAscii(m_texts[size_t(a)], m_texts[size_t(b)]);
        return m_descending ? c > 0 : c < 0;
    }

private:
    const BatchedTableModel& m_model;
    const bool m_descending;
    std::vector<QStringView> m_texts;
};

void BatchedTableModel::publishPending() {
    m_publishTimer->stop();
    const int total = storedRowCount();
    if (m_published == total || m_publishing)
        return;
    m_publishing = true;
    // The new rows first appear where they were stored, at the end; in sorted mode one layout
    // change then moves them to their places, so views and selections see two plain steps.
    beginInsertRows(QModelIndex(), m_published, total - 1);
    const int head = m_published;
    m_published = total;
    endInsertRows();
    if (m_sorted) {
        const std::vector<int> order = mergedOrder(head);
        bool moved = false;
        for (size_t i = size_t(head); i < order.size() && !moved; ++i)
            moved = order[i] != int(i);
        if (moved)
            applyOrder(order);
    }
    m_publishing = false;
}

std::vector<int> BatchedTableModel::mergedOrder(int head) const {
    // Rows before head are sorted; the rest arrived since the last publication.
    const int total = storedRowCount();
    const RowOrder lessThan(*this);
    std::vector<int> arrived(size_t(total - head));
    std::iota(arrived.begin(), arrived.end(), head);
    std::stable_sort(arrived.begin(), arrived.end(), std::cref(lessThan));
    std::vector<int> order;
    order.reserve(size_t(total));
    int next = 0;
    for (const int row : arrived) {
        // The first sorted row that sorts after the newcomer; equal rows stay before it. The
        // newcomers come in order, so the search gallops on from the last place found: a big
        // batch then costs about one comparison per sorted row rather than a full binary
        // search per newcomer.
        int low = next;
        int high = head;
        int step = 1;
        while (low < head) {
            const int probe = low + std::min(step, head - low) - 1;
            if (lessThan(row, probe)) {
                high = probe;
                break;
            }
            low = probe + 1;
            if (step <= head / 2)
                step *= 2;
        }
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (lessThan(row, middle))
                high = middle;
            else
                low = middle + 1;
        }
        while (next < low)
            order.push_back(next++);
        order.push_back(row);
    }
    while (next < head)
        order.push_back(next++);
    return order;
}

void BatchedTableModel::applyOrder(const std::vector<int>& order) {
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    rearrangeStoredRows(order);
    std::vector<int> newRowOf(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        newRowOf[size_t(order[i])] = int(i);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before)
        after.append(index(newRowOf[size_t(old.row())], old.column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void BatchedTableModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnCount())
        return;
    publishPending();
    m_sorted = true;
    m_sortColumn = column;
    m_sortOrder = order;
    std::vector<int> rows(static_cast<size_t>(storedRowCount()));
    std::iota(rows.begin(), rows.end(), 0);
    const RowOrder lessThan(*this);
    std::stable_sort(rows.begin(), rows.end(), std::cref(lessThan));
    applyOrder(rows);
}

void BatchedTableModel::schedulePublish() {
    if (!m_publishTimer->isActive())
        m_publishTimer->start();
}

void BatchedTableModel::settle() const {
    if (m_sorted && !m_publishing && m_published != storedRowCount())
        const_cast<BatchedTableModel*>(this)->publishPending();
}

void BatchedTableModel::removeStoredRows(QList<int> rows) {
    publishPending();
    const int total = storedRowCount();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [&](int r) { return r < 0 || r >= total; }),
               rows.end());
    if (rows.isEmpty())
        return;

    // Contiguous ranges as [first, last] pairs.
    std::vector<std::pair<int, int>> ranges;
    for (int row : std::as_const(rows)) {
        if (!ranges.empty() && ranges.back().second == row - 1)
            ranges.back().second = row;
        else
            ranges.emplace_back(row, row);
    }

    if (qsizetype(ranges.size()) > MaxRemovalRanges) {
        std::vector<int> kept;
        kept.reserve(size_t(total - rows.size()));
        qsizetype next = 0;
        for (int r = 0; r < total; ++r) {
            if (next < rows.size() && rows[next] == r)
                ++next;
            else
                kept.push_back(r);
        }
        beginResetModel();
        rearrangeStoredRows(kept);
        m_published = storedRowCount();
        endResetModel();
        return;
    }
    // From the last range to the first, so earlier row numbers stay valid.
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
        beginRemoveRows(QModelIndex(), it->first, it->second);
        eraseStoredRows(it->first, it->second);
        m_published = storedRowCount();
        endRemoveRows();
    }
}

void BatchedTableModel::clearStoredRows() {
    m_publishTimer->stop();
    if (storedRowCount() == 0 && m_published == 0)
        return;
    beginResetModel();
    rearrangeStoredRows({});
    m_published = 0;
    endResetModel();
}

} // namespace ferrovane
