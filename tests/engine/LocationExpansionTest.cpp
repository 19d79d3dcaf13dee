/*
 * Tests how LocationExpansion turns location entries such as "[US States: TX,MA]" or "[US
 * Location: Texas (TX)-Austin-All Zips]" into search tasks, checked against a fixture SQLite
 * database written into a temporary folder. Each test builds an Expansion fixture, calls expand
 * with a category and an entry, and reads back the task list, the status text and the gauge of the
 * RunView. The tests cover task order, how zip lists are split, stop requests made during the row
 * loop, a missing database file, and errors that must leave the wait text showing.
 */
#include "RunFixture.h"

#include "common/AppError.h"
#include "common/RunState.h"
#include "common/RunView.h"
#include "common/SessionLists.h"
#include "engine/LocationExpansion.h"
#include "support/FixtureDatabase.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace ferrovane;
using namespace ferrovane::test;

namespace {

// Rows out of order on purpose: the expansion must take the database's order.
const QList<FixtureTable> kTables = {
    {"uscities",
     {"statecod", "citydesc", "zipcodes"},
     {{"TX", "Dallas", "75201,75201,75202"},
      {"CA", "Fresno", "93650,93701,"},
      {"TX", "Austin", "73301, 73344"},
      {"MA", "Agawam", "1001"},
      {"CA", "Zenia", "95595"},
      {"CA", "Aptos", ""},
      {"DC", "Washington, D.C.", "20001"},
      {"NC", "Winston-Salem", "27101"}}},
    {"usstates", {"statecod", "statedesc"}, {{"TX", "Texas"}, {"CA", "California"}}},
    {"cancities",
     {"STATECOD", "CityDesc", "ZipCodes", "population"},
     {{"QC", QString::fromUtf8("Montr\u00E9al"), "H2X", "1700000"},
      {"ON", "Ottawa", "K1A, K1P", "1000000"}}},
    {"ukcities", {"statecod", "citydesc", "zipcodes"}, {{"KEN", "Canterbury", ""}}},
    {"itcities",
     {"statecod", "citydesc", "zipcodes"},
     {{"RM", "Rome", "00118"}, {"FC", "Cesenatico", "47042"}}},
};

// The tasks every US row gives, in statecod then citydesc order. Fresno's trailing comma adds an
// empty zip, Aptos's empty list gives one empty zip, and Dallas's repeated 75201 comes out once.
const QStringList kAllUs = {
    "CA|Aptos|",       "CA|Fresno|93650",           "CA|Fresno|93701", "CA|Fresno|",
    "CA|Zenia|95595",  "DC|Washington, D.C.|20001", "MA|Agawam|1001",  "NC|Winston-Salem|27101",
    "TX|Austin|73301", "TX|Austin|73344",           "TX|Dallas|75201", "TX|Dallas|75202",
};

// Member order matters because members are built in declaration order. path needs dir, and
// expansion needs path, lists.tasks, state and view, so none of them may move below expansion.
struct Expansion {
    QTemporaryDir dir;
    QString path = dir.filePath("DB/maindb.db");
    SessionLists lists;
    RunState state;
    RunView view;
    LocationExpansion expansion{path, lists.tasks, state, view};

    // An empty table list leaves only the empty DB folder with no file, which the missing-database
    // tests rely on.
    explicit Expansion(const QList<FixtureTable>& tables = kTables) {
        QDir(dir.path()).mkdir("DB");
        if (!tables.isEmpty() && !writeFixtureDatabase(path, tables))
            qFatal("cannot write the fixture database");
    }

    // The tasks as "state|city|zip"; every one must be a database task of the category.
    QStringList tasks() const {
        QStringList list;
        for (int r = 0; r < lists.tasks.count(); ++r) {
            const SearchTask& t = lists.tasks.task(r);
            // A wrong task adds a marker string instead of failing at once, so QCOMPARE prints it
            // next to the place it belongs to.
            if (t.category != "Dentist" || !t.location.isEmpty())
                list.append("not a database task of Dentist");
            list.append(t.state + "|" + t.city + "|" + t.zip);
        }
        // The task list keeps a key per task next to its rows; if the two counts differ, an extra
        // entry makes the comparison fail.
        if (lists.tasks.keyCount() != lists.tasks.count())
            list.append("keys and rows differ");
        return list;
    }

