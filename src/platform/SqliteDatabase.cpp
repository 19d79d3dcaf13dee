#include "platform/SqliteDatabase.h"

#include <sqlite3.h>

#include <memory>
#include <utility>

namespace ferrovane {

namespace {

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

QString columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (text == nullptr)
        return QString();
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

} // namespace

SqliteDatabase::~SqliteDatabase() {
    close();
}

SqliteDatabase::SqliteDatabase(SqliteDatabase&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
    , m_error(std::move(other.m_error)) {}

SqliteDatabase& SqliteDatabase::operator=(SqliteDatabase&& other) noexcept {
    if (this != &other) {
        close();
        m_db = std::exchange(other.m_db, nullptr);
        m_error = std::move(other.m_error);
    }
    return *this;
}

bool SqliteDatabase::fail(const QString& what) {
    m_error = what;
    if (m_db != nullptr)
        m_error += QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(m_db));
    return false;
}

bool SqliteDatabase::open(const QString& path) {
    close();
    m_error.clear();
    const QByteArray file = path.toUtf8();
    if (sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        fail(QStringLiteral("cannot open \"%1\"").arg(path));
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

std::optional<bool> SqliteDatabase::tableExists(const QString& name) {
    const std::optional<SqliteTable> found = select(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND lower(name) = "
                       "lower(?1)"),
        {name});
    if (!found)
        return std::nullopt;
    return found->rowCount() > 0;
}

std::optional<SqliteTable> SqliteDatabase::select(const QString& sql,
                                                  const QStringList& parameters) {
    if (m_db == nullptr) {
        m_error = QStringLiteral("the database is not open");
        return std::nullopt;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK) {
        fail(QStringLiteral("cannot run the query"));
        return std::nullopt;
    }
    const Statement statement(raw);
    if (statement == nullptr) {
        m_error = QStringLiteral("the query is empty");
        return std::nullopt;
    }
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        const QByteArray value = parameters.at(i).toUtf8();
        if (sqlite3_bind_text(raw, int(i + 1), value.constData(), int(value.size()),
                              SQLITE_TRANSIENT) != SQLITE_OK) {
            fail(QStringLiteral("cannot bind parameter %1").arg(i + 1));
            return std::nullopt;
        }
    }

    const int columnCount = sqlite3_column_count(raw);
    QStringList columns;
    columns.reserve(columnCount);
    for (int c = 0; c < columnCount; ++c)
        columns.append(QString::fromUtf8(sqlite3_column_name(raw, c)));

    std::vector<QString> values;
    for (;;) {
        const int step = sqlite3_step(raw);
        if (step == SQLITE_DONE)
            break;
        if (step != SQLITE_ROW) {
            fail(QStringLiteral("cannot read the query's rows"));
            return std::nullopt;
        }
        for (int c = 0; c < columnCount; ++c)
            values.push_back(columnText(raw, c));
    }
    return SqliteTable(std::move(columns), std::move(values));
}

} // namespace ferrovane
