/*
 * Tests the location picker dialog against a fixture database written into a temporary folder,
 * driving its country, state, city and zip boxes, its state-code check list, its custom text field
 * and its buttons the way a user would. The Picker helper owns the folder, the data source, the
 * scripted message boxes and the shown dialog, and it writes the fixture before building the
 * dialog, because the dialog reads the database as soon as it exists. Each test then compares box
 * items and texts, check marks, recorded message boxes, or the dialog's answer after Ok or Cancel.
 * Two tests run only when the shipped database is found at LocationDatabasePath.
 */
#include "app/dialogs/LocationPickerDialog.h"
#include "common/LocationDatabase.h"
#include "engine/LocationPickerData.h"
#include "support/FixtureDatabase.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace ferrovane;
using namespace ferrovane::test;

namespace {

// Each country has a states table of code and name and a cities table whose zipcodes field is a
// comma-separated list; the lists include a space after a comma, a three-digit code, an empty list
// and a non-numeric code, so sorting, trimming and padding can be checked, and no United Kingdom
// tables exist, so a missing states table can be checked too.
const QList<FixtureTable> kTables = {
    {"usstates",
     {"statecod", "statedesc"},
     {{"AL", "Alabama"}, {"TX", "Texas"}, {"MA", "Massachusetts"}, {"NC", "North Carolina"}}},
    {"uscities",
     {"statecod", "citydesc", "zipcodes"},
     {{"TX", "Dallas", "75201"},
      {"TX", "Austin", "73344, 73301"},
      {"MA", "Boston", "501,10001"},
      {"MA", "Agawam", ""},
      {"NC", "Winston-Salem", "27103,27101"}}},
    {"canstates", {"statecod", "statedesc"}, {{"ON", "Ontario"}, {"QC", "Quebec"}}},
    {"cancities", {"statecod", "citydesc", "zipcodes"}, {{"ON", "Ottawa", "K1A"}}},
    {"itstates", {"statecod", "statedesc"}, {{"FC", QString::fromUtf8("Forl\u00EC-Cesena")}}},
    {"itcities", {"statecod", "citydesc", "zipcodes"}, {{"FC", "Cesenatico", "47042"}}},
};

// Returns every item text in box order, including the leading "All ..." entry.
QStringList items(const QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list.append(box->itemText(i));
    return list;
}

// A picker over a fixture database, driven as the user drives it.
struct Picker {
    // Removed with its contents when the Picker is destroyed, since QTemporaryDir removes
    // automatically by default.
    QTemporaryDir dir;
    // Declared after dir so the folder exists when filePath is called.
    QString path = dir.filePath("DB/maindb.db");
    // Built from a path whose file is not written until the constructor body runs.
    LocationPickerData data{path};
    // Records the message boxes the dialog asks for, so tests can count them and read their kind.
    ScriptedMessageBoxes boxes;
    // Declared last, so it is destroyed before the data and boxes it was built with.
    std::unique_ptr<LocationPickerDialog> dialog;

    // A non-empty databasePath points the data source at another file, while the fixture is still
    // written into the temporary folder.
    explicit Picker(const QList<FixtureTable>& tables = kTables, QString databasePath = {}) {
        // The DB subfolder must exist before the fixture file can be written into it.
        QDir(dir.path()).mkdir("DB");
        if (!writeFixtureDatabase(path, tables))
            qFatal("cannot write the fixture database");
        if (!databasePath.isEmpty())
            data = LocationPickerData(databasePath);
        dialog = std::make_unique<LocationPickerDialog>(data, boxes);
        dialog->show();
    }

    // Looks the box up by object name; it gives null if the dialog has no such child.
    QComboBox* box(const char* name) const { return dialog->findChild<QComboBox*>(name); }
    QComboBox* country() const { return box("country"); }
    QComboBox* state() const { return box("state"); }
    QComboBox* city() const { return box("city"); }
    QComboBox* zip() const { return box("zip"); }
    QLineEdit* custom() const { return dialog->findChild<QLineEdit*>("customLocation"); }
    // The model behind the "stateCodes" list: one row per state code, with a check state.
    QAbstractItemModel* codes() const {
        return dialog->findChild<QListView*>("stateCodes")->model();
    }

