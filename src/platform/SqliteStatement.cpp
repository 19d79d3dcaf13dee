/*
 * Wraps one prepared sqlite3_stmt and finalizes it on destruction or on move-assignment. step
 * advances the statement, and the column accessors read its current row.
 */
#include "platform/SqliteStatement.h"

#include <sqlite3.h>

#include <utility>

namespace ferrovane {

SqliteStatement::~SqliteStatement() {
    // Finalizing a null pointer does nothing, which covers a moved-from statement.
    sqlite3_finalize(m_statement);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : m_statement(std::exchange(other.m_statement, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(m_statement);
        m_statement = std::exchange(other.m_statement, nullptr);
    }
    return *this;
}

std::optional<bool> SqliteStatement::step() {
    // Any result other than a row or the end, such as SQLITE_BUSY, counts as an error.
    switch (sqlite3_step(m_statement)) {
    case SQLITE_ROW:
        return true;
    case SQLITE_DONE:
        return false;
    default:
        return std::nullopt;
    }
}

int SqliteStatement::columnCount() const {
    return sqlite3_column_count(m_statement);
}

QString SqliteStatement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(m_statement, column));
}

int SqliteStatement::columnIndex(const QString& name) const {
    const int count = columnCount();
    for (int c = 0; c < count; ++c) {
        // The first match wins when two columns share a name.
        if (columnName(c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

QByteArrayView SqliteStatement::columnUtf8(int column) const {
    // The text first, then its length: that is the order SQLite documents for a valid size.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    // A NULL value comes back as a null pointer and is read here as an empty view.
    if (text == nullptr)
        return {};
    return QByteArrayView(text, sqlite3_column_bytes(m_statement, column));
}

QString SqliteStatement::errorText() const {
    // The message comes from the connection that owns the statement, so it is that connection's
    // latest error.
    return QStringLiteral("cannot read the query's rows: ") +
           QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_statement)));
}

} // namespace ferrovane
