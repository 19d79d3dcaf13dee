/*
 * Stores the result rows as BusinessRecord values in a vector and serves them to views through
 * BatchedTableModel. BatchedTableModel decides when appended rows are published, and it calls back
 * into the stored-row hooks below to sort, reorder and erase rows. Views see only published rows:
 * append waits for the scheduled publish, while appendMany publishes at once.
 */
#include "common/ResultsModel.h"

#include "common/Utilities.h"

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
    // Rows past publishedRowCount() already sit in m_rows but have not been announced to views, so
    // they read as empty.
    if (!index.isValid() || index.row() >= publishedRowCount() || role != Qt::DisplayRole)
        return QVariant();
    return m_rows[size_t(index.row())].values[size_t(index.column())];
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and sections outside the 17 columns take the base class's answer.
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
    // On an empty list the loaded vector is taken over whole, with no per-row move.
    if (m_rows.empty()) {
        m_rows = std::move(records);
    } else {
        m_rows.reserve(m_rows.size() + records.size());
        std::move(records.begin(), records.end(), std::back_inserter(m_rows));
    }
    // The new rows are announced at once rather than scheduled, so a load shows in one step.
    publishPending();
}

void ResultsModel::removeRows(QList<int> rows) {
    removeStoredRows(std::move(rows));
}

void ResultsModel::clear() {
    clearStoredRows();
}

int ResultsModel::compareStoredRows(int a, int b, int column) const {
    return CompareTextAscii(m_rows[size_t(a)].values[size_t(column)],
                            m_rows[size_t(b)].values[size_t(column)]);
}

bool ResultsModel::sortsAsText(int column) const {
    return column >= 0 && column < BusinessRecord::FieldCount;
}

QStringView ResultsModel::sortText(int row, int column) const {
    return m_rows[size_t(row)].values[size_t(column)];
}

// When permuteInPlace does not handle the arrangement, a new vector is built from the listed rows
// in their new order, and a row left out of the list is dropped.
void ResultsModel::rearrangeStoredRows(const std::vector<int>& rows) {
    if (permuteInPlace(m_rows, rows))
        return;
    std::vector<BusinessRecord> arranged;
    arranged.reserve(rows.size());
    for (const int row : rows)
        arranged.push_back(std::move(m_rows[size_t(row)]));
    m_rows = std::move(arranged);
}

void ResultsModel::eraseStoredRows(int first, int last) {
    // last is inclusive: first 2 and last 4 erase three rows.
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
}

} // namespace ferrovane
