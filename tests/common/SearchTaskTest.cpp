/*
 * Checks how a SearchTask is built from free text and how tasks become keys. FreeTextTask derives
 * the location and zip from an entry. TaskKey joins the five fields, upper-cased, with dashes.
 * FoldedTaskKey must equal that key after Unicode case folding, and KeySet must compare keys
 * regardless of case. IsDatabaseEntry only looks for both brackets.
 */
#include "common/SearchTask.h"
#include "common/KeySet.h"
#include "support/TestMain.h"

#include <QTest>

using namespace ferrovane;

class SearchTaskTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows require this: a zip is found only when the text holds both "(" and ")". The
    // parentheses are removed from the location, and the zip is the location's text before its
    // first comma, or all of it when there is no comma. So "(90210),United States" gives zip
    // "90210", while "(,x)" gives an empty zip.
    void freeTextRule_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("zip");
        QTest::newRow("upload form") << "(90210),United States"
                                     << "90210,United States"
                                     << "90210";
        QTest::newRow("parenthesised word") << "Springfield (Illinois)"
                                            << "Springfield Illinois"
                                            << "Springfield Illinois";
        QTest::newRow("plain text") << "Boston, MA"
                                    << "Boston, MA"
                                    << "";
        QTest::newRow("one parenthesis only") << "Boston (MA"
                                              << "Boston (MA"
                                              << "";
        QTest::newRow("comma first") << "(,x)"
                                     << ",x"
                                     << "";
    }
    void freeTextRule() {
        QFETCH(QString, entry);
        QFETCH(QString, location);
        QFETCH(QString, zip);
        const SearchTask task = FreeTextTask("Plumbers", entry);
        // Free text leaves the state and city empty, and isFreeText must then report true.
        QCOMPARE(task, (SearchTask{"Plumbers", location, "", "", zip}));
        QVERIFY(task.isFreeText());
    }

    // The key lists the fields in the order category, location, state, city, zip, each
    // upper-cased. Empty fields keep their dash, so four dashes are always present. For example,
    // Dentist, "", CA, Beverly Hills, 90210 gives "DENTIST--CA-BEVERLY HILLS-90210".
    void taskKey_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("key");
        QTest::newRow("upload entry") << "Dentist"
                                      << "90210,United States"
                                      << ""
                                      << ""
                                      << "90210"
                                      << "DENTIST-90210,UNITED STATES---90210";
        QTest::newRow("database task") << "Dentist"
                                       << ""
                                       << "CA"
                                       << "Beverly Hills"
                                       << "90210"
                                       << "DENTIST--CA-BEVERLY HILLS-90210";
        // Only ASCII letters are upper-cased, so the accented letters keep their lower case in the
        // key.
        QTest::newRow("accents untouched") << QString::fromUtf8("caf\u00E9") << "z\u00FCrich"
                                           << ""
                                           << ""
                                           << "" << QString::fromUtf8("CAF\u00E9-Z\u00FCRICH---");
    }
    void taskKey() {
        QFETCH(QString, category);
        QFETCH(QString, location);
        QFETCH(QString, state);
        QFETCH(QString, city);
        QFETCH(QString, zip);
        QFETCH(QString, key);
        QCOMPARE(TaskKey({category, location, state, city, zip}), key);
    }

    // Dashes inside fields are not escaped, so both tasks give the key "A-B-C---" and count as the
    // same task.
    void unescapedFieldsCollide() {
        QCOMPARE(TaskKey({"a-b", "c", "", "", ""}), TaskKey({"a", "b-c", "", "", ""}));
    }

    // FoldedTaskKey must be the same text as QString::toCaseFolded applied to TaskKey. The rows
    // include letters whose folding is not a plain ASCII case change, such as sharp s, final
    // sigma, the Kelvin sign and dotted capital I.
    void foldedTaskKeyIsTheKeyAsKeySetFoldsIt_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("city");
        QTest::newRow("ASCII, mixed case") << "Dentist"
                                           << "Beverly Hills";
        QTest::newRow("no letters") << "123"
                                    << "";
        QTest::newRow("accents") << QString::fromUtf8("Café") << QString::fromUtf8("ZÜRICH");
        QTest::newRow("sharp s and final sigma")
            << QString::fromUtf8("Straße") << QString::fromUtf8("ΟΣς");
        QTest::newRow("Kelvin sign and dotted I")
            << QString::fromUtf8("Kelvin") << QString::fromUtf8("İzmir");
    }
    void foldedTaskKeyIsTheKeyAsKeySetFoldsIt() {
        QFETCH(QString, category);
        QFETCH(QString, city);
        const SearchTask task{category, QString(), "tx", city, "75201"};
        QCOMPARE(FoldedTaskKey(task), TaskKey(task).toCaseFolded());
    }

    void databaseEntryNeedsBothBrackets() {
        QVERIFY(IsDatabaseEntry("[US States: CA]"));
        // Both bracket characters must appear somewhere, in any order; the positions are not
        // checked.
        QVERIFY(IsDatabaseEntry("x ] y ["));
        QVERIFY(!IsDatabaseEntry("[US States: CA"));
        QVERIFY(!IsDatabaseEntry("Boston"));
    }

    // insert returns false for a key already held in another case, and remove returns true when it
    // finds one. Non-ASCII letters also match across case, as the accented pair shows, so the set
    // compares beyond ASCII.
    void keySetIgnoresLetterCase() {
        KeySet keys;
        QVERIFY(keys.insert("DENTIST-BOSTON---"));
        QVERIFY(!keys.insert("dentist-boston---"));
        QVERIFY(keys.insert(QString::fromUtf8("CAF\u00C9")));
        QVERIFY(keys.contains(QString::fromUtf8("caf\u00E9")));
        QVERIFY(keys.remove("Dentist-Boston---"));
        QVERIFY(!keys.contains("DENTIST-BOSTON---"));
        QCOMPARE(keys.size(), 1);
    }
};

FERROVANE_TEST(SearchTaskTest)
#include "SearchTaskTest.moc"
