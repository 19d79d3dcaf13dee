/*
 * Holds the task list as rows kept in fixed-capacity blocks addressed by slot, with m_order
 * listing the slots in display order. Removed rows release their slots to a free list that store
 * reuses first, so a slot number can outlive its row, and TaskKeySet reads tasks back by slot.
 * Appends go through store and are published to views by BatchedTableModel. Sorting and erasing
 * arrive as calls to the stored-row hooks, which rearrange m_order and release slots.
 */
#include "common/TaskListModel.h"

#include "common/Utilities.h"

#include <charconv>
#include <string_view>

namespace ferrovane {

TaskListModel::TaskListModel(QObject* parent)
    : BatchedTableModel(parent) {}

TaskListModel::~TaskListModel() = default;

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

// Columns without a task field, such as Task ID, read as an empty string.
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
    // Unlike data(), which answers only for published rows, text() reads any stored row after
    // settle().
    settle();
    return storedText(row, column);
}

QString TaskListModel::storedText(int row, int column) const {
    const Row& r = stored(row);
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
    for (qsizetype i = 0; i < m_order.size(); ++i) {
        if (rowIn(m_order[i]).id == id)
            return int(i);
    }
    return -1;
}

const SearchTask& TaskListModel::taskInSlot(Slot slot) const {
    static const SearchTask none;
    // A slot whose row was removed holds an empty task.
    return slot < m_slotsUsed ? rowIn(slot).task : none;
}

TaskListModel::Slot TaskListModel::nextSlot() const {
    // This is the slot the next store() will take: the most recently freed one, else a fresh one.
    return m_freeSlots.empty() ? m_slotsUsed : m_freeSlots.back();
}

TaskListModel::Slot TaskListModel::store(const SearchTask& task, int taskId) {
    if (!m_freeSlots.empty()) {
        const Slot slot = m_freeSlots.back();
        m_freeSlots.pop_back();
        // A reused slot gets a new RowId, so an id held for the removed row never matches the new
        // one.
        rowIn(slot) = Row{m_nextId++, taskId, task};
        return slot;
    }
    // A fresh row is made in its place: no empty row to clear first and overwrite.
    const Slot slot = m_slotsUsed++;
    // Slots are handed out in order, so the slot's block number equals the block count exactly
    // when a new block is needed. Each block is reserved to full capacity, so pushes never
    // reallocate it and stored rows stay put.
    if ((slot >> BlockShift) == m_blocks.size()) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(size_t(BlockMask) + 1);
    }
    m_blocks.back().push_back(Row{m_nextId++, taskId, task});
    return slot;
}

void TaskListModel::releaseSlot(Slot slot) {
    rowIn(slot) = Row();
    m_freeSlots.push_back(slot);
}

TaskListModel::RowId TaskListModel::append(const SearchTask& task) {
    const RowId id = m_nextId;
    // The Task ID is the row count plus one at the time of storing: with three rows, the new task
    // gets 4.
    m_order.push_back(store(task, count() + 1));
    schedulePublish();
    return id;
}

void TaskListModel::appendMany(const std::vector<SearchTask>& tasks) {
    if (tasks.empty())
        return;
    reserve(qsizetype(tasks.size()));
    // IDs continue from the current count: with 5 rows, three new tasks get 6, 7 and 8.
    int taskId = count();
    for (const SearchTask& task : tasks)
        m_order.push_back(store(task, ++taskId));
    publishPending();
}

void TaskListModel::reserve(qsizetype more) {
    m_order.reserve(m_order.size() + more);
    // Free slots are reused before new ones, so only the remainder may need new blocks.
    const qsizetype slots = qsizetype(m_slotsUsed) + more - qsizetype(m_freeSlots.size());
    m_blocks.reserve(size_t(slots >> BlockShift) + 1);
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
    // Example: 10 gives "10" and 9 gives "9"; '1' sorts before '9', so 10 comes first.
    const int c = std::string_view(textA, size_t(endA - textA))
                      .compare(std::string_view(textB, size_t(endB - textB)));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

int TaskListModel::compareStoredRows(int a, int b, int column) const {
    const Row& ra = stored(a);
    const Row& rb = stored(b);
    if (column == TaskIdColumn)
        return compareAsText(ra.taskId, rb.taskId);
    return CompareTextAscii(field(ra.task, column), field(rb.task, column));
}

bool TaskListModel::sortsAsText(int column) const {
    return column != TaskIdColumn; // compared as numbers in their decimal text
}

QStringView TaskListModel::sortText(int row, int column) const {
    return field(stored(row).task, column);
}

void TaskListModel::rearrangeStoredRows(const std::vector<int>& rows) {
    if (permuteInPlace(m_order, rows))
        return;
    // An empty arrangement drops every block and free slot at once and restarts slot numbering at
    // 0, while RowIds keep counting.
    if (rows.empty()) {
        m_order.clear();
        m_blocks.clear();
        m_freeSlots.clear();
        m_slotsUsed = 0;
        return;
    }
    // Rows left out of the arrangement are dropped: their slots are released for reuse, which
    // empties the task each one holds.
    std::vector<bool> kept(size_t(m_order.size()));
    QList<Slot> arranged;
    arranged.reserve(qsizetype(rows.size()));
    for (const int row : rows) {
        arranged.push_back(m_order[row]);
        kept[size_t(row)] = true;
    }
    for (qsizetype row = 0; row < m_order.size(); ++row) {
        if (!kept[size_t(row)])
            releaseSlot(m_order[row]);
    }
    m_order = std::move(arranged);
}

void TaskListModel::eraseStoredRows(int first, int last) {
    // Erasing every row goes through the empty arrangement instead of releasing each slot.
    if (first == 0 && last + 1 == count()) {
        rearrangeStoredRows({});
        return;
    }
    for (int row = first; row <= last; ++row)
        releaseSlot(m_order[row]);
    // Slots are released before m_order loses the rows; last is inclusive.
    m_order.erase(m_order.begin() + first, m_order.begin() + last + 1);
}

} // namespace ferrovane
