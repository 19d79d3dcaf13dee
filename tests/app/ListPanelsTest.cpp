/*
 * Tests the category and location list panels of the main window. For each command it checks the
 * effect on the session's check lists, the dialogs it asks the scripted list dialogs and message
 * boxes for, and the data files it writes. ListsFixture starts every case from empty lists with
 * none of those files, so written() shows exactly what a command saved. Its items and fill convert
 * between a list and a "text*" notation for checked rows. Later cases show the window to check
 * keyboard focus and button enabling around the location picker, and check that list commands wait
 * while task preparation runs.
 */
#include "WindowFixture.h"
#include "app/panels/CategoryListPanel.h"
#include "app/panels/LocationListPanel.h"
#include "data/DataFiles.h"
#include "data/DataFolder.h"
#include "support/TestMain.h"

#include <QFile>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace ferrovane;
using namespace ferrovane::test;

namespace {

// The data file names as QStrings, used both to build paths and to compare with written().
const QString Categories = QString::fromLatin1(datafile::Categories);
const QString Locations = QString::fromLatin1(datafile::Locations);
const QString CheckMarks = QString::fromLatin1(datafile::CheckMarks);
const QString SettingsFile = QString::fromLatin1(datafile::Settings);

// The window over empty lists, with no data file left from an earlier case, so what a command
// writes can be told by which files exist afterwards.
struct ListsFixture : WindowFixture {
    // Emptying both lists and removing the four files here makes every case start from the same
    // state, whatever an earlier case left behind.
    ListsFixture() {
        session.categories().clear();
        session.locations().clear();
        forgetFiles();
    }

    QString path(const QString& name) {
        // The name goes back to Latin-1 bytes because filePath takes a char pointer, just as the
        // datafile constants are.
        return session.dataFiles().filePath(name.toLatin1().constData());
    }
    void forgetFiles() {
        for (const QString& name : {Categories, Locations, CheckMarks, SettingsFile})
            QFile::remove(path(name));
    }
    QStringList written() {
        QStringList names;
        // The order is fixed as Settings, Categories, Locations, CheckMarks, so expected lists
        // must follow it, whatever order the files were written in.
        for (const QString& name : {SettingsFile, Categories, Locations, CheckMarks}) {
            if (QFile::exists(path(name)))
                names.append(name);
        }
        return names;
    }

    CategoryListPanel& categoryPanel() { return window.categoryPanel(); }
    LocationListPanel& locationPanel() { return window.locationPanel(); }

    // Items as "text" or "text*" for a checked one.
    static QStringList items(const CheckListModel& list) {
        QStringList texts;
        for (int row = 0; row < list.count(); ++row)
            texts.append(list.text(row) + (list.isChecked(row) ? "*" : ""));
        return texts;
    }
    // The reverse of items: a trailing "*" is chopped off and marks the item checked. For example,
    // "Cafe*" appends "Cafe" checked, so an item whose text really ends in "*" cannot be written
    // this way.
    static void fill(CheckListModel& list, const QStringList& marked) {
        for (const QString& item : marked) {
            const bool checked = item.endsWith('*');
            list.append(checked ? item.chopped(1) : item, checked);
        }
    }
    static void highlight(QListView* view, int row) {
        // Sets only the current index; the edit tests later check that the same row is still
        // current and selected.
        view->setCurrentIndex(view->model()->index(row, 0));
    }
};

QStringList captions(QWidget& panel) {
    QStringList texts;
    // Reads only the buttons under the child named "buttons", in findChildren order. Captions are
    // compared exactly, so the category panel's "Upload " keeps its trailing blank.
    for (QPushButton* button : panel.findChild<QWidget*>("buttons")->findChildren<QPushButton*>())
        texts.append(button->text());
    return texts;
}

} // namespace

class ListPanelsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theButtonsStandInTwoRowsUnderEachList() {
        ListsFixture f;
        QCOMPARE(captions(f.categoryPanel()), (QStringList{"Add", "Edit", "Delete", "Upload ",
                                                           "Select All", "Clear Selection"}));
        QCOMPARE(captions(f.locationPanel()),
                 (QStringList{"Add", "Edit", "Delete", "Upload", "Select All", "Clear Selection"}));
    }

    // The "*" in "  Bakery *" is the check mark, so the added text keeps both its leading and its
    // trailing blanks. Adding "pizza" beside "Pizza" changes nothing, because the duplicate test
    // ignores case.
    void addCategory_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("new, checked") << QStringList{"Pizza"} << std::optional<QString>("Bakery")
                                      << QStringList{"Pizza", "Bakery*"};
        QTest::newRow("present in another case")
            << QStringList{"Pizza"} << std::optional<QString>("pizza") << QStringList{"Pizza"};
        QTest::newRow("blanks at the ends are kept")
            << QStringList{} << std::optional<QString>("  Bakery ") << QStringList{"  Bakery *"};
        QTest::newRow("cancel") << QStringList{"Pizza"} << std::optional<QString>()
                                << QStringList{"Pizza"};
    }

    void addCategory() {
        QFETCH(QStringList, before);
        QFETCH(std::optional<QString>, answer);
        QFETCH(QStringList, after);
        ListsFixture f;
        ListsFixture::fill(f.session.categories(), before);
        // A single scripted answer; inputs records every request, so the title, label and preset
        // text can be checked.
        f.listDialogs.inputAnswers = {answer};

        f.categoryPanel().addCategory();

        QCOMPARE(f.listDialogs.inputs.size(), 1);
        QCOMPARE(f.listDialogs.inputs[0].title, QString("Add Category"));
        QCOMPARE(f.listDialogs.inputs[0].label, QString("Category"));
        QCOMPARE(f.listDialogs.inputs[0].text, QString());
        QCOMPARE(ListsFixture::items(f.session.categories()), after);
        // Written every time, also after a cancel and a duplicate.
        QCOMPARE(f.written(), (QStringList{Categories, CheckMarks}));
    }

    // The current row is "Cafe*". Taking another item's text, or changing only the case, leaves
    // "Cafe" as it was.
    void editCategory_data() {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("new text in place")
            << std::optional<QString>("Bakery") << QStringList{"Pizza", "Bakery*", "Dentist"};
        QTest::newRow("another item's text")
            << std::optional<QString>("DENTIST") << QStringList{"Pizza", "Cafe*", "Dentist"};
        QTest::newRow("only the case changes")
            << std::optional<QString>("CAFE") << QStringList{"Pizza", "Cafe*", "Dentist"};
        QTest::newRow("cancel") << std::optional<QString>()
                                << QStringList{"Pizza", "Cafe*", "Dentist"};
    }

    void editCategory() {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QStringList, after);
        ListsFixture f;
        ListsFixture::fill(f.session.categories(), {"Pizza", "Cafe*", "Dentist"});
        QListView* view = f.categoryPanel().list();
        // Row 1 is "Cafe", so the dialog must be preset with "Cafe" without the check mark, and
        // the row must be current and selected again afterwards.
        ListsFixture::highlight(view, 1);
        f.listDialogs.inputAnswers = {answer};

        f.categoryPanel().editCategory();

        QCOMPARE(f.listDialogs.inputs.size(), 1);
        QCOMPARE(f.listDialogs.inputs[0].title, QString("Edit Category"));
        QCOMPARE(f.listDialogs.inputs[0].text, QString("Cafe"));
        QCOMPARE(ListsFixture::items(f.session.categories()), after);
        QCOMPARE(view->currentIndex().row(), 1);
        QVERIFY(view->selectionModel()->isSelected(view->currentIndex()));
        QCOMPARE(f.written(), (QStringList{Categories, CheckMarks}));
    }

    void editWithoutHighlightDoesNothing() {
        ListsFixture f;
        ListsFixture::fill(f.session.categories(), {"Pizza"});
        ListsFixture::fill(f.session.locations(), {"Boston"});

        f.categoryPanel().editCategory();
        f.locationPanel().editLocation();

        QVERIFY(f.listDialogs.inputs.isEmpty());
        QVERIFY(f.listDialogs.picks.isEmpty());
        QVERIFY(f.written().isEmpty());
        // Doing nothing still leaves the Edit button enabled.
        QVERIFY(f.locationPanel().editButton()->isEnabled());
    }

    void deleteChecked_data() {
        QTest::addColumn<bool>("locations");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("written");
        // Each case is added once for each list, and the printf-style addRow puts the list name in
        // front of the row name.
        for (const bool locations : {false, true}) {
            const char* list = locations ? "locations: " : "categories: ";
            // With A, B and D checked among A to E, deleting leaves C and E.
            QTest::addRow("%sadjacent checked rows, from the last", list)
                << locations << QStringList{"A*", "B*", "C", "D*", "E"} << true
                << QStringList{"C", "E"} << true << true;
            QTest::addRow("%snone checked still writes", list)
                << locations << QStringList{"A", "B"} << true << QStringList{"A", "B"} << true
                << true;
            QTest::addRow("%scancel", list) << locations << QStringList{"A*", "B"} << false
                                            << QStringList{"A*", "B"} << true << false;
            QTest::addRow("%sempty list asks nothing", list)
                << locations << QStringList{} << true << QStringList{} << false << false;
        }
    }

    void deleteChecked() {
        QFETCH(bool, locations);
        QFETCH(QStringList, before);
        QFETCH(bool, answer);
        QFETCH(QStringList, after);
        QFETCH(bool, asked);
        QFETCH(bool, written);
        ListsFixture f;
        CheckListModel& list = locations ? f.session.locations() : f.session.categories();
        ListsFixture::fill(list, before);
        // One scripted answer for the confirmation; false cancels, and the list and files stay
        // untouched. An empty list asks nothing at all.
        f.boxes.answer({answer});

        if (locations)
            f.locationPanel().deleteChecked();
        else
            f.categoryPanel().deleteChecked();

        const QString question =
            locations ? QStringLiteral("Are you sure to delete selected locations?")
                      : QStringLiteral("Are you sure to delete selected categories?");
        QCOMPARE(f.boxes.texts(), asked ? QStringList{question} : QStringList{});
        QCOMPARE(ListsFixture::items(list), after);
        // Only the affected list's file and the check marks are expected; the settings file is
        // not.
        const QStringList files{locations ? Locations : Categories, CheckMarks};
        QCOMPARE(f.written(), written ? files : QStringList{});
    }

    void selectAllAndClearWriteNothing() {
        ListsFixture f;
        ListsFixture::fill(f.session.categories(), {"A", "B*"});
        ListsFixture::fill(f.session.locations(), {"C*", "D"});

        f.categoryPanel().selectAll();
        f.locationPanel().clearSelection();

        QCOMPARE(ListsFixture::items(f.session.categories()), (QStringList{"A*", "B*"}));
        QCOMPARE(ListsFixture::items(f.session.locations()), (QStringList{"C", "D"}));
        QVERIFY(f.written().isEmpty());
    }

    void aCheckClickWritesSettingsAndCheckMarks() {
        ListsFixture f;
        ListsFixture::fill(f.session.locations(), {"Boston"});
        CheckListModel& list = f.session.locations();

        // What the view does for a click on the box.
        list.setData(list.index(0), Qt::Checked, Qt::CheckStateRole);

        // A check click writes the settings and check marks files but not the locations file
        // itself.
        QCOMPARE(ListsFixture::items(list), QStringList{"Boston*"});
        QCOMPARE(f.written(), (QStringList{SettingsFile, CheckMarks}));
    }

    void uploadCategories() {
        ListsFixture f;
        ListsFixture::fill(f.session.categories(), {"Cafe"});
        // Expected: "pizza" and "CAFE" are dropped as duplicates ignoring case, "" is dropped, "
        // Bakery  " is trimmed, new items arrive checked and "Cafe" stays unchecked. Only the
        // categories file is written, while Add also writes the check marks.
        f.listDialogs.categoryUploads = {QStringList{"Pizza", "pizza", "", "  Bakery  ", "CAFE"}};

        f.categoryPanel().uploadCategories();

        QCOMPARE(ListsFixture::items(f.session.categories()),
                 (QStringList{"Cafe", "Pizza*", "Bakery*"}));
        QCOMPARE(f.written(), QStringList{Categories});
    }

    void uploadLocations_data() {
        QTest::addColumn<std::optional<LocationUpload>>("upload");
        QTest::addColumn<QStringList>("after");
        // With a country, each zip code is trimmed, blanks are dropped and " 00184 " collapses
        // into "00184". Each entry is written as "(zip),Country" with the country trimmed.
        QTest::newRow("country form")
            << std::optional<LocationUpload>({{"00184", "", " 00184 "}, " Italy "})
            << QStringList{"(00184),Italy*"};
        QTest::newRow("united states")
            << std::optional<LocationUpload>({{"90210"}, "United States"})
            << QStringList{"(90210),United States*"};
        // With only blanks for a country, entries are trimmed and keep their brackets, and
        // "Boston" is dropped as a duplicate of "boston".
        QTest::newRow("no country, brackets kept")
            << std::optional<LocationUpload>({{" [Paris] ", "boston", "Boston"}, "  "})
            << QStringList{"[Paris]*", "boston*"};
        QTest::newRow("cancel still writes the list")
            << std::optional<LocationUpload>() << QStringList{};
    }

    void uploadLocations() {
        QFETCH(std::optional<LocationUpload>, upload);
        QFETCH(QStringList, after);
        ListsFixture f;
        f.listDialogs.locationUploads = {upload};

        f.locationPanel().uploadLocations();

        QCOMPARE(ListsFixture::items(f.session.locations()), after);
        QCOMPARE(f.written(), QStringList{Locations});
    }

    void addLocation_data() {
        QTest::addColumn<std::optional<QString>>("picked");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("new entry") << std::optional<QString>("[CAN States: ON,QC]")
                                   << QStringList{"Boston", "[CAN States: ON,QC]*"};
        // An empty pick or one that is already present ignoring case ("BOSTON") changes nothing,
        // yet both files are still written.
        QTest::newRow("empty entry") << std::optional<QString>("") << QStringList{"Boston"};
        QTest::newRow("present") << std::optional<QString>("BOSTON") << QStringList{"Boston"};
        QTest::newRow("cancel") << std::optional<QString>() << QStringList{"Boston"};
    }

    void addLocation() {
        QFETCH(std::optional<QString>, picked);
        QFETCH(QStringList, after);
        ListsFixture f;
        ListsFixture::fill(f.session.locations(), {"Boston"});
        f.listDialogs.pickAnswers = {picked};
        // Each flag starts opposite to what is expected, so a hook that is never called fails the
        // test.
        bool addEnabledWhileFilling = true;
        f.listDialogs.whileFilling = [&] {
            addEnabledWhileFilling = f.locationPanel().addButton()->isEnabled();
        };
        bool addEnabledWhileOpen = false;
        f.listDialogs.whileOpen = [&] {
            addEnabledWhileOpen = f.locationPanel().addButton()->isEnabled();
        };

        f.locationPanel().addLocation();

        QCOMPARE(f.listDialogs.picks.size(), 1);
        QCOMPARE(f.listDialogs.picks[0].title, QString("Add Location"));
        // Add gives the picker no entry, whereas Edit passes the current item's text.
        QVERIFY(!f.listDialogs.picks[0].entry.has_value());
        QVERIFY(!addEnabledWhileFilling);
        QVERIFY(addEnabledWhileOpen);
        QVERIFY(f.locationPanel().addButton()->isEnabled());
        QCOMPARE(ListsFixture::items(f.session.locations()), after);
        QCOMPARE(f.written(), (QStringList{Locations, CheckMarks}));
    }

    // The button is disabled while the picker is created and filled, which moves the keyboard
    // focus on; a keyboard user who pressed Add or Edit finds the focus on it again, not on
    // the list. A press while the picker fills opens no second one.
    void thePickersButtonKeepsTheKeyboardFocus_data() {
        QTest::addColumn<bool>("edit");
        QTest::newRow("Add") << false;
        QTest::newRow("Edit") << true;
    }
    void thePickersButtonKeepsTheKeyboardFocus() {
        QFETCH(bool, edit);
        ListsFixture f;
        ListsFixture::fill(f.session.locations(), {"Boston"});
        ListsFixture::highlight(f.locationPanel().list(), 0);
        f.window.show();
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QPushButton* button = edit ? f.locationPanel().editButton() : f.locationPanel().addButton();
        button->setFocus();
        QTRY_VERIFY(button->hasFocus());
        f.listDialogs.pickAnswers = {QString("Denver")};
        QWidget* focusWhileFilling = nullptr;
        // Both presses come while the button is disabled, so picks.size() staying at 1 shows that
        // no second picker opened.
        f.listDialogs.whileFilling = [&] {
            focusWhileFilling = f.window.focusWidget();
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::keyClick(button, Qt::Key_Space);
        };
        QWidget* focusWhileOpen = nullptr;
        f.listDialogs.whileOpen = [&] { focusWhileOpen = f.window.focusWidget(); };

        QTest::keyClick(button, Qt::Key_Space);

        QCOMPARE(f.listDialogs.picks.size(), 1);
        // Disabling the button moved the focus elsewhere while filling; it must be back on the
        // button once the picker is open and after it closes.
        QVERIFY(focusWhileFilling != button);
        QCOMPARE(focusWhileOpen, button);
        QVERIFY(button->isEnabled());
        QCOMPARE(f.window.focusWidget(), button);
        QCOMPARE(ListsFixture::items(f.session.locations()),
                 edit ? QStringList{"Denver"} : (QStringList{"Boston", "Denver*"}));
    }

    // Without an item to edit, Edit takes the user to the list to choose one.
    void editWithoutACurrentItemMovesTheFocusToTheList() {
        ListsFixture f;
        ListsFixture::fill(f.session.locations(), {"Boston"});
        f.window.show();
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QPushButton* button = f.locationPanel().editButton();
        button->setFocus();
        QTRY_VERIFY(button->hasFocus());

        // Nothing is current, so Space on Edit opens no picker, writes nothing and moves the focus
        // to the list.
        QTest::keyClick(button, Qt::Key_Space);

        QVERIFY(f.listDialogs.picks.isEmpty());
        QVERIFY(button->isEnabled());
        QCOMPARE(f.window.focusWidget(), f.locationPanel().list());
        QVERIFY(f.written().isEmpty());
    }

    void editLocation_data() {
        QTest::addColumn<std::optional<QString>>("picked");
        QTest::addColumn<QStringList>("after");
        const QString entry = "[US Location: North Carolina (NC)-Winston-Salem-27101]";
        QTest::newRow("new entry in place")
            << std::optional<QString>(entry) << QStringList{"Boston", entry + "*", "Austin"};
        QTest::newRow("unchanged") << std::optional<QString>("(90210),United States")
                                   << QStringList{"Boston", "(90210),United States*", "Austin"};
        // A pick equal to another item ignoring case, or an empty one, leaves the edited row as it
        // was; "unchanged" expects the same list but still counts as a pick.
        QTest::newRow("another item's text")
            << std::optional<QString>("austin")
            << QStringList{"Boston", "(90210),United States*", "Austin"};
        QTest::newRow("empty entry") << std::optional<QString>("")
                                     << QStringList{"Boston", "(90210),United States*", "Austin"};
    }

    void editLocation() {
        QFETCH(std::optional<QString>, picked);
        QFETCH(QStringList, after);
        ListsFixture f;
        ListsFixture::fill(f.session.locations(), {"Boston", "(90210),United States*", "Austin"});
        QListView* view = f.locationPanel().list();
        ListsFixture::highlight(view, 1);
        f.listDialogs.pickAnswers = {picked};
        bool editEnabledWhileFilling = true;
        f.listDialogs.whileFilling = [&] {
            editEnabledWhileFilling = f.locationPanel().editButton()->isEnabled();
        };
        bool editEnabledWhileOpen = false;
        f.listDialogs.whileOpen = [&] {
            editEnabledWhileOpen = f.locationPanel().editButton()->isEnabled();
        };

        f.locationPanel().editLocation();

        QCOMPARE(f.listDialogs.picks.size(), 1);
        QCOMPARE(f.listDialogs.picks[0].title, QString("Edit Location"));
        // Edit presets the picker with the current item's full text, without the check mark.
        QCOMPARE(f.listDialogs.picks[0].entry, std::optional<QString>("(90210),United States"));
        QVERIFY(!editEnabledWhileFilling);
        QVERIFY(editEnabledWhileOpen);
        QVERIFY(f.locationPanel().editButton()->isEnabled());
        QCOMPARE(ListsFixture::items(f.session.locations()), after);
        QCOMPARE(view->currentIndex().row(), 1);
        QVERIFY(view->selectionModel()->isSelected(view->currentIndex()));
        QCOMPARE(f.written(), (QStringList{Locations, CheckMarks}));
    }

    // The picker processes messages while it fills, so the list can change under an Edit.
    void editHoldsItsItemWhileThePickerIsOpen_data() {
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("the item went: nothing replaced")
            << QStringList{"Boston", "Cafe"} << QStringList{"Austin"};
        QTest::newRow("an earlier item went: the item is found at its new row")
            << QStringList{"Boston"} << QStringList{"New*", "Austin"};
    }

    void editHoldsItsItemWhileThePickerIsOpen() {
        QFETCH(QStringList, deleted);
        QFETCH(QStringList, after);
        ListsFixture f;
        CheckListModel& list = f.session.locations();
        ListsFixture::fill(list, {"Boston", "Cafe*", "Austin"});
        ListsFixture::highlight(f.locationPanel().list(), 1);
        f.listDialogs.pickAnswers = {QString("New")};
        f.listDialogs.whileOpen = [&] {
            // Deleting from the last row down keeps the lower row numbers valid. Removing "Boston"
            // and "Cafe" leaves nothing to replace. Removing only "Boston" moves "Cafe" to row 0,
            // where "New" replaces it and stays checked.
            for (int row = list.count() - 1; row >= 0; --row) {
                if (deleted.contains(list.text(row)))
                    list.removeAt(row);
            }
        };

        f.locationPanel().editLocation();

        QCOMPARE(ListsFixture::items(list), after);
    }

    // Task preparation walks the lists between message pumps; a command run in between must
    // not add, change or remove items under it.
    void listCommandsWaitWhileTasksArePrepared() {
        ListsFixture f;
        ListsFixture::fill(f.session.categories(), {"Pizza*", "Cafe*"});
        ListsFixture::fill(f.session.locations(), {"Boston*", "Austin*"});
        f.listDialogs.categoryUploads = {QStringList{"Bakery"}};
        f.listDialogs.pickAnswers = {QString("Denver")};
        // The zero-delay timer fires inside the message pumps of prepareTasks, so all three
        // commands run while the preparation is active.
        QTimer::singleShot(0, &f.window, [&] {
            f.categoryPanel().deleteChecked();
            f.categoryPanel().uploadCategories();
            f.locationPanel().addLocation();
        });

        f.session.preparation().prepareTasks();

        // None of them asked for anything: no confirmation, no upload dialog and no picker, and
        // the categories are unchanged.
        QVERIFY(f.boxes.texts().isEmpty());
        QCOMPARE(f.listDialogs.categoryUploadCount, 0);
        QVERIFY(f.listDialogs.picks.isEmpty());
        QCOMPARE(ListsFixture::items(f.session.categories()), (QStringList{"Pizza*", "Cafe*"}));
        QCOMPARE(f.session.tasks().count(), 4);

        // Once the preparation has ended they run again.
        f.categoryPanel().uploadCategories();
        QCOMPARE(ListsFixture::items(f.session.categories()),
                 (QStringList{"Pizza*", "Cafe*", "Bakery*"}));
    }
};

FERROVANE_TEST(ListPanelsTest)
#include "ListPanelsTest.moc"
