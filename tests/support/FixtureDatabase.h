#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

namespace ferrovane::test {

// One table of a fixture database. A column is TEXT unless given with its type ("n INTEGER");
// a null QString stores NULL.
struct FixtureTable {
    QString name;
    QStringList columns;
    QList<QStringList> rows;
};

// Writes a new SQLite file holding the tables, rows in the given order and no index. The
// product only reads databases, so writing them is the tests' business. False on any error.
inline bool writeFixtureDatabase(const QString& path, const QList<FixtureTable>& tables) {
    sqlite3* db = nullptr;
    const QByteArray file = path.toUtf8();
    bool ok = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr) == SQLITE_OK;
    for (const FixtureTable& table : tables) {
        if (!ok)
            break;
        QStringList columns, marks;
        for (const QString& column : table.columns) {
            columns.append(column.contains(QLatin1Char(' '))
                               ? column
                               : QStringLiteral("\"%1\" TEXT").arg(column));
            marks.append(QStringLiteral("?"));
        }
        const QByteArray create =
            QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(table.name, columns.join(", ")).toUtf8();
        ok = sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        const QByteArray insert = QStringLiteral("INSERT INTO \"%1\" VALUES (%2)")
                                      .arg(table.name, marks.join(", "))
                                      .toUtf8();
        for (const QStringList& row : table.rows) {
            if (!ok)
                break;
            sqlite3_stmt* statement = nullptr;
            ok = sqlite3_prepare_v2(db, insert.constData(), -1, &statement, nullptr) == SQLITE_OK;
            for (qsizetype i = 0; ok && i < row.size(); ++i) {
                const QByteArray value = row.at(i).toUtf8();
                ok = (row.at(i).isNull()
                          ? sqlite3_bind_null(statement, int(i + 1))
                          : sqlite3_bind_text(statement, int(i + 1), value.constData(),
                                              int(value.size()), SQLITE_TRANSIENT)) == SQLITE_OK;
            }
            ok = ok && sqlite3_step(statement) == SQLITE_DONE;
            sqlite3_finalize(statement);
        }
    }
    sqlite3_close(db);
    return ok;
}

} // namespace ferrovane::test
