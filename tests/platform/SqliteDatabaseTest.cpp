/*
 * Checks the read-only SQLite wrapper against fixture files written by writeFixtureDatabase.
 * Opening refuses anything but an existing database file and leaves the folder untouched, and
 * tableExists matches names regardless of case. select returns a whole SqliteTable read as text,
 * while prepare returns a SqliteStatement stepped row by row. Parameters bind as values, and
 * failures come back as empty optionals with the reason in errorText. Each test builds its own
 * temporary folder, so no test sees another test's file.
 */
#include "platform/SqliteDatabase.h"
#include "support/FixtureDatabase.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ferrovane;
using namespace ferrovane::test;

namespace {

// The four rows cover a quote in a value, NULL next to empty text, a non-ASCII name and an INTEGER
// column. An empty path comes back when writing fails, which makes the following open fail the
// test.
QString writeCities(const QTemporaryDir& dir) {
    const QString path = dir.filePath("cities.db");
    const bool written =
        writeFixtureDatabase(path, {{"Cities",
                                     {"statecod", "CityDesc", "zipcodes", "population INTEGER"},
                                     {{"TX", "Dallas", "75201", "1300000"},
                                      {"TX", "O'Brien", QString(), QString()},
                                      {"QC", QString::fromUtf8("Montr\u00E9al"), "H2X", "1700000"},
                                      {"TX", "Austin", "", "960000"}}}});
    return written ? path : QString();
}

// Reads from the cursor's current row to the end, so it consumes the table; call it on a fresh
// copy to read the same rows again.
QStringList column(SqliteTable& table, const QString& name) {
    QStringList values;
    const int index = table.fieldIndex(name);
    for (; !table.eof(); table.next())
        values.append(table.fieldAsString(index));
    return values;
}

} // namespace

class SqliteDatabaseTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void openNeverCreatesNorAcceptsWhatIsNotADatabase_data() {
        QTest::addColumn<QByteArray>("content"); // "<none>": no file, "<dir>": a folder
        QTest::addColumn<bool>("opens");
        QTest::newRow("missing file") << QByteArray("<none>") << false;
        QTest::newRow("text file") << QByteArray("statecod,citydesc\nTX,Austin\n") << false;
        QTest::newRow("folder") << QByteArray("<dir>") << false;
        QTest::newRow("empty file is an empty database") << QByteArray() << true;
    }
    void openNeverCreatesNorAcceptsWhatIsNotADatabase() {
        QFETCH(QByteArray, content);
        QFETCH(bool, opens);
        QTemporaryDir dir;
        const QString path = dir.filePath("maindb.db");
        if (content == "<dir>") {
            QVERIFY(QDir(dir.path()).mkdir("maindb.db"));
        } else if (content != "<none>") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        // This listing is taken before opening and compared after closing, showing that open
        // created neither the database nor any companion file.
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden);

        SqliteDatabase db;
        QCOMPARE(db.open(path), opens);
        QCOMPARE(db.isOpen(), opens);
        QCOMPARE(db.errorText().isEmpty(), opens);
        // An opened database answers a definite false, not an empty optional, for an absent table.
        if (opens)
            QCOMPARE(db.tableExists("cities"), std::optional<bool>(false));
        db.close();
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
        // An empty file is accepted without being written to, so its size stays zero.
        if (content.isEmpty())
            QCOMPARE(QFileInfo(path).size(), 0);
    }

    void tableExistsIgnoresCase_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        QTest::newRow("as created") << "Cities" << true;
        QTest::newRow("other case") << "cITIES" << true;
        QTest::newRow("other table") << "towns" << false;
        QTest::newRow("empty name") << "" << false;
        // The name is compared as data, so this text finds nothing instead of matching every
        // table.
        QTest::newRow("name with SQL") << "cities' OR '1'='1" << false;
    }
    void tableExistsIgnoresCase() {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        SqliteDatabase db;
        QVERIFY(db.open(writeCities(dir)));
        QCOMPARE(db.tableExists(name), std::optional<bool>(exists));
    }

    void selectReadsEveryRowAsTextInQueryOrder() {
        QTemporaryDir dir;
        SqliteDatabase db;
        QVERIFY(db.open(writeCities(dir)));
        std::optional<SqliteTable> rows =
            db.select("SELECT * FROM cities ORDER BY citydesc DESC", {});
        QVERIFY2(rows.has_value(), qPrintable(db.errorText()));
        QCOMPARE(rows->rowCount(), 4);
        // Column names come without their declared type, so "population INTEGER" is listed as
        // population.
        QCOMPARE(rows->columns(), (QStringList{"statecod", "CityDesc", "zipcodes", "population"}));
        QCOMPARE(rows->fieldIndex("CITYDESC"), 1);
        QCOMPARE(rows->fieldIndex("country"), -1);
        // The copy keeps its own cursor at the first row while the original is read to its end.
        SqliteTable copy = *rows;
        QCOMPARE(column(*rows, "citydesc"),
                 (QStringList{"O'Brien", QString::fromUtf8("Montr\u00E9al"), "Dallas", "Austin"}));
        QVERIFY(rows->eof());
        // Past the last row, a field reads as empty text.
        QCOMPARE(rows->fieldAsString(0), QString());
        // NULL and empty both read as empty text; numbers as the database prints them.
        QCOMPARE(column(copy, "Population"), (QStringList{"", "1700000", "1300000", "960000"}));
    }

    void statementReadsRowByRow() {
        QTemporaryDir dir;
        SqliteDatabase db;
        QVERIFY(db.open(writeCities(dir)));
        std::optional<SqliteStatement> statement =
            db.prepare("SELECT * FROM cities WHERE statecod = ?1 ORDER BY citydesc DESC", {"TX"});
        QVERIFY2(statement.has_value(), qPrintable(db.errorText()));
        QCOMPARE(statement->columnCount(), 4);
        QCOMPARE(statement->columnName(1), "CityDesc");
        QCOMPARE(statement->columnIndex("CITYDESC"), 1);
        QCOMPARE(statement->columnIndex("country"), -1);
        QStringList values;
        // step gives true for each row; the loop also stops on false at the end, or on an empty
        // optional for a failure.
        while (statement->step() == std::optional<bool>(true)) {
            values.append(statement->columnText(1) + "|" + statement->columnText(2) + "|" +
                          QString::fromUtf8(statement->columnUtf8(3)));
        }
        // NULL and empty both read as empty text; numbers as the database prints them.
        QCOMPARE(values, (QStringList{"O'Brien||", "Dallas|75201|1300000", "Austin||960000"}));
    }

    void statementFailuresComeBackAsValues() {
        QTemporaryDir dir;
        SqliteDatabase db;
        QVERIFY(db.open(writeCities(dir)));
        // A statement that cannot compile leaves no statement, and its reason is kept on the
        // database object.
        QVERIFY(!db.prepare("SELECT * FROM cities ORDER BY country").has_value());
        QVERIFY2(db.errorText().contains("no such column"), qPrintable(db.errorText()));
        std::optional<SqliteStatement> statement = db.prepare("DELETE FROM cities");
        QVERIFY(statement.has_value());
        // DELETE compiles but fails when run because the file is opened read-only; that reason is
        // kept on the statement, not on the database.
        QCOMPARE(statement->step(), std::nullopt);
        QVERIFY2(statement->errorText().contains("readonly"), qPrintable(statement->errorText()));
    }

    void parametersAreBoundAsData_data() {
        QTest::addColumn<QString>("city");
        QTest::addColumn<int>("rows");
        QTest::newRow("plain") << "Dallas" << 1;
        QTest::newRow("quote in the value") << "O'Brien" << 1;
        // Bound as one value, the whole string is compared as a city name and matches none.
        QTest::newRow("injection attempt") << "x' OR '1'='1" << 0;
        QTest::newRow("non-ASCII") << QString::fromUtf8("Montr\u00E9al") << 1;
        // Text equality is case-sensitive under SQLite's default collation, so lower-case dallas
        // finds nothing.
        QTest::newRow("text compares by case") << "dallas" << 0;
    }
    void parametersAreBoundAsData() {
        QFETCH(QString, city);
        QFETCH(int, rows);
        QTemporaryDir dir;
        SqliteDatabase db;
        QVERIFY(db.open(writeCities(dir)));
        const std::optional<SqliteTable> found =
            db.select("SELECT * FROM cities WHERE citydesc = ?1", {city});
        QVERIFY2(found.has_value(), qPrintable(db.errorText()));
        QCOMPARE(found->rowCount(), rows);
    }

    void failuresComeBackAsValues_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown column") << "SELECT * FROM cities ORDER BY country"
                                        << "no such column";
        QTest::newRow("delete") << "DELETE FROM cities"
                                << "readonly";
        QTest::newRow("create") << "CREATE TABLE towns (x)"
                                << "readonly";
    }
    void failuresComeBackAsValues() {
        QFETCH(QString, sql);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = writeCities(dir);
        {
            SqliteDatabase db;
            QVERIFY(db.open(path));
            QVERIFY(!db.select(sql).has_value());
            QVERIFY2(db.errorText().contains(reason), qPrintable(db.errorText()));
        }
        SqliteDatabase again;
        QVERIFY(again.open(path));
        // Four rows and no towns table prove that neither the failed DELETE nor the failed CREATE
        // changed the file.
        QCOMPARE(again.select("SELECT * FROM cities")->rowCount(), 4);
        QCOMPARE(again.tableExists("towns"), std::optional<bool>(false));
    }
};

FERROVANE_TEST(SqliteDatabaseTest)
#include "SqliteDatabaseTest.moc"
