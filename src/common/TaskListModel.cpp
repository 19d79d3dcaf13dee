#include "common/TaskListModel.h"

#include "common/Utilities.h"

#include <QHash>

#include <algorithm>

namespace ferrovane {

TaskListModel::TaskListModel(QObject* parent)
    : BatchedTableModel(parent) {}

const QStringList& TaskListModel::captions() {
    static const QStringList list = {
        QStringLiteral("Task ID"), QStringLiteral("Category"), QStringLiteral("Location"),
        QStringLiteral("State"),   QStringLiteral("City"),     QStringLiteral("Zip Code"),
    };
    return list;
}

int TaskListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

namespace {

const QString& field(const SearchTask& task, int column) {
    static const QString none;
    switch (column) {
    case TaskListModel::CategoryColumn:
        return task.category;
    case TaskListModel::LocationColumn:
        return task.location;
    case TaskListModel::StateColumn:
        return task.state;
    case TaskListModel::CityColumn:
        return task.city;
    case TaskListModel::ZipColumn:
        return task.zip;
    default:
        return none;
    }
}

} // namespace

QString TaskListModel::text(int row, int column) const {
    const Row& r = m_rows[size_t(row)];
    if (column == TaskIdColumn)
        return QString::number(r.taskId);
    return field(r.task, column);
}

QVariant TaskListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= publishedRowCount() || role != Qt::DisplayRole)
        return QVariant();
    return text(index.row(), index.column());
}

QVariant TaskListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return captions().at(section);
}

int TaskListModel::rowOf(RowId id) const {
    // The held row is nearly always at the front, so a scan from there is cheap.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id == id)
            return int(i);
    }
    return -1;
}

TaskListModel::RowId TaskListModel::append(const SearchTask& task) {
    const RowId id = m_nextId++;
    m_rows.push_back(Row{id, count() + 1, task});
    schedulePublish();
    return id;
}

void TaskListModel::appendMany(const std::vector<SearchTask>& tasks) {
    if (tasks.empty())
        return;
    int taskId = count();
    for (const SearchTask& task : tasks)
        m_rows.push_back(Row{m_nextId++, ++taskId, task});
    publishPending();
}

void TaskListModel::removeAt(int row) {
    if (row < 0 || row >= count())
        return;
    publishPending();
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    syncPublished();
    endRemoveRows();
}

void TaskListModel::clear() {
    cancelPublish();
    if (m_rows.empty() && publishedRowCount() == 0)
        return;
    beginResetModel();
    m_rows.clear();
    syncPublished();
    endResetModel();
}

void TaskListModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= ColumnCount)
        return;
    publishPending();
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<RowId> heldIds;
    heldIds.reserve(size_t(before.size()));
    for (const QModelIndex& index : before)
        heldIds.push_back(m_rows[size_t(index.row())].id);

    // Task IDs sort as text ("10" before "9"), like every other column.
    const bool descending = order == Qt::DescendingOrder;
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row& a, const Row& b) {
        const int c = column == TaskIdColumn
                          ? CompareTextAscii(QString::number(a.taskId), QString::number(b.taskId))
                          : CompareTextAscii(field(a.task, column), field(b.task, column));
        return descending ? c > 0 : c < 0;
    });

    QHash<RowId, int> newRow;
    newRow.reserve(qsizetype(m_rows.size()));
    for (size_t i = 0; i < m_rows.size(); ++i)
        newRow.insert(m_rows[i].id, int(i));
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after.append(index(newRow.value(heldIds[size_t(i)]), before[i].column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace ferrovane
