#include "common/TaskListModel.h"

#include "common/Utilities.h"

#include <charconv>
#include <string_view>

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
    settle();
    return storedText(row, column);
}

QString TaskListModel::storedText(int row, int column) const {
    const Row& r = m_rows[size_t(row)];
    if (column == TaskIdColumn)
        return QString::number(r.taskId);
    return field(r.task, column);
}

QVariant TaskListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= publishedRowCount() || role != Qt::DisplayRole)
        return QVariant();
    return storedText(index.row(), index.column());
}

QVariant TaskListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return captions().at(section);
}

int TaskListModel::rowOf(RowId id) const {
    settle();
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
    removeStoredRows({row});
}

void TaskListModel::removeRows(QList<int> rows) {
    removeStoredRows(std::move(rows));
}

void TaskListModel::clear() {
    clearStoredRows();
}

namespace {

// Task IDs compare as their decimal texts ("10" before "9"), without building strings.
int compareAsText(int a, int b) {
    char textA[16];
    char textB[16];
    const char* endA = std::to_chars(textA, textA + sizeof textA, a).ptr;
    const char* endB = std::to_chars(textB, textB + sizeof textB, b).ptr;
    const int c = std::string_view(textA, size_t(endA - textA))
                      .compare(std::string_view(textB, size_t(endB - textB)));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

int TaskListModel::compareStoredRows(int a, int b, int column) const {
    const Row& ra = m_rows[size_t(a)];
    const Row& rb = m_rows[size_t(b)];
    if (column == TaskIdColumn)
        return compareAsText(ra.taskId, rb.taskId);
    return CompareTextAscii(field(ra.task, column), field(rb.task, column));
}

bool TaskListModel::sortsAsText(int column) const {
    return column != TaskIdColumn; // compared as numbers in their decimal text
}

QStringView TaskListModel::sortText(int row, int column) const {
    return field(m_rows[size_t(row)].task, column);
}

void TaskListModel::rearrangeStoredRows(const std::vector<int>& rows) {
    if (permuteInPlace(m_rows, rows))
        return;
    std::deque<Row> arranged;
    for (const int row : rows)
        arranged.push_back(std::move(m_rows[size_t(row)]));
    m_rows = std::move(arranged);
}

void TaskListModel::eraseStoredRows(int first, int last) {
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
}

} // namespace ferrovane
