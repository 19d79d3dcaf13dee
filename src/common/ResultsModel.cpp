#include "common/ResultsModel.h"

#include "common/Utilities.h"

#include <algorithm>
#include <numeric>

namespace ferrovane {

ResultsModel::ResultsModel(QObject* parent)
    : BatchedTableModel(parent) {}

const QStringList& ResultsModel::captions() {
    static const QStringList list = {
        QStringLiteral("Category"),     QStringLiteral("Real Category"),
        QStringLiteral("Location"),     QStringLiteral("Business Name"),
        QStringLiteral("Full Address"), QStringLiteral("Address"),
        QStringLiteral("City"),         QStringLiteral("State"),
        QStringLiteral("Zip Code"),     QStringLiteral("Country"),
        QStringLiteral("Phone"),        QStringLiteral("Email"),
        QStringLiteral("Website"),      QStringLiteral("Latitude"),
        QStringLiteral("Longitude"),    QStringLiteral("Map Link"),
        QStringLiteral("Details Link"),
    };
    return list;
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : BusinessRecord::FieldCount;
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= publishedRowCount() || role != Qt::DisplayRole)
        return QVariant();
    return m_rows[size_t(index.row())].values[size_t(index.column())];
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= BusinessRecord::FieldCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return captions().at(section);
}

void ResultsModel::append(BusinessRecord record) {
    m_rows.push_back(std::move(record));
    schedulePublish();
}

void ResultsModel::appendMany(std::vector<BusinessRecord> records) {
    if (records.empty())
        return;
    publishPending();
    const int first = count();
    beginInsertRows(QModelIndex(), first, first + int(records.size()) - 1);
    if (m_rows.empty()) {
        m_rows = std::move(records);
    } else {
        m_rows.reserve(m_rows.size() + records.size());
        std::move(records.begin(), records.end(), std::back_inserter(m_rows));
    }
    syncPublished();
    endInsertRows();
}

void ResultsModel::removeRows(QList<int> rows) {
    publishPending();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(
        std::remove_if(rows.begin(), rows.end(), [&](int r) { return r < 0 || r >= count(); }),
        rows.end());
    // Contiguous blocks from the last to the first, so earlier row numbers stay valid.
    qsizetype i = rows.size();
    while (i > 0) {
        qsizetype j = i - 1;
        while (j > 0 && rows[j - 1] == rows[j] - 1)
            --j;
        const int first = rows[j];
        const int last = rows[i - 1];
        beginRemoveRows(QModelIndex(), first, last);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        syncPublished();
        endRemoveRows();
        i = j;
    }
}

void ResultsModel::clear() {
    cancelPublish();
    if (m_rows.empty() && publishedRowCount() == 0)
        return;
    beginResetModel();
    m_rows.clear();
    syncPublished();
    endResetModel();
}

void ResultsModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= BusinessRecord::FieldCount)
        return;
    publishPending();
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();

    std::vector<int> order_(m_rows.size());
    std::iota(order_.begin(), order_.end(), 0);
    const bool descending = order == Qt::DescendingOrder;
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        const int c = CompareTextAscii(m_rows[size_t(a)].values[size_t(column)],
                                       m_rows[size_t(b)].values[size_t(column)]);
        return descending ? c > 0 : c < 0;
    });
    std::vector<int> newRowOf(m_rows.size());
    std::vector<BusinessRecord> sorted;
    sorted.reserve(m_rows.size());
    for (size_t i = 0; i < order_.size(); ++i) {
        newRowOf[size_t(order_[i])] = int(i);
        sorted.push_back(std::move(m_rows[size_t(order_[i])]));
    }
    m_rows = std::move(sorted);

    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before)
        after.append(index(newRowOf[size_t(old.row())], old.column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace ferrovane
