#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace ferrovane {

// The rows of one query, read into memory at once, walked in order from the first row.
// Every value is text: NULL reads as empty text, numbers as the database prints them.
class SqliteTable final {
public:
    SqliteTable() = default;
    // values: row after row, columns.size() values each.
    SqliteTable(QStringList columns, std::vector<QString> values);

    int rowCount() const { return m_rowCount; }
    int columnCount() const { return int(m_columns.size()); }
    const QStringList& columns() const { return m_columns; }

    bool eof() const { return m_row >= m_rowCount; }
    void next() { ++m_row; }

    // The column of that name, compared without regard to case; -1 when there is none.
    int fieldIndex(const QString& name) const;
    // The value of a column of the current row; empty text past the end or out of range.
    QString fieldAsString(int column) const;
    // The value of any row, for a look ahead that leaves the current row where it is.
    const QString& value(int row, int column) const {
        return m_values[size_t(row) * size_t(columnCount()) + size_t(column)];
    }

private:
    QStringList m_columns;
    std::vector<QString> m_values;
    int m_rowCount = 0;
    int m_row = 0;
};

} // namespace ferrovane
