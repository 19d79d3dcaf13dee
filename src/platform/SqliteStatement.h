#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

struct sqlite3_stmt;

namespace ferrovane {

// One query whose rows are read one at a time, for reads too long to hold as a SqliteTable
// of texts. Made by SqliteDatabase::prepare, with its parameters already bound.
class SqliteStatement final {
public:
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;

    // Moves to the next row: true on a row, false past the last one, nullopt on an error
    // (see errorText()).
    std::optional<bool> step();

    int columnCount() const;
    QString columnName(int column) const;
    // The column of that name, compared without regard to case; -1 when there is none.
    int columnIndex(const QString& name) const;

    // A value of the current row as the database holds it in UTF-8, valid until the next
    // step. NULL reads as empty text, numbers as the database prints them.
    QByteArrayView columnUtf8(int column) const;
    QString columnText(int column) const { return QString::fromUtf8(columnUtf8(column)); }

    QString errorText() const;

private:
    friend class SqliteDatabase;
    explicit SqliteStatement(sqlite3_stmt* statement)
        : m_statement(statement) {}

    sqlite3_stmt* m_statement = nullptr;
};

} // namespace ferrovane
