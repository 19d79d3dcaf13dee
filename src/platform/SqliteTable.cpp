/*
 * Stores a query's rows as one flat vector of texts, with a cursor row that next advances.
 * fieldAsString indexes the vector as row * columnCount + column.
 */
#include "platform/SqliteTable.h"

namespace ferrovane {

SqliteTable::SqliteTable(QStringList columns, std::vector<QString> values)
    : m_columns(std::move(columns))
    , m_values(std::move(values)) {
    // Integer division drops a trailing partial row, e.g. 7 values over 3 columns give 2 rows. No
    // columns means no rows.
    m_rowCount = m_columns.isEmpty() ? 0 : int(m_values.size() / size_t(m_columns.size()));
}

int SqliteTable::fieldIndex(const QString& name) const {
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QString SqliteTable::fieldAsString(int column) const {
    if (eof() || column < 0 || column >= columnCount())
        return QString();
    return m_values[size_t(m_row) * size_t(columnCount()) + size_t(column)];
}

} // namespace ferrovane