    // Picks an item from the box's list.
    static void choose(QComboBox* box, const QString& text) {
        // findText needs an exact match, so state names must include the code in parentheses, as
        // in "Texas (TX)".
        const int index = box->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        box->setCurrentIndex(index);
        // setCurrentIndex alone does not emit textActivated, which Qt emits only for user
        // interaction, so it is emitted by hand to trigger the dialog's reaction.
        Q_EMIT box->textActivated(text);
    }
    // Sends one key click per character into the box's line edit, so the box must be editable; the
    // old text is cleared first so only the new text is read.
    static void type(QComboBox* box, const QString& text) {
        box->lineEdit()->clear();
        for (const QChar c : text)
            QTest::keyClick(box->lineEdit(), c.toLatin1());
    }
    // Checks every row whose text equals the code; a code with no row changes nothing.
    void check(const QString& code) {
        for (int i = 0; i < codes()->rowCount(); ++i) {
            const QModelIndex index = codes()->index(i, 0);
            if (index.data().toString() == code)
                codes()->setData(index, Qt::Checked, Qt::CheckStateRole);
        }
    }
    // Gives the checked codes in model row order, not in the order they were checked.
    QStringList checked() const {
        QStringList list;
        for (int i = 0; i < codes()->rowCount(); ++i) {
            const QModelIndex index = codes()->index(i, 0);
            if (index.data(Qt::CheckStateRole).toInt() == Qt::Checked)
                list.append(index.data().toString());
        }
        return list;
    }
    // Clicks every button whose caption matches; if none matches, nothing happens.
    void click(const QString& caption) {
        for (auto* b : dialog->findChildren<QPushButton*>()) {
            if (b->text() == caption)
                QTest::mouseClick(b, Qt::LeftButton);
        }
    }
    // The four boxes' texts.
    QStringList shown() const {
        return {country()->currentText(), state()->currentText(), city()->currentText(),
                zip()->currentText()};
    }
};

} // namespace

