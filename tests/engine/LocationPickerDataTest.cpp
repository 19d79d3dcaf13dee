/*
 * Tests LocationPickerData, which supplies the state, city and zip lists of a location picker from
 * the same fixture SQLite database. The static zipCodesOfRow is checked on its own. The reads for
 * states, cities and zip codes are checked against the database's rows, against absent tables or
 * files, which must give empty results without failing, and against unreadable databases, which
 * must report an error.
 */
#include "engine/LocationPickerData.h"
#include "common/LocationDatabase.h"
#include "support/FixtureDatabase.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace ferrovane;
using namespace ferrovane::test;

namespace {

// The first LocationCountries entry, whose reads these tests expect to come from the usstates and
// uscities tables.
const LocationCountry& us() {
    return LocationCountries()[0];
}

// An empty table list leaves only the DB folder, so reads find no file at path.
struct PickerFixture {
    QTemporaryDir dir;
    QString path = dir.filePath("DB/maindb.db");
    LocationPickerData data{path};

    explicit PickerFixture(const QList<FixtureTable>& tables) {
        QDir(dir.path()).mkdir("DB");
        if (!tables.isEmpty() && !writeFixtureDatabase(path, tables))
            qFatal("cannot write the fixture database");
    }
};

// The two Springfield rows share zip 1101, so the test can show rows are not merged.
const QList<FixtureTable> kTables = {
    {"usstates", {"statecod", "statedesc"}, {{"TX", "Texas"}, {"AL", "Alabama"}}},
    {"uscities",
     {"statecod", "citydesc", "zipcodes"},
     {{"TX", "Dallas", "75201"},
      {"TX", "Austin", "73344, 73301"},
      {"MA", "Springfield", "1105,1101"},
      {"MA", "Springfield", "1103, 1101"},
      {"TX", "Abilene", "79601"}}},
};

} // namespace

class LocationPickerDataTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Zips are split at ", " and sorted as text without regard to case, and only then left-padded
    // with zeros to five characters. For example, "501, 10001" sorts "10001" before "501", which
    // then becomes "00501".
    void zipListsArePaddedAfterSorting_data() {
        QTest::addColumn<QString>("zipcodes");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("sorted as text before padding")
            << "501, 10001" << QStringList{"10001", "00501"};
        QTest::newRow("two characters get three zeros") << "42" << QStringList{"00042"};
        QTest::newRow("five or more stay")
            << "1234567,K1A 0B1" << QStringList{"1234567", "K1A 0B1"};
        QTest::newRow("letters sorted without regard to case")
            << "b2,A1,a3" << QStringList{"000A1", "000a3", "000b2"};
        QTest::newRow("empty list gives five zeros") << "" << QStringList{"00000"};
        // The trailing comma adds an empty zip; it sorts first and is padded to "00000".
        QTest::newRow("trailing comma gives five zeros")
            << "02108," << QStringList{"00000", "02108"};
    }
    void zipListsArePaddedAfterSorting() {
        QFETCH(QString, zipcodes);
        QFETCH(QStringList, listed);
        QCOMPARE(LocationPickerData::zipCodesOfRow(zipcodes), listed);
    }

    // States keep database order and are labelled "Texas (TX)". City names are sorted, and
    // duplicates stay.
    void readsFollowTheDatabase() {
        PickerFixture f(kTables);
        const PickerStatesRead states = f.data.states(us());
        QVERIFY(!states.failed());
        // The database's order, not sorted.
        QCOMPARE(states.states, (QList<PickerState>{{"TX", "Texas"}, {"AL", "Alabama"}}));
        QCOMPARE(states.states.first().label(), QString("Texas (TX)"));

        const PickerNamesRead cities = f.data.cities(us(), "TX");
        QCOMPARE(cities.names, (QStringList{"Abilene", "Austin", "Dallas"}));
        QCOMPARE(f.data.cities(us(), "MA").names, (QStringList{"Springfield", "Springfield"}));

        // Each row sorted by itself, rows in order, nothing merged.
        QCOMPARE(f.data.zipCodes(us(), "MA", "Springfield").names,
                 (QStringList{"01101", "01105", "01101", "01103"}));
        // "73344, 73301" is split at the comma and sorted, giving 73301 before 73344.
        QCOMPARE(f.data.zipCodes(us(), "TX", "Austin").names, (QStringList{"73301", "73344"}));
        // Values travel bound: a quote in them is only text.
        QCOMPARE(f.data.cities(us(), "TX' OR '1'='1").names, QStringList{});
        // Neither string matches a statecod or citydesc, so both reads return no rows rather than
        // every row.
        QCOMPARE(f.data.zipCodes(us(), "TX", "x' OR 1=1 --").names, QStringList{});
    }

    // The Canada tables are absent from this database. A missing table, like a missing file, gives
    // an empty result that is not a failure.
    void missingTablesAndFilesGiveNothingQuietly() {
        PickerFixture f(kTables);
        const LocationCountry& canada = LocationCountries()[2];
        QVERIFY(!f.data.states(canada).failed());
        QCOMPARE(f.data.states(canada).states.size(), 0);
        QCOMPARE(f.data.cities(canada, "ON").names, QStringList{});

        PickerFixture none({});
        QVERIFY(!none.data.states(us()).failed());
        QVERIFY(!QFileInfo::exists(none.path)); // never created
    }

    // A database that cannot be opened, or a table missing a needed column, fails; the error text
    // names the missing column.
    void unreadableDatabasesAreErrors() {
        PickerFixture noFolder({});
        QVERIFY(QDir(noFolder.dir.filePath("DB")).removeRecursively());
        const PickerStatesRead states = noFolder.data.states(us());
        QVERIFY(states.failed());
        QVERIFY(states.states.isEmpty());

        PickerFixture noColumn({{"usstates", {"statecod"}, {{"TX"}}},
                                {"uscities", {"statecod", "zipcodes"}, {{"TX", "1"}}}});
        QVERIFY2(noColumn.data.states(us()).error.contains("statedesc"),
                 qPrintable(noColumn.data.states(us()).error));
        QVERIFY(noColumn.data.cities(us(), "TX").failed());
    }
};

FERROVANE_TEST(LocationPickerDataTest)
#include "LocationPickerDataTest.moc"
