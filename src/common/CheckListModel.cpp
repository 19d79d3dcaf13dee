/*
 * Keeps check-list rows as text plus a checked flag in one vector, and reports each change to
 * views through the matching QAbstractListModel notices. Views can change only the check state,
 * through setData, and that is the one path that emits checkClicked. The other setters change rows
 * from code without it.
 */
#include "common/CheckListModel.h"

namespace ferrovane {

CheckListModel::CheckListModel(QObject* parent)
    : QAbstractListModel(parent) {}

// A flat list: only the invisible root has rows, so a view asking for the children of a row gets
// 0.
int CheckListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant CheckListModel::data(const QModelIndex& index, int role) const {
    // Rows past the end give an empty QVariant instead of reading outside the vector.
    if (!index.isValid() || index.row() >= count())
        return QVariant();
    const Item& item = m_items[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return item.text;
    case Qt::CheckStateRole:
        return item.checked ? Qt::Checked : Qt::Unchecked;
    default:
        return QVariant();
    }
}

bool CheckListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only the check state can be edited; any other role, text included, is refused with false.
    if (!index.isValid() || index.row() >= count() || role != Qt::CheckStateRole)
        return false;
    const int row = index.row();
    // Any value but Qt::Checked unchecks the row. setChecked sends dataChanged only on a real
    // change, but checkClicked is emitted either way.
    setChecked(row, value.toInt() == Qt::Checked);
    Q_EMIT checkClicked(row);
    return true;
}

Qt::ItemFlags CheckListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without Qt::ItemIsEditable, views cannot edit the text.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

QStringList CheckListModel::lines() const {
    QStringList result;
    result.reserve(count());
    for (const Item& item : m_items)
        result.append(item.text);
    return result;
}

void CheckListModel::append(const QString& text, bool checked) {
    const int row = count();
    beginInsertRows(QModelIndex(), row, row);
    m_items.push_back(Item{text, checked});
    endInsertRows();
}

void CheckListModel::appendChecked(const QStringList& texts) {
    // An empty list returns early, because the range first..first-1 is not valid for
    // beginInsertRows.
    if (texts.isEmpty())
        return;
    const int first = count();
    // One notice covers the whole block: with 2 rows and 3 texts it announces rows 2 to 4.
    beginInsertRows(QModelIndex(), first, first + int(texts.size()) - 1);
    m_items.reserve(m_items.size() + size_t(texts.size()));
    for (const QString& text : texts)
        m_items.push_back(Item{text, true});
    endInsertRows();
}

void CheckListModel::setLines(const QStringList& lines) {
    // A reset rather than row notices, since every row may change.
    beginResetModel();
    m_items.clear();
    m_items.reserve(size_t(lines.size()));
    for (const QString& line : lines)
        m_items.push_back(Item{line, false});
    endResetModel();
}

void CheckListModel::setText(int row, const QString& text) {
    if (row < 0 || row >= count())
        return;
    m_items[size_t(row)].text = text;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
}

void CheckListModel::setChecked(int row, bool checked) {
    // Out-of-range rows and unchanged states are ignored, so a no-op sends no dataChanged.
    if (row < 0 || row >= count() || m_items[size_t(row)].checked == checked)
        return;
    m_items[size_t(row)].checked = checked;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at, {Qt::CheckStateRole});
}

void CheckListModel::setAllChecked(bool checked) {
    // Returns on empty, since index(count() - 1) would be index(-1).
    if (m_items.empty())
        return;
    for (Item& item : m_items)
        item.checked = checked;
    // One dataChanged spans row 0 to the last row, even for rows whose state was already the same.
    Q_EMIT dataChanged(index(0), index(count() - 1), {Qt::CheckStateRole});
}

void CheckListModel::removeAt(int row) {
    if (row < 0 || row >= count())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    // The erase sits between beginRemoveRows and endRemoveRows so views never see the old row
    // count with the new contents.
    m_items.erase(m_items.begin() + row);
    endRemoveRows();
}

void CheckListModel::clear() {
    // Clearing an empty list sends no reset.
    if (m_items.empty())
        return;
    beginResetModel();
    m_items.clear();
    endResetModel();
}

} // namespace ferrovane