    // Returns the AppError message, or an empty string when expand does not throw; other exception
    // types pass through to the test.
    QString raised(const QString& entry) {
        try {
            expansion.expand("Dentist", entry);
        } catch (const AppError& e) {
            return e.message();
        }
        return QString();
    }
};

} // namespace

// Data-driven Qt tests; each row of a _data slot runs the slot of the same name with a fresh
// fixture.
class LocationExpansionTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void entriesExpandToTasks_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("expected");

        // TX is written before MA, so its rows come first. Within TX, Austin sorts before Dallas.
        QTest::newRow("states: codes in entry order, cities by name")
            << QStringList{"[US States: TX,MA]"}
            << QStringList{"TX|Austin|73301", "TX|Austin|73344", "TX|Dallas|75201",
                           "TX|Dallas|75202", "MA|Agawam|1001"};
        // The empty code matches no statecod, so no tasks are made and no error is raised.
        QTest::newRow("states: empty code after States: ")
            << QStringList{"[US States: ]"} << QStringList{};
        // The second code is " TX" with its leading blank, which matches no row.
        QTest::newRow("states: space after a comma stays in the code")
            << QStringList{"[US States: MA, TX]"} << QStringList{"MA|Agawam|1001"};
        QTest::newRow("states: empty zip list and trailing comma give empty zips")
            << QStringList{"[US States: CA]"}
            << QStringList{"CA|Aptos|", "CA|Fresno|93650", "CA|Fresno|93701", "CA|Fresno|",
                           "CA|Zenia|95595"};
        // "All States" as the state piece expands every uscities row, so "Nowhere" and "00000"
        // have no effect.
        QTest::newRow("all states ignores city and zip")
            << QStringList{"[US Location: All States-Nowhere-00000]"} << kAllUs;
        // Zip 99999 is not in the database, yet all four TX places still come, so the zip piece is
        // not used for "All Cities".
        QTest::newRow("all cities ignores the zip")
            << QStringList{"[US Location: Texas (TX)-All Cities-99999]"}
            << QStringList{"TX|Austin|73301", "TX|Austin|73344", "TX|Dallas|75201",
                           "TX|Dallas|75202"};
        QTest::newRow("all zips: comma and space between zips")
            << QStringList{"[US Location: Texas (TX)-Austin-All Zips]"}
            << QStringList{"TX|Austin|73301", "TX|Austin|73344"};
        QTest::newRow("all zips: a zip listed twice gives one task")
            << QStringList{"[US Location: Texas (TX)-Dallas-All Zips]"}
            << QStringList{"TX|Dallas|75201", "TX|Dallas|75202"};
        QTest::newRow("all zips: comma inside the city name")
            << QStringList{"[US Location: District of Columbia (DC)-Washington, D.C.-All Zips]"}
            << QStringList{"DC|Washington, D.C.|20001"};
        // "MA" has no "(..)" part, so the whole piece is used as the code.
        QTest::newRow("state without parentheses is its own code")
            << QStringList{"[US Location: MA-All Cities-All Zips]"}
            << QStringList{"MA|Agawam|1001"};
        QTest::newRow("dash inside a city name: all zips")
            << QStringList{"[US Location: North Carolina (NC)-Winston-Salem-All Zips]"}
            << QStringList{"NC|Winston-Salem|27101"};
        // 27103 is not in the database, yet the task is still made, so a fully given place needs
        // no row.
        QTest::newRow("dash inside a city name: single task")
            << QStringList{"[US Location: North Carolina (NC)-Winston-Salem-27103]"}
            << QStringList{"NC|Winston-Salem|27103"};
        QTest::newRow("dash inside a state name")
            << QStringList{QString::fromUtf8("[IT Location: Forl\u00EC-Cesena (FC)-All Cities-All "
                                             "Zips]")}
            << QStringList{"FC|Cesenatico|47042"};
        // The code becomes "TXx"; because a single task does no lookup, it is kept even though no
        // such state exists.
        QTest::newRow("text after ) stays in the code of a single task")
            << QStringList{"[US Location: Texas (TX)x-Austin-73301]"}
            << QStringList{"TXx|Austin|73301"};
        // The code becomes "TX " with a blank, which the city query cannot match, so nothing
        // comes.
        QTest::newRow("text after ) stays in the code of a query")
            << QStringList{"[US Location: Texas (TX) -All Cities-All Zips]"} << QStringList{};
        // Both tasks stay because "01001" and "1001" are different texts, and so are different
        // keys.
        QTest::newRow("single zip kept as written, expanded zip as stored")
            << QStringList{"[US Location: Massachusetts (MA)-Agawam-01001]",
                           "[US Location: Massachusetts (MA)-Agawam-All Zips]"}
            << QStringList{"MA|Agawam|01001", "MA|Agawam|1001"};
        // Austin 73344 comes first; [US States: TX] then adds only 73301 and the Dallas zips, and
        // the all-states entry adds only the non-TX rows, each place once.
        QTest::newRow("places of an earlier entry are not added again")
            << QStringList{"[US Location: Texas (TX)-Austin-73344]", "[US States: TX]",
                           "[US Location: All States-All Cities-All Zips]"}
            << QStringList{
                   "TX|Austin|73344",           "TX|Austin|73301", "TX|Dallas|75201",
                   "TX|Dallas|75202",           "CA|Aptos|",       "CA|Fresno|93650",
                   "CA|Fresno|93701",           "CA|Fresno|",      "CA|Zenia|95595",
                   "DC|Washington, D.C.|20001", "MA|Agawam|1001",  "NC|Winston-Salem|27101"};
        QTest::newRow("no country text: the single task still comes")
            << QStringList{"[Location: Texas (TX)-Austin-78701]"} << QStringList{"TX|Austin|78701"};
        // Matching is case-sensitive: an entry with no country text, or with "us" or "all states"
        // in lower case, gives no tasks and no error.
        QTest::newRow("no country text: nothing else comes")
            << QStringList{"[Location: All States-All Cities-All Zips]", "[States: TX]",
                           "[us States: TX]", "[US Location: all states-All Cities-All Zips]"}
            << QStringList{};
        // Each country prefix picks its own cities table. cancities has mixed-case column names
        // and an extra population column and is still read. TX has no row there, so "[CAN States:
        // ON,TX]" gives only Ottawa's two zips.
        QTest::newRow("each country reads its own cities table")
            << QStringList{"[CAN States: ON,TX]", "[UK States: KEN]", "[IT States: RM]",
                           QString::fromUtf8("[CAN Location: Quebec (QC)-Montr\u00E9al-All Zips]")}
            << QStringList{"ON|Ottawa|K1A", "ON|Ottawa|K1P", "KEN|Canterbury|", "RM|Rome|00118",
                           QString::fromUtf8("QC|Montr\u00E9al|H2X")};
    }
    // Every entry of a row goes into one fixture in order, so earlier tasks can keep later entries
    // from adding the same place. After all of them the activity panel must be empty again.
    void entriesExpandToTasks() {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, expected);
        Expansion x;
        for (const QString& entry : entries)
            x.expansion.expand("Dentist", entry);
        QCOMPARE(x.tasks(), expected);
        QCOMPARE(x.view.statusText(RunView::ActivityPanel), QString());
    }

    // Keys include the category: the same place expanded for Baker, Cook and Dentist gives a task
    // for each. Cook's Montréal comes first because its CAN entry was expanded first.
    void anEntryExpandedForSeveralCategoriesGivesEachItsOwnTasks() {
        Expansion x;
        const QString allUs = "[US Location: All States-All Cities-All Zips]";
        const QList<std::pair<QString, QString>> calls = {
            {"Dentist", allUs},           {"Baker", allUs}, {"Florist", "[US States: TX,MA]"},
            {"Cook", "[CAN States: QC]"}, {"Cook", allUs},  {"Baker", "[CAN States: QC]"}};
        for (const auto& [category, entry] : calls)
            x.expansion.expand(category, entry);
        const auto tasksOf = [&](const QString& category) {
            QStringList list;
            for (int r = 0; r < x.lists.tasks.count(); ++r) {
                const SearchTask& t = x.lists.tasks.task(r);
                if (t.category == category)
                    list.append(t.state + "|" + t.city + "|" + t.zip);
            }
            return list;
        };
        const QString montreal = QString::fromUtf8("QC|Montr\u00E9al|H2X");
        QCOMPARE(tasksOf("Dentist"), kAllUs);
        QCOMPARE(tasksOf("Baker"), kAllUs + QStringList{montreal});
        QCOMPARE(tasksOf("Florist"),
                 (QStringList{"TX|Austin|73301", "TX|Austin|73344", "TX|Dallas|75201",
                              "TX|Dallas|75202", "MA|Agawam|1001"}));
        QCOMPARE(tasksOf("Cook"), QStringList{montreal} + kAllUs);

        // Rows whose texts run together alike but split otherwise are read for what they are.
        Expansion y({{"uscities", {"statecod", "citydesc", "zipcodes"}, {{"AB", "C", "1,2"}}},
                     {"cancities", {"statecod", "citydesc", "zipcodes"}, {{"A", "BC", "1,2"}}}});
        // "AB"+"C" and "A"+"BC" both run together as "ABC" with the same zips; all four tasks must
        // survive, so the key keeps the fields apart.
        y.expansion.expand("Dentist", "[US States: AB]");
        y.expansion.expand("Dentist", "[CAN States: A]");
        QCOMPARE(y.tasks(), (QStringList{"AB|C|1", "AB|C|2", "A|BC|1", "A|BC|2"}));
    }

    void rowsOfOneCityExpandOneByOne() {
        Expansion x({{"uscities",
                      {"statecod", "citydesc", "zipcodes"},
                      {{"NV", "Reno", "89502,89503"}, {"NV", "Reno", "89501,89502"}}}});
        // The city query orders the rows by their zip list text as well.
        x.expansion.expand("Dentist", "[US Location: Nevada (NV)-Reno-All Zips]");
        // "89501,89502" sorts before "89502,89503", giving 89501 and 89502; the second row adds
        // only 89503 because its 89502 is already a task.
        QCOMPARE(x.tasks(), (QStringList{"NV|Reno|89501", "NV|Reno|89502", "NV|Reno|89503"}));
    }

    // Only a single blank after a comma is dropped. Empty pieces become empty zips, and repeated
    // empty pieces merge because their keys are equal.
    void zipListsSplitAtEveryComma_data() {
        QTest::addColumn<QString>("zipcodes");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one zip") << "89501" << QStringList{"NV|Reno|89501"};
        QTest::newRow("empty list") << "" << QStringList{"NV|Reno|"};
        // "," splits into two empty pieces, which share one key and so give one task.
        QTest::newRow("lone comma") << "," << QStringList{"NV|Reno|"};
        QTest::newRow("comma and blank") << ", " << QStringList{"NV|Reno|"};
        QTest::newRow("leading comma") << ",89501" << QStringList{"NV|Reno|", "NV|Reno|89501"};
        // The two blanks before 89503 lose only one, which leaves " 89503".
        QTest::newRow("one blank after a comma goes")
            << "89501, 89502,  89503"
            << QStringList{"NV|Reno|89501", "NV|Reno|89502", "NV|Reno| 89503"};
        QTest::newRow("blanks elsewhere stay")
            << " 89501 ,89502 " << QStringList{"NV|Reno| 89501 ", "NV|Reno|89502 "};
        QTest::newRow("non-ASCII")
            << QString::fromUtf8("É1,é2")
            << QStringList{QString::fromUtf8("NV|Reno|É1"), QString::fromUtf8("NV|Reno|é2")};
    }
    void zipListsSplitAtEveryComma() {
        QFETCH(QString, zipcodes);
        QFETCH(QStringList, expected);
        Expansion x(
            {{"uscities", {"statecod", "citydesc", "zipcodes"}, {{"NV", "Reno", zipcodes}}}});
        x.expansion.expand("Dentist", "[US States: NV]");
        QCOMPARE(x.tasks(), expected);
    }

    // The status text and gauge change only when the query returns rows. Each expand call sends
    // the wait text and then an empty text, which gives four signals over the two calls; the first
    // signal argument 0 is the panel.
    void statusTextAndProgressFollowTheRows() {
        Expansion x;
        QSignalSpy texts(&x.view, &RunView::statusTextChanged);
        x.view.setGaugeMax(50);
        x.view.setGaugePosition(7);
        x.expansion.expand("Dentist", "[US States: ZZ]");
        QCOMPARE(x.view.gaugeMax(), 50); // no rows: the bar does not move
        QCOMPARE(x.view.gaugePosition(), 7);
        x.expansion.expand("Dentist", "[US States: CA]");
        // CA has three rows (Aptos, Fresno, Zenia), so the maximum and the final position are both
        // 3.
        QCOMPARE(x.view.gaugeMax(), 3);
        QCOMPARE(x.view.gaugePosition(), 3);
        QCOMPARE(texts.size(), 4);
        QCOMPARE(texts.at(0), (QVariantList{0, LocationExpansion::waitText()}));
        QCOMPARE(texts.at(1), (QVariantList{0, QString()}));
    }

    // TX has two rows. Setting the stop flag when the gauge reaches 2 keeps Dallas's zips out. The
    // CA query still runs and sets the maximum to 3, but its loop stops at position 1 with no CA
    // tasks.
    void stopEndsTheRowLoopButEachCodeStillRunsItsQuery() {
        Expansion x;
        // Stop as the second TX row comes up; CA's query still runs and ends at its first row.
        connect(&x.view, &RunView::gaugeChanged, this, [&](int position, int) {
            if (position == 2)
                x.state.stopRequested = true;
        });
        x.expansion.expand("Dentist", "[US States: TX,CA]");
        QCOMPARE(x.tasks(), (QStringList{"TX|Austin|73301", "TX|Austin|73344"}));
        QCOMPARE(x.view.gaugeMax(), 3);
        QCOMPARE(x.view.gaugePosition(), 1);
        QCOMPARE(x.view.statusText(RunView::ActivityPanel), QString());
    }

    // A zero-delay timer fires only while the expansion processes events for the first row. Austin
    // therefore adds no zips, and the gauge is expected to stand at 2.
    void stopDuringARowEndsItsZipsThenTheRowLoop() {
        Expansion x;
        // Arrives with the messages processed for the first row, before its zips.
        QTimer::singleShot(0, this, [&] { x.state.stopRequested = true; });
        x.expansion.expand("Dentist", "[US States: TX]");
        QCOMPARE(x.tasks(), QStringList{});
        QCOMPARE(x.view.gaugePosition(), 2);
        QCOMPARE(x.view.statusText(RunView::ActivityPanel), QString());
    }

    // With no database file, every query entry returns nothing and raises nothing. The single-task
    // entry still gives its task. The listing includes hidden entries so that no file of any kind
    // may appear in DB.
    void missingDatabaseFileGivesNoTasksAndCreatesNothing() {
        Expansion x(QList<FixtureTable>{});
        const QStringList entries = {
            "[US States: TX,CA]", "[US Location: All States-All Cities-All Zips]",
            "[US Location: Texas (TX)-All Cities-All Zips]",
            "[US Location: Texas (TX)-Austin-All Zips]", "[US Location: Texas (TX)-Austin-73301]"};
        for (const QString& entry : entries)
            QCOMPARE(x.raised(entry), QString());
        QCOMPARE(x.tasks(), QStringList{"TX|Austin|73301"});
        QCOMPARE(x.view.statusText(RunView::ActivityPanel), QString());
        QCOMPARE(QDir(x.dir.filePath("DB"))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{});
    }

    // Each row names what stands at the database path and a text the AppError message must
    // contain.
    void errorsEndTheExpansion_data() {
        QTest::addColumn<QString>("database"); // what stands at the database's path
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cities table without zipcodes") << "no zipcodes"
                                                       << "[US States: TX]"
                                                       << "\"zipcodes\"";
        QTest::newRow("cities table without citydesc")
            << "no citydesc"
            << "[US Location: All States-All Cities-All Zips]"
            << "citydesc";
        QTest::newRow("file that is not a database") << "text"
                                                     << "[US States: TX]"
                                                     << "not a database";
        QTest::newRow("database folder missing") << "no folder"
                                                 << "[US States: TX]"
                                                 << "unable to open";
        QTest::newRow("location entry with two pieces") << "fixture"
                                                        << "[US Location: Texas (TX)-Austin]"
                                                        << "[US Location: Texas (TX)-Austin]";
        QTest::newRow("location entry without Location: ") << "fixture"
                                                           << "[US Location:TX-Austin-73301]"
                                                           << "does not name";
    }
    // Builds the database the row names, makes expand throw, and checks that no task was added and
    // that the wait text is left in the activity panel.
    void errorsEndTheExpansion() {
        QFETCH(QString, database);
        QFETCH(QString, entry);
        QFETCH(QString, reason);
        QList<FixtureTable> tables = kTables;
        if (database == "no zipcodes")
            tables = {{"uscities", {"statecod", "citydesc"}, {{"TX", "Austin"}}}};
        else if (database == "no citydesc")
            tables = {{"uscities", {"statecod", "zipcodes"}, {{"TX", "73301"}}}};
        else if (database != "fixture")
            tables = {};
        Expansion x(tables);
        // Plain text written at the path makes the file exist but not be a database.
        if (database == "text") {
            QFile file(x.path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("statecod,citydesc,zipcodes\nTX,Austin,73301\n");
        } else if (database == "no folder") {
            // Removing the folder makes the file impossible to open; the test then checks that
            // expand does not create the folder again.
            QVERIFY(QDir(x.dir.filePath("DB")).removeRecursively());
        }
        const QString message = x.raised(entry);
        QVERIFY2(message.contains(reason), qPrintable(message));
        QCOMPARE(x.tasks(), QStringList{});
        // The wait text stays in the status bar after the error.
        QCOMPARE(x.view.statusText(RunView::ActivityPanel), LocationExpansion::waitText());
        if (database == "no folder")
            QVERIFY(!QFileInfo::exists(x.dir.filePath("DB")));
    }

    // TaskPreparation calls the expand callback for each checked location of each checked
    // category. The second location has only two pieces, so it throws; Austin's tasks made before
    // it stay, and the CA entry after it is never expanded.
    void errorEndsThePreparationAndKeepsEarlierTasks() {
        Expansion x;
        TaskPreparation preparation(x.lists.categories, x.lists.locations, x.lists.tasks, x.state,
                                    [&](const QString& category, const QString& entry) {
                                        x.expansion.expand(category, entry);
                                    });
        x.lists.categories.append("Dentist", true);
        for (const char* entry : {"[US Location: Texas (TX)-Austin-All Zips]",
                                  "[US Location: Texas (TX)-Dallas]", "[US States: CA]"})
            x.lists.locations.append(entry, true);
        // The exception must reach prepareTasks' caller rather than being caught inside the
        // preparation.
        QVERIFY_THROWS_EXCEPTION(AppError, preparation.prepareTasks());
        QCOMPARE(x.tasks(), (QStringList{"TX|Austin|73301", "TX|Austin|73344"}));
    }
};

FERROVANE_TEST(LocationExpansionTest)
#include "LocationExpansionTest.moc"
