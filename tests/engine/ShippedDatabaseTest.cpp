/*
 * Checks the location database placed beside the test programs: each listed country's cities and
 * states tables must exist, hold rows and carry the named columns. It also checks that expanding
 * the entry for all US states, cities and zips gives exactly one task per distinct zip read
 * straight from the uscities table.
 */
#include "common/LocationDatabase.h"
#include "common/MainLists.h"
#include "common/RunState.h"
#include "common/RunView.h"
#include "engine/LocationExpansion.h"
#include "platform/SqliteDatabase.h"
#include "support/TestMain.h"

#include <QSet>
#include <QTest>

using namespace ferrovane;

// The database the build places beside the programs (the test programs live there too).
class ShippedDatabaseTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void holdsTheEightTablesWithTheirColumns() {
        SqliteDatabase db;
        QVERIFY2(db.open(LocationDatabasePath()), qPrintable(db.errorText()));
        // Each country from LocationCountries gives two tables to check: its cities table and its
        // states table.
        for (const LocationCountry& country : LocationCountries()) {
            const std::pair<QString, QStringList> tables[] = {
                {country.citiesTable, {"statecod", "citydesc", "zipcodes"}},
                {country.statesTable, {"statecod", "statedesc"}},
            };
            for (const auto& [table, columns] : tables) {
                // tableExists gives an optional, so comparing with optional true fails both when
                // the table is absent and when the query itself failed (nullopt).
                QCOMPARE(db.tableExists(table), std::optional<bool>(true));
                // SELECT * lets fieldIndex find each expected column by name; a column not present
                // gives a negative index and fails the check.
                const std::optional<SqliteTable> rows =
                    db.select(QStringLiteral("SELECT * FROM %1").arg(table));
                QVERIFY2(rows.has_value(), qPrintable(db.errorText()));
                QVERIFY2(rows->rowCount() > 0, qPrintable(table));
                for (const QString& column : columns)
                    QVERIFY2(rows->fieldIndex(column) >= 0, qPrintable(table + "." + column));
            }
        }
    }

    void allUsLocationsGiveOneTaskPerZip() {
        QSet<QString> zips;
        {
            SqliteDatabase db;
            QVERIFY(db.open(LocationDatabasePath()));
            std::optional<SqliteTable> rows = db.select("SELECT zipcodes FROM uscities");
            QVERIFY(rows.has_value());
            for (; !rows->eof(); rows->next()) {
                // A city row lists its zips separated by commas; uniting into a set counts a zip
                // shared by several cities only once.
                const QStringList list = rows->fieldAsString(0).split(',');
                zips.unite(QSet<QString>(list.begin(), list.end()));
            }
        }
        // More than 40000 distinct zips shows the full table was read, not an empty or short one.
        QVERIFY(zips.size() > 40000);

        MainLists lists;
        RunState state;
        RunView view;
        LocationExpansion expansion(LocationDatabasePath(), lists, state, view);
        expansion.expand("Dentist", "[US Location: All States-All Cities-All Zips]");
        QCOMPARE(lists.tasks.count(), int(zips.size()));
        QCOMPARE(lists.TaskDupList.size(), zips.size());
        QSet<QString> expanded;
        for (int r = 0; r < lists.tasks.count(); ++r)
            expanded.insert(lists.tasks.task(r).zip);
        QCOMPARE(expanded, zips);
        // The first task's state is AK, in line with tasks ordered by state code and then by city.
        QCOMPARE(lists.tasks.task(0).state, QString("AK")); // by state code, then city
    }
};

FERROVANE_TEST(ShippedDatabaseTest)
#include "ShippedDatabaseTest.moc"
