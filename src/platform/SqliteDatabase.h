#pragma once

#include "platform/SqliteStatement.h"
#include "platform/SqliteTable.h"

#include <QString>
#include <QStringList>

#include <optional>

struct sqlite3;

namespace ferrovane {

// A database file opened for reading only: the program reads shipped data and never creates
// or writes a database. Failures come back as values, with the reason in errorText().
class SqliteDatabase final {
public:
    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;
    SqliteDatabase(SqliteDatabase&& other) noexcept;
    SqliteDatabase& operator=(SqliteDatabase&& other) noexcept;

    // Opens an existing file; a missing file is an error, never created. A file that is not
    // a database fails here too, not at the first query.
    bool open(const QString& path);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString errorText() const { return m_error; }

    // Whether a table of that name exists, compared without regard to case; nullopt when the
    // database cannot be read.
    std::optional<bool> tableExists(const QString& name);

    // Runs one statement with the parameters bound as text to ?1, ?2, ... and reads all its
    // rows; nullopt on any error. Nothing of the parameters ever becomes SQL text.
    std::optional<SqliteTable> select(const QString& sql, const QStringList& parameters = {});
    // The same statement, to be read row by row; nullopt when it cannot be prepared or bound.
    // It must not outlive the database.
    std::optional<SqliteStatement> prepare(const QString& sql, const QStringList& parameters = {});

private:
    bool fail(const QString& what);

    sqlite3* m_db = nullptr;
    QString m_error;
};

} // namespace ferrovane
