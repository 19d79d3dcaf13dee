/*
 * Owns one read-only SQLite connection and turns its failures into false or nullopt, with a
 * message kept in m_error. open checks the file at once. prepare compiles and binds a statement,
 * and select drives that statement to its end, copying every value as text into a SqliteTable;
 * tableExists is one such select against sqlite_master. The handle can move between objects and is
 * closed on destruction or on reopening.
 */
#include "platform/SqliteDatabase.h"

#include <sqlite3.h>

#include <utility>

namespace ferrovane {

SqliteDatabase::~SqliteDatabase() {
    close();
}

// The source is left without a handle, so its destructor closes nothing.
SqliteDatabase::SqliteDatabase(SqliteDatabase&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
    , m_error(std::move(other.m_error)) {}

SqliteDatabase& SqliteDatabase::operator=(SqliteDatabase&& other) noexcept {
    if (this != &other) {
        // The handle held before is closed first so it is not leaked. Self-assignment is skipped,
        // since closing would lose the handle.
        close();
        m_db = std::exchange(other.m_db, nullptr);
        m_error = std::move(other.m_error);
    }
    return *this;
}

// Appends SQLite's message for the connection when there is one, e.g. "cannot run the query: no
// such table: x". It always returns false.
bool SqliteDatabase::fail(const QString& what) {
    m_error = what;
    if (m_db != nullptr)
        m_error += QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(m_db));
    return false;
}

bool SqliteDatabase::open(const QString& path) {
    // Reopening first closes any current connection and clears the old message.
    close();
    m_error.clear();
    const QByteArray file = path.toUtf8();
    // A connection is used by one thread at a time, so SQLite need not lock it on every call.
    if (sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        fail(QStringLiteral("cannot open \"%1\"").arg(path));
        // sqlite3_open_v2 can leave a handle even when it fails, so fail reads its message before
        // close releases it.
        close();
        return false;
    }
    // SQLite reads the file header only when first asked; ask now so a file that is not a
    // database fails to open instead of failing some later query.
    if (sqlite3_exec(m_db, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
        fail(QStringLiteral("cannot read \"%1\"").arg(path));
        close();
        return false;
    }
    return true;
}

void SqliteDatabase::close() {
    if (m_db != nullptr) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

// Compares lower(name) on both sides, so "Items" finds a table created as "ITEMS".
std::optional<bool> SqliteDatabase::tableExists(const QString& name) {
    const std::optional<SqliteTable> found = select(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND lower(name) = "
                       "lower(?1)"),
        {name});
    if (!found)
        return std::nullopt;
    return found->rowCount() > 0;
}

std::optional<SqliteStatement> SqliteDatabase::prepare(const QString& sql,
                                                       const QStringList& parameters) {
    if (m_db == nullptr) {
        m_error = QStringLiteral("the database is not open");
        return std::nullopt;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    // Only the first statement of the text is compiled; with no tail pointer asked for, anything
    // after it is ignored.
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK) {
        fail(QStringLiteral("cannot run the query"));
        return std::nullopt;
    }
    // Text holding only whitespace or comments compiles to no statement without any error.
    if (raw == nullptr) {
        m_error = QStringLiteral("the query is empty");
        return std::nullopt;
    }
    // The statement is wrapped before binding, so a failed bind finalizes it when the wrapper goes
    // out of scope.
    SqliteStatement statement(raw);
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        const QByteArray value = parameters.at(i).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the value, because the QByteArray ends with each
        // pass. Parameter i binds to ?(i+1).
        if (sqlite3_bind_text(raw, int(i + 1), value.constData(), int(value.size()),
                              SQLITE_TRANSIENT) != SQLITE_OK) {
            fail(QStringLiteral("cannot bind parameter %1").arg(i + 1));
            return std::nullopt;
        }
    }
    return statement;
}

std::optional<SqliteTable> SqliteDatabase::select(const QString& sql,
                                                  const QStringList& parameters) {
    std::optional<SqliteStatement> statement = prepare(sql, parameters);
    if (!statement)
        return std::nullopt;
    // Column names are read before stepping, since they depend only on the compiled statement.
    const int columnCount = statement->columnCount();
    QStringList columns;
    columns.reserve(columnCount);
    for (int c = 0; c < columnCount; ++c)
        columns.append(statement->columnName(c));

    std::vector<QString> values;
    for (;;) {
        const std::optional<bool> row = statement->step();
        // A failed step discards the rows already read and reports the statement's message.
        if (!row) {
            m_error = statement->errorText();
            return std::nullopt;
        }
        if (!*row)
            break;
        // Values are stored row after row, so row r, column c sits at r * columnCount + c, the
        // layout SqliteTable expects.
        for (int c = 0; c < columnCount; ++c)
            values.push_back(statement->columnText(c));
    }
    return SqliteTable(std::move(columns), std::move(values));
}

} // namespace ferrovane