// Each private slot is one test, and a slot ending in _data supplies the rows that the slot of the
// same name fetches.
class LocationPickerTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // States follow the fixture's row order, not alphabetical order, and the check list has one
    // row for each of the four states.
    void aNewPickerShowsTheUnitedStates() {
        Picker p;
        QCOMPARE(p.dialog->windowTitle(), QString("Add Location"));
        QCOMPARE(p.shown(), (QStringList{"United States", "All States", "All Cities", "All Zips"}));
        QCOMPARE(items(p.state()), (QStringList{"All States", "Alabama (AL)", "Texas (TX)",
                                                "Massachusetts (MA)", "North Carolina (NC)"}));
        QCOMPARE(p.codes()->rowCount(), 4);
        QCOMPARE(p.checked(), QStringList{});
        QCOMPARE(p.custom()->text(), QString());
        QCOMPARE(p.boxes.shown().size(), 0);
    }

    // Each row names a state to choose, an optional city, and the expected city and zip lists.
    void theBoxesCascade_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("city"); // empty: none chosen
        QTest::addColumn<QStringList>("cities");
        QTest::addColumn<QStringList>("zips");
        // Dallas comes first in the fixture, so Austin before Dallas shows the cities are sorted
        // by name.
        QTest::newRow("cities by name")
            << "Texas (TX)"
            << "" << QStringList{"All Cities", "Austin", "Dallas"} << QStringList{"All Zips"};
        // "73344, 73301" is split at the comma, trimmed and sorted, giving 73301 then 73344.
        QTest::newRow("zips sorted") << "Texas (TX)"
                                     << "Austin" << QStringList{"All Cities", "Austin", "Dallas"}
                                     << QStringList{"All Zips", "73301", "73344"};
        // "501,10001" sorts as text, so "10001" comes before "501", which is then padded with
        // zeros to "00501".
        QTest::newRow("sorted before padding")
            << "Massachusetts (MA)"
            << "Boston" << QStringList{"All Cities", "Agawam", "Boston"}
            << QStringList{"All Zips", "10001", "00501"};
        // An empty zip list still yields one entry, the empty text padded to "00000".
        QTest::newRow("empty zip list") << "Massachusetts (MA)"
                                        << "Agawam" << QStringList{"All Cities", "Agawam", "Boston"}
                                        << QStringList{"All Zips", "00000"};
        QTest::newRow("all states") << "All States"
                                    << "" << QStringList{"All Cities"} << QStringList{"All Zips"};
    }
    void theBoxesCascade() {
        QFETCH(QString, state);
        QFETCH(QString, city);
        QFETCH(QStringList, cities);
        QFETCH(QStringList, zips);
        Picker p;
        // Starting from Texas and Dallas shows that every later state choice, even Texas again,
        // resets the city box to "All Cities".
        Picker::choose(p.state(), "Texas (TX)");
        Picker::choose(p.city(), "Dallas");
        Picker::choose(p.state(), state);
        QCOMPARE(p.city()->currentText(), QString("All Cities"));
        if (!city.isEmpty())
            Picker::choose(p.city(), city);
        QCOMPARE(items(p.city()), cities);
        QCOMPARE(items(p.zip()), zips);
        QCOMPARE(p.zip()->currentText(), QString("All Zips"));
    }

    void typedTextsAreRead() {
        Picker p;
        Picker::type(p.state(), " TX "); // without parentheses: the code, trimmed
        QCOMPARE(items(p.city()), (QStringList{"All Cities", "Austin", "Dallas"}));
        // The trailing space is trimmed, so the city is found.
        Picker::type(p.city(), "Austin ");
        QCOMPARE(items(p.zip()), (QStringList{"All Zips", "73301", "73344"}));

        // Each country change drops the check marks; an unknown country reloads the last.
        p.check("TX");
        Picker::choose(p.country(), "Canada");
        QCOMPARE(p.checked(), QStringList{});
        QCOMPARE(items(p.state()), (QStringList{"All States", "Ontario (ON)", "Quebec (QC)"}));
        p.check("QC");
        // Typing marks the country unknown, so the states reload for Canada, the last country
        // chosen.
        Picker::type(p.country(), "Narnia");
        QCOMPARE(p.checked(), QStringList{});
        QCOMPARE(items(p.state()), (QStringList{"All States", "Ontario (ON)", "Quebec (QC)"}));
        // No states table: the box keeps its first item, without a message.
        Picker::choose(p.country(), "United Kingdom");
        QCOMPARE(items(p.state()), QStringList{"All States"});
        QCOMPARE(p.boxes.shown().size(), 0);
    }

    // Each row is a comma-separated list of steps and the entry Ok should give.
    void okGathersTheChoices_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("entry");
        QTest::newRow("nothing chosen") << ""
                                        << "[US Location: All States-All Cities-All Zips]";
        QTest::newRow("a zip") << "zip"
                               << "[US Location: Texas (TX)-Austin-73344]";
        // Checking TX before AL still gives "AL,TX", the check list's row order.
        QTest::newRow("states in list order") << "TX,AL"
                                              << "[US States: AL,TX]";
        QTest::newRow("states win over a zip") << "zip,TX"
                                               << "[US States: TX]";
        QTest::newRow("select all") << "all"
                                    << "[US States: AL,TX,MA,NC]";
        // Clearing every check mark falls back to the location form built from the boxes.
        QTest::newRow("clear selection") << "all,clear"
                                         << "[US Location: All States-All "
                                            "Cities-All Zips]";
        // The typed text "[Springfield, IL]" comes back without its brackets, ahead of both the
        // check marks and the boxes.
        QTest::newRow("custom text wins") << "zip,TX,custom"
                                          << "Springfield, IL";
    }
    void okGathersTheChoices() {
        QFETCH(QString, steps);
        QFETCH(QString, entry);
        Picker p;
        // Any step that is not a keyword is taken as a state code to check.
        for (const QString& step : steps.split(',', Qt::SkipEmptyParts)) {
            if (step == "zip") {
                Picker::choose(p.state(), "Texas (TX)");
                Picker::choose(p.city(), "Austin");
                Picker::choose(p.zip(), "73344");
            } else if (step == "all") {
                p.click("Select All");
            } else if (step == "clear") {
                p.click("Clear Selection");
            } else if (step == "custom") {
                QTest::keyClicks(p.custom(), "[Springfield, IL]");
            } else {
                p.check(step);
            }
        }
        QCOMPARE(p.dialog->answer(), std::nullopt); // nothing before Ok
        p.click("Ok");
        QCOMPARE(p.dialog->answer(), std::optional(entry));
    }

    void cancelGivesNothing() {
        Picker p;
        p.check("TX");
        // Cancel gives no answer even when a state is checked.
        p.click("Cancel");
        QCOMPARE(p.dialog->answer(), std::nullopt);
    }

    // Each row gives an entry to show, the expected box texts, check marks and custom text, and
    // the answer after Ok.
    void anEntryIsShownAndGivenBack_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("shown"); // country, state, city, zip
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<QString>("answer");
        const QString forli = QString::fromUtf8("Forl\u00EC-Cesena (FC)");
        QTest::newRow("location form")
            << "[US Location: Texas (TX)-Austin-73344]"
            << QStringList{"United States", "Texas (TX)", "Austin", "73344"} << QStringList{} << ""
            << "[US Location: Texas (TX)-Austin-73344]";
        // The dash inside "Winston-Salem" survives the split of the entry into state, city and
        // zip.
        QTest::newRow("city with a dash")
            << "[US Location: North Carolina (NC)-Winston-Salem-27103]"
            << QStringList{"United States", "North Carolina (NC)", "Winston-Salem", "27103"}
            << QStringList{} << ""
            << "[US Location: North Carolina (NC)-Winston-Salem-27103]";
        QTest::newRow("state with a dash")
            << "[IT Location: " + forli + "-Cesenatico-All Zips]"
            << QStringList{"Italy", forli, "Cesenatico", "All Zips"} << QStringList{} << ""
            << "[IT Location: " + forli + "-Cesenatico-All Zips]";
        QTest::newRow("letter case is ignored")
            << "[US Location: texas (tx)-AUSTIN-73344]"
            << QStringList{"United States", "Texas (TX)", "Austin", "73344"} << QStringList{} << ""
            << "[US Location: Texas (TX)-Austin-73344]";
        QTest::newRow("states form")
            << "[CAN States: ON,QC]"
            << QStringList{"Canada", "All States", "All Cities", "All Zips"}
            << QStringList{"ON", "QC"} << ""
            << "[CAN States: ON,QC]";
        // "TXA" checks TX, and the answer lists only the checked code.
        QTest::newRow("codes match inside longer codes")
            << "[US States: TXA]"
            << QStringList{"United States", "All States", "All Cities", "All Zips"}
            << QStringList{"TX"} << ""
            << "[US States: TX]";
        // An entry not in either bracket form goes to the custom field verbatim and comes back
        // unchanged.
        QTest::newRow("uploaded line")
            << "(90210),United States"
            << QStringList{"United States", "All States", "All Cities", "All Zips"} << QStringList{}
            << "(90210),United States"
            << "(90210),United States";
        // A city and zip not found leave those boxes empty, so the answer has empty pieces between
        // the dashes.
        QTest::newRow("unknown city and zip leave empty boxes")
            << "[US Location: Texas (TX)-Nowhere-1]"
            << QStringList{"United States", "Texas (TX)", "", ""} << QStringList{} << ""
            << "[US Location: Texas (TX)--]";
        // With no space after the colon and only two pieces, only the country is shown and the
        // answer has three empty pieces.
        QTest::newRow("too few pieces still show")
            << "[US Location:TX-Austin]" << QStringList{"United States", "", "", ""}
            << QStringList{} << ""
            << "[US Location: --]";
    }
    void anEntryIsShownAndGivenBack() {
        QFETCH(QString, entry);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, checked);
        QFETCH(QString, custom);
        QFETCH(QString, answer);
        Picker p;
        p.dialog->showEntry(entry);
        QCOMPARE(p.shown(), shown);
        QCOMPARE(p.checked(), checked);
        QCOMPARE(p.custom()->text(), custom);
        p.click("Ok");
        QCOMPARE(p.dialog->answer(), std::optional(answer));
    }

    // A failed read must not leave a filling flag set: the cascade keeps working after it.
    void aDatabaseErrorLeavesThePickerUsable() {
        QList<FixtureTable> tables = kTables;
        // Without the statedesc column the states read fails while the dialog is being built,
        // which gives exactly one error box.
        tables[0] = {"usstates", {"statecod"}, {{"TX"}}}; // no statedesc
        Picker p(tables);
        QCOMPARE(p.boxes.shown().size(), 1);
        QCOMPARE(p.boxes.shown().first().kind, MessageBoxes::Kind::Error);
        QCOMPARE(p.shown(), (QStringList{"United States", "All States", "All Cities", "All Zips"}));
        // Canada's states still fill after that failure, so the failed read did not block later
        // fills.
        Picker::choose(p.country(), "Canada");
        QCOMPARE(items(p.state()), (QStringList{"All States", "Ontario (ON)", "Quebec (QC)"}));

        // The database folder goes away between two fills, then comes back.
        const QString moved = p.dir.filePath("DB-away");
        // With the folder renamed, the next read cannot find the database, so the city box keeps
        // only "All Cities".
        QVERIFY(QDir().rename(p.dir.filePath("DB"), moved));
        Picker::choose(p.state(), "Ontario (ON)");
        QCOMPARE(items(p.city()), QStringList{"All Cities"});
        QVERIFY(QDir().rename(moved, p.dir.filePath("DB")));
        // Ontario is chosen again after the folder returns, so the city box is filled anew.
        Picker::choose(p.state(), "Ontario (ON)");
        QCOMPARE(items(p.city()), (QStringList{"All Cities", "Ottawa"}));
        Picker::choose(p.city(), "Ottawa");
        QCOMPARE(items(p.zip()), (QStringList{"All Zips", "00K1A"})); // padded in every country

        // The custom text becomes the answer even after the earlier failures.
        QTest::keyClicks(p.custom(), "Toronto");
        p.click("Ok");
        QCOMPARE(p.dialog->answer(), std::optional<QString>("Toronto"));
    }

    // A state chosen while the city box is still being filled takes the box over whole.
    void aNewerFillWinsOverAnOlderOne() {
        Picker p;
        // A zero-delay timer fires only while events are processed, so the Texas choice lands
        // during the Massachusetts fill; the Texas cities then expected show that the newer fill
        // replaced the older one entirely.
        QTimer::singleShot(0, p.dialog.get(), [&] { Picker::choose(p.state(), "Texas (TX)"); });
        Picker::choose(p.state(), "Massachusetts (MA)");
        QCOMPARE(items(p.city()), (QStringList{"All Cities", "Austin", "Dallas"}));
        QCOMPARE(p.city()->currentText(), QString("All Cities"));
    }

    void theShippedDatabaseRestoresNamesWithDashes_data() {
        QTest::addColumn<QString>("entry");
        QTest::newRow("US city") << "[US Location: North Carolina (NC)-Winston-Salem-27101]";
        QTest::newRow("UK county and city")
            << "[UK Location: Stoke-on-Trent (STE)-Stoke-on-Trent-All Zips]";
        QTest::newRow("Italian province")
            << QString::fromUtf8("[IT Location: Forl\u00EC-Cesena (FC)-All Cities-All Zips]");
    }
    void theShippedDatabaseRestoresNamesWithDashes() {
        QFETCH(QString, entry);
        // Skipped rather than failed when the shipped database file is absent.
        if (!QFileInfo::exists(LocationDatabasePath()))
            QSKIP("DB/maindb.db is not beside the tests");
        // The fixture is still written, but the dialog reads the shipped database.
        Picker p(kTables, LocationDatabasePath());
        QCOMPARE(p.state()->count(), 53); // "All States" and 52 states
        p.dialog->showEntry(entry);
        p.click("Ok");
        QCOMPARE(p.dialog->answer(), std::optional(entry));
        // After Ok, the city box must show either a listed city past index 0 or "All Cities".
        QVERIFY(p.city()->findText(p.city()->currentText()) > 0 ||
                p.city()->currentText() == "All Cities");
    }

    void theShippedDatabaseListsPennsylvania() {
        if (!QFileInfo::exists(LocationDatabasePath()))
            QSKIP("DB/maindb.db is not beside the tests");
        Picker p(kTables, LocationDatabasePath());
        Picker::choose(p.state(), "Pennsylvania (PA)");
        // The extra one is the leading "All Cities" entry.
        QCOMPARE(p.city()->count(), 1 + 1786);
        Picker::choose(p.city(), "Philadelphia");
        QVERIFY(p.zip()->count() > 50);
        // Index 0 is "All Zips"; every other zip is five characters long after padding.
        for (int i = 1; i < p.zip()->count(); ++i)
            QCOMPARE(p.zip()->itemText(i).size(), 5);
        QCOMPARE(p.zip()->itemText(1), QString("19019"));
    }
};

FERROVANE_TEST(LocationPickerTest)
#include "LocationPickerTest.moc"
