/*
 * Tests DataFiles, which forms and prepares the application data folder, writes the autosave and
 * list files, and moves an earlier saved run aside before this session first writes over it. Each
 * test builds a Fixture inside a temporary home. Its DataFiles is wired to fresh session lists,
 * settings, run state, view and protection. Its constructor prepares the folder, so the autosave
 * paths in RunState are set before any test body runs. Tests then change the lists, call autosave
 * or a single save, and check the bytes on disk, the emitted status texts, the kept-aside files
 * and any AppError raised.
 */
#include "data/DataFiles.h"
#include "DataTestHelpers.h"
#include "common/AppError.h"
#include "common/RunState.h"
#include "common/RunView.h"
#include "common/SessionLists.h"
#include "common/Settings.h"
#include "data/CsvExport.h"
#include "data/DataFolder.h"
#include "data/ResultsFile.h"
#include "data/TaskFile.h"
#include "platform/DataProtection.h"
#include "support/ActivityTexts.h"
#include "support/ScriptedFileDialogs.h"
#include "support/TestMain.h"

#include <QDateTime>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace ferrovane;
using namespace ferrovane::test;

namespace {

// Member order matters because C++ builds members in declaration order. home must exist before
// protection takes a path inside it, and the five objects before it must exist before files is
// built from them.
struct Fixture {
    QTemporaryDir home;
    SessionLists lists;
    Settings settings;
    RunState state;
    RunView view;
    DataProtection protection{home.filePath("config/protection.key"), "machine-1"};
    DataFiles files{lists, settings, state, view, protection};

    // Preparing here sets state.tempItemsPath and state.tempTasksPath, which several tests write
    // to before autosaving. The second argument is 0 here, and another test checks hasAppData
    // after passing 8.
    Fixture() { files.prepareFolder(home.filePath("appdata"), 0); }
    // Resolves a data file name, such as a datafile constant, against the prepared folder.
    QString file(const char* name) const { return files.filePath(name); }
    // Hidden files are listed too, so a leftover temporary or partly written file would show up
    // when tests compare listings taken before and after a save.
    QStringList folderEntries() const {
        return QDir(files.folder()).entryList(QDir::Files | QDir::Hidden);
    }
};

using Save = std::function<bool(Fixture&)>;
using Change = std::function<void(Fixture&)>;

} // namespace

// These let QTest::addColumn and QFETCH carry the callbacks as QVariant values.
Q_DECLARE_METATYPE(Save)
Q_DECLARE_METATYPE(Change)

class DataFilesTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs an application-data location with the folder DataFolderPath must form. The
    // two fixed subfolders are joined with one separator whether or not the input ends in one. An
    // empty input yields a path from the root, and doubled separators collapse, including the
    // leading pair.
    void theDataFolderIsFormedThenCreated_data() {
        QTest::addColumn<QString>("appData");
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << "/home/u/.local/share"
                               << "/home/u/.local/share/Halvane Software/Ferrovane";
        QTest::newRow("trailing separator") << "/home/u/.local/share/"
                                            << "/home/u/.local/share/Halvane Software/Ferrovane";
        QTest::newRow("no application-data folder") << ""
                                                    << "/Halvane Software/Ferrovane";
        QTest::newRow("doubled at the start and inside")
            << "//server//share"
            << "/server/share/Halvane Software/Ferrovane";
    }
    // Only the returned path is compared; nothing is created on disk here.
    void theDataFolderIsFormedThenCreated() {
        QFETCH(QString, appData);
        QFETCH(QString, folder);
        QCOMPARE(DataFolderPath(appData), folder);
    }

    // The Fixture already prepared the folder with 0, so the folder exists and both autosave paths
    // point into it. hasAppData stays false until prepareFolder is called again with 8.
    void preparingTheFolderCreatesItAndNamesTheAutosaveFiles() {
        Fixture f;
        const QString folder = f.home.filePath("appdata/Halvane Software/Ferrovane");
        QCOMPARE(f.files.folder(), folder);
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(f.state.tempItemsPath, folder + "/tempitems.dat");
        QCOMPARE(f.state.tempTasksPath, folder + "/temptasks.dat");
        QVERIFY(!f.files.hasAppData());
        f.files.prepareFolder(f.home.filePath("appdata"), 8);
        QVERIFY(f.files.hasAppData());
    }

    // No saved run existed, so autosave must return an empty KeptSavedRun. The spy must see
    // exactly the two status texts. The results file is checked only by its count of carets, and
    // the other files by their exact bytes with CRLF line ends.
    void theAutosaveWritesEveryFileInOrder() {
        Fixture f;
        f.lists.results.append(makeRecord("r"));
        f.lists.tasks.addNew({"Dentist", "Boston", "", "", ""});
        f.lists.categories.append("Dentist", true);
        f.lists.locations.append("Boston");
        QSignalSpy spy(&f.view, &RunView::statusTextChanged);
        QVERIFY(f.files.autosave().isEmpty());
        QCOMPARE(activityTexts(spy), (QStringList{"Saving data automatically...", "Data saved!"}));
        QCOMPARE(readBytes(f.file(datafile::TempItems)).count('^'), 16);
        QCOMPARE(readBytes(f.file(datafile::TempTasks)), QByteArray("Dentist^Boston^^^\r\n"));
        QCOMPARE(readBytes(f.file(datafile::CheckMarks)), QByteArray("0\xC2\xA5\r\n\r\n-1\r\n"));
        QCOMPARE(readBytes(f.file(datafile::Categories)), QByteArray("Dentist\r\n"));
        QCOMPARE(readBytes(f.file(datafile::Locations)), QByteArray("Boston\r\n"));
    }

    // A start without "c" holds empty lists, and its first autosave (a close, a Stop, a
    // cancelled "Load Tasks") wrote them over the saved run: 6,835 pending tasks and 7 results
    // became empty files. A list's file is written once this run loaded or changed the list.
    // And a run it did not load is kept aside, both files together, before the first write.
    void theAutosaveKeepsTheSavedRunUntilAListIsLoadedOrChanged_data() {
        // tasksFile is the exact content expected in temptasks after autosave. resultsKept tells
        // whether tempitems still holds the saved bytes, and keptAside whether one pair of files
        // was renamed aside.
        QTest::addColumn<Change>("change");
        QTest::addColumn<QByteArray>("tasksFile");
        QTest::addColumn<bool>("resultsKept"); // in place
        QTest::addColumn<bool>("keptAside");
        const QByteArray saved = "Saved^Rome^^^\r\n";
        const QByteArray dentist = "Dentist^Boston^^^\r\n";
        // Untouched lists leave both saved files as they are, and nothing is kept aside.
        QTest::newRow("nothing loaded or changed")
            << Change([](Fixture&) {}) << saved << true << false;
        // Removing an empty set of rows does not count as a change.
        QTest::newRow("nothing deleted") << Change([](Fixture& f) {
            f.lists.tasks.removeRows({});
            f.lists.results.removeRows({});
        }) << saved << true << false;
        // Loading a file that yields no tasks also leaves the saved run in place.
        QTest::newRow("an empty task file loaded") << Change([](Fixture& f) {
            QVERIFY(writeBytes(f.home.filePath("empty.tsk"), ""));
            f.files.loadTasks(f.home.filePath("empty.tsk"));
        }) << saved << true << false;
        // A new task makes the task list this run's own. The saved pair is moved aside first, then
        // temptasks holds only the new task and tempitems no longer holds the saved bytes.
        QTest::newRow("a task prepared") << Change([](Fixture& f) {
            f.lists.tasks.addNew({"Dentist", "Boston", "", "", ""});
        }) << dentist << false << true;
        QTest::newRow("a task file loaded") << Change([dentist](Fixture& f) {
            QVERIFY(writeBytes(f.home.filePath("one.tsk"), dentist));
            f.files.loadTasks(f.home.filePath("one.tsk"));
        }) << dentist << false << true;
        // Adding and then removing the only task still counts as a change, so the pair is kept
        // aside and temptasks is written empty.
        QTest::newRow("the last task run") << Change([](Fixture& f) {
            f.lists.tasks.addNew({"Dentist", "Boston", "", "", ""});
            f.lists.tasks.removeAt(0);
        }) << QByteArray() << false << true;
        // Loading the autosave files themselves makes their content this run's data. Clearing the
        // tasks then writes an empty temptasks with nothing kept aside, and the loaded results are
        // written back unchanged.
        QTest::newRow("the saved run resumed and cleared") << Change([](Fixture& f) {
            f.files.loadTasks(f.state.tempTasksPath);
            f.files.loadResults(f.state.tempItemsPath);
            f.lists.tasks.clear();
        }) << QByteArray() << true << false;
        // The autosave path is recognised even when given with native separators. The new task is
        // therefore appended after the loaded one, and nothing is kept aside.
        QTest::newRow("the saved tasks loaded by Load Tasks") << Change([dentist](Fixture& f) {
            f.files.loadTasks(QDir::toNativeSeparators(f.state.tempTasksPath));
            f.lists.tasks.addNew({"Dentist", "Boston", "", "", ""});
        }) << "Saved^Rome^^^\r\n" + dentist << true << false;
        // A new result alone counts too. The saved tasks are moved aside, and since this run has
        // no task, temptasks is written empty.
        QTest::newRow("a result listed")
            << Change([](Fixture& f) { f.lists.results.append(makeRecord("new")); }) << QByteArray()
            << false << true;
    }
    // Seeds a saved tasks line and a results line made of a record's first value plus repeated
    // "^x" pairs, then applies the row's change and autosaves. It checks both files, that sett.dat
    // is written in every row, and that the returned paths name the single kept pair holding the
    // seeded bytes.
    void theAutosaveKeepsTheSavedRunUntilAListIsLoadedOrChanged() {
        QFETCH(Change, change);
        QFETCH(QByteArray, tasksFile);
        QFETCH(bool, resultsKept);
        QFETCH(bool, keptAside);
        Fixture f;
        const QByteArray savedTasks = "Saved^Rome^^^\r\n";
        const QByteArray savedItems =
            makeRecord("saved").values.front().toUtf8() + QByteArray("^x").repeated(16) + "\r\n";
        QVERIFY(writeBytes(f.state.tempTasksPath, savedTasks));
        QVERIFY(writeBytes(f.state.tempItemsPath, savedItems));
        change(f);
        const KeptSavedRun kept = f.files.autosave();
        // The status ends at "Data saved!" in every row, including the rows that keep a run aside.
        QCOMPARE(f.view.statusText(RunView::ActivityPanel), QString("Data saved!"));
        QCOMPARE(readBytes(f.state.tempTasksPath), tasksFile);
        QCOMPARE(readBytes(f.state.tempItemsPath) == savedItems, resultsKept);
        QVERIFY(QFile::exists(f.file(datafile::CheckMarks)));
        const QStringList keptTasks = QDir(f.files.folder()).entryList({"temptasks.*.tsk"});
        const QStringList keptItems = QDir(f.files.folder()).entryList({"tempitems.*.csv"});
        QCOMPARE(keptTasks.size(), keptAside ? 1 : 0);
        QCOMPARE(keptItems.size(), keptAside ? 1 : 0);
        QCOMPARE(kept.isEmpty(), !keptAside);
        if (keptAside) {
            QCOMPARE(kept.tasks, f.files.folder() + "/" + keptTasks.first());
            QCOMPARE(kept.results, f.files.folder() + "/" + keptItems.first());
            QCOMPARE(readBytes(kept.tasks), savedTasks);
            QCOMPARE(readBytes(kept.results), savedItems);
        }
    }

    // A Start without "c" and a Stop replaced an earlier saved run of 2,999 tasks and 3
    // results without a word. It is kept aside by rename under names Load Tasks and the
    // results load list, answered once for the caller to tell, and the files written after
    // are this session's own.
    void aSavedRunNotLoadedIsKeptAsideOnce() {
        Fixture f;
        const QByteArray savedTasks = "Saved^Rome^^^\r\nOther^Oslo^NO^^\r\n";
        const QByteArray savedItems = "Bakery^^^Crumb^^^^^^^^^^^^^http://127.0.0.1/d/1^place-1\r\n";
        QVERIFY(writeBytes(f.state.tempTasksPath, savedTasks));
        QVERIFY(writeBytes(f.state.tempItemsPath, savedItems));
        // Names already taken are never reused: a kept run of the same second stays as it is.
        const QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss");
        // The plain tasks name is taken for five consecutive seconds from now. Whichever of those
        // seconds autosave falls in, the kept name therefore needs a numeric suffix.
        for (int s = 0; s < 5; ++s) {
            const QString taken =
                QDateTime::currentDateTime().addSecs(s).toString("yyyyMMdd-hhmmss");
            QVERIFY(writeBytes(f.files.folder() + "/temptasks." + taken + ".tsk", "taken"));
        }
        f.lists.tasks.addNew({"Dentist", "Boston", "", "", ""});
        const KeptSavedRun kept = f.files.autosave();

        QCOMPARE(readBytes(f.state.tempTasksPath), QByteArray("Dentist^Boston^^^\r\n"));
        QVERIFY(!QFile::exists(f.state.tempItemsPath));
        const QStringList keptTasks = QDir(f.files.folder()).entryList({"temptasks.*.tsk"});
        const QStringList keptItems = QDir(f.files.folder()).entryList({"tempitems.*.csv"});
        QCOMPARE(keptItems.size(), 1);
        // Only tasks names were taken, yet the results copy also carries -2. The pair shares one
        // stamp and suffix, which the next lines check by deriving the tasks name from it.
        QVERIFY2(keptItems.first().endsWith("-2.csv"), qPrintable(keptItems.first()));
        // For example, tempitems.<stamp>-2.csv loses ".csv" to chopped(4) and becomes
        // temptasks.<stamp>-2.tsk.
        const QString tasksName =
            keptItems.first().chopped(4).replace("tempitems", "temptasks") + ".tsk";
        QVERIFY(keptTasks.contains(tasksName));
        // Every other matching tasks file must still hold the placeholder bytes, showing that
        // taken names were not overwritten.
        for (const QString& name : keptTasks) {
            if (name != tasksName)
                QCOMPARE(readBytes(f.files.folder() + "/" + name), QByteArray("taken"));
        }
        const QString tasksKept = f.files.folder() + "/" + tasksName;
        const QString itemsKept = f.files.folder() + "/" + keptItems.first();
        QCOMPARE(readBytes(tasksKept), savedTasks);
        QCOMPARE(readBytes(itemsKept), savedItems);
        // mid(10, 15) skips the 10 characters of "temptasks." and takes the 15-character
        // yyyyMMdd-hhmmss stamp. That stamp must not be earlier than the one read before autosave.
        QVERIFY(stamp <= tasksName.mid(10, 15));

        QCOMPARE(kept.tasks, tasksKept);
        QCOMPARE(kept.results, itemsKept);

        // The kept files give the earlier run back.
        SessionLists loaded;
        RunView view;
        readTaskFile(tasksKept, loaded.tasks, view);
        QCOMPARE(loaded.tasks.count(), 2);
        QCOMPARE(loaded.tasks.task(1).state, QString("NO"));
        readResultsFile(itemsKept, loaded.results, view);
        QCOMPARE(loaded.results.count(), 1);
        QCOMPARE(loaded.results.record(0).placeId, QString("place-1"));

        // Later saves of this session write their own files, and tell nothing more.
        const QStringList keptNames = {"temptasks.*.tsk", "tempitems.*.csv"};
        const QStringList keptBefore = QDir(f.files.folder()).entryList(keptNames);
        f.lists.results.append(makeRecord("new"));
        // Removing the first task drops Dentist, so temptasks afterwards holds only Florist.
        f.lists.tasks.removeAt(0);
        QVERIFY(f.files.autosave().isEmpty());
        f.lists.tasks.addNew({"Florist", "Boston", "", "", ""});
        QVERIFY(f.files.autosave().isEmpty());
        QCOMPARE(QDir(f.files.folder()).entryList(keptNames), keptBefore);
        QCOMPARE(readBytes(f.state.tempTasksPath), QByteArray("Florist^Boston^^^\r\n"));
        QVERIFY(readBytes(f.state.tempItemsPath).startsWith("new"));
        QCOMPARE(readBytes(tasksKept), savedTasks);
    }

    // Only what holds an earlier run is kept: an empty or missing file is simply written.
    void onlyFilesThatHoldSomethingAreKeptAside_data() {
        QTest::addColumn<QByteArray>("tasks"); // "-" for no file
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<bool>("tasksKept");
        QTest::addColumn<bool>("itemsKept");
        const QByteArray items = "Bakery^^^Crumb^^^^^^^^^^^^^http://127.0.0.1/d/1\r\n";
        QTest::newRow("both missing") << QByteArray("-") << QByteArray("-") << false << false;
        // A missing or empty file holds no earlier run. Only a file with content is renamed, the
        // other is simply written, and each half of KeptSavedRun is set on its own.
        QTest::newRow("both empty") << QByteArray() << QByteArray() << false << false;
        QTest::newRow("tasks only")
            << QByteArray("Saved^Rome^^^\r\n") << QByteArray() << true << false;
        QTest::newRow("results only") << QByteArray("-") << items << false << true;
    }
    void onlyFilesThatHoldSomethingAreKeptAside() {
        QFETCH(QByteArray, tasks);
        QFETCH(QByteArray, items);
        QFETCH(bool, tasksKept);
        QFETCH(bool, itemsKept);
        Fixture f;
        if (tasks != "-")
            QVERIFY(writeBytes(f.state.tempTasksPath, tasks));
        if (items != "-")
            QVERIFY(writeBytes(f.state.tempItemsPath, items));
        // A task and a result are both added so both lists are this run's own and both autosave
        // files must be written afresh.
        f.lists.tasks.addNew({"Dentist", "Boston", "", "", ""});
        f.lists.results.append(makeRecord("new"));
        const KeptSavedRun kept = f.files.autosave();
        const QStringList keptTasks = QDir(f.files.folder()).entryList({"temptasks.*.tsk"});
        const QStringList keptItems = QDir(f.files.folder()).entryList({"tempitems.*.csv"});
        QCOMPARE(keptTasks.size(), tasksKept ? 1 : 0);
        QCOMPARE(keptItems.size(), itemsKept ? 1 : 0);
        QCOMPARE(!kept.tasks.isEmpty(), tasksKept);
        QCOMPARE(!kept.results.isEmpty(), itemsKept);
        QCOMPARE(readBytes(f.state.tempTasksPath), QByteArray("Dentist^Boston^^^\r\n"));
        QVERIFY(readBytes(f.state.tempItemsPath).startsWith("new"));
    }

    // When the results were renamed aside and the tasks could not be, the new results went
    // beside the old tasks, and a later resume joined them. The saved run is kept aside as a
    // pair or not at all: when either rename fails (every name beside that file taken here,
    // since root ignores folder permissions), neither file is written over, the failure is
    // told, and the next autosave tries again.
    void aSavedRunIsKeptAsideAsAPairOrNotAtAll_data() {
        QTest::addColumn<QString>("refused"); // the file whose every kept name is taken
        QTest::newRow("the tasks cannot be renamed") << "temptasks";
        QTest::newRow("the results cannot follow the tasks") << "tempitems";
    }
    void aSavedRunIsKeptAsideAsAPairOrNotAtAll() {
        QFETCH(QString, refused);
        Fixture f;
        const QByteArray savedTasks = "Saved^Rome^^^\r\n";
        const QByteArray savedItems = "Bakery^^^Crumb^^^^^^^^^^^^^http://127.0.0.1/d/1\r\n";
        QVERIFY(writeBytes(f.state.tempTasksPath, savedTasks));
        QVERIFY(writeBytes(f.state.tempItemsPath, savedItems));
        // The extension matches the refused file, so every kept name that file could take is
        // occupied.
        const QString extension = refused == "temptasks" ? ".tsk" : ".csv";
        const QDateTime now = QDateTime::currentDateTime();
        QStringList taken;
        // For ten seconds from now, the plain name and suffixes -2 through -100 are all created,
        // 1,000 names in all. The refused file can find no free kept name while autosave runs
        // within those seconds.
        for (int s = 0; s < 10; ++s) {
            const QString stamp = now.addSecs(s).toString("yyyyMMdd-hhmmss");
            for (int n = 1; n <= 100; ++n)
                taken.append(f.files.folder() + "/" + refused + "." + stamp +
                             (n > 1 ? "-" + QString::number(n) : QString()) + extension);
        }
        for (const QString& name : taken)
            QVERIFY(writeBytes(name, ""));
        const QStringList before = f.folderEntries();
        f.lists.tasks.addNew({"Dentist", "Boston", "", "", ""});
        f.lists.results.append(makeRecord("new"));
        // The AutosaveError must name both autosave paths in native form and say the run was
        // neither kept aside nor saved. Its kept() must also be empty.
        try {
            (void)f.files.autosave();
            QFAIL("no error");
        } catch (const AutosaveError& e) {
            QVERIFY2(e.message().contains(QDir::toNativeSeparators(f.state.tempTasksPath)) &&
                         e.message().contains(QDir::toNativeSeparators(f.state.tempItemsPath)) &&
                         e.message().contains("could not be kept aside") &&
                         e.message().contains("not saved"),
                     qPrintable(e.message()));
            QVERIFY(e.kept().isEmpty());
        }
        QCOMPARE(readBytes(f.state.tempTasksPath), savedTasks);
        QCOMPARE(readBytes(f.state.tempItemsPath), savedItems);
        // sett.dat, categories.dat and locations.dat are still written, so they are dropped from
        // the listing. Everything else must match the listing taken before the autosave.
        QStringList after = f.folderEntries();
        after.removeOne("sett.dat");
        after.removeOne("categories.dat");
        after.removeOne("locations.dat");
        QCOMPARE(after, before); // nothing renamed, nothing new beside the saved run
        QVERIFY(QFile::exists(f.file(datafile::CheckMarks)));
        // After the failure the status stays at the saving text and never reaches "Data saved!".
        QCOMPARE(f.view.statusText(RunView::ActivityPanel),
                 QString("Saving data automatically..."));

        // Freeing the taken names lets the next autosave retry. The saved run was never
        // overwritten, so that retry keeps it aside and then writes this session's files.
        for (const QString& name : taken)
            QVERIFY(QFile::remove(name));
        const KeptSavedRun kept = f.files.autosave();
        QCOMPARE(readBytes(f.state.tempTasksPath), QByteArray("Dentist^Boston^^^\r\n"));
        QVERIFY(readBytes(f.state.tempItemsPath).startsWith("new"));
        QCOMPARE(readBytes(kept.tasks), savedTasks);
        QCOMPARE(readBytes(kept.results), savedItems);
    }

    // A directory with the check-marks file's name cannot be replaced by a file, so only that
    // write fails. The error must name sett.dat, while the tasks, results, categories and
    // locations files are still created.
    void aFailingFileIsToldAndTheOthersAreStillWritten() {
        Fixture f;
        f.lists.categories.append("Dentist");
        f.lists.results.append(makeRecord("r"));
        f.lists.tasks.addNew({"Dentist", "Boston", "", "", ""});
        QVERIFY(QDir(f.files.folder()).mkdir(datafile::CheckMarks)); // cannot be replaced
        try {
            (void)f.files.autosave();
            QFAIL("no error");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains("sett.dat"), qPrintable(e.message()));
        }
        QVERIFY(QFile::exists(f.file(datafile::TempItems)));
        QVERIFY(QFile::exists(f.file(datafile::TempTasks)));
        QVERIFY(QFile::exists(f.file(datafile::Categories)));
        QVERIFY(QFile::exists(f.file(datafile::Locations)));
        QCOMPARE(f.view.statusText(RunView::ActivityPanel),
                 QString("Saving data automatically..."));
    }

    // A full disk once left the pending tasks unsaved while the status said "Data saved!".
    void everyFileTheAutosaveCouldNotWriteIsTold() {
        Fixture f;
        f.lists.results.append(makeRecord("r"));
        f.lists.tasks.addNew({"Dentist", "Boston", "", "", ""});
        // Both autosave paths point into folders that do not exist, so both writes fail. The one
        // error must name both files, while sett.dat in the real folder is still written.
        f.state.tempTasksPath = f.home.filePath("missing/temptasks.dat");
        f.state.tempItemsPath = f.home.filePath("gone/tempitems.dat");
        try {
            (void)f.files.autosave();
            QFAIL("no error");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains("temptasks.dat"), qPrintable(e.message()));
            QVERIFY2(e.message().contains("tempitems.dat"), qPrintable(e.message()));
        }
        QVERIFY(QFile::exists(f.file(datafile::CheckMarks)));
        QCOMPARE(f.view.statusText(RunView::ActivityPanel),
                 QString("Saving data automatically..."));
    }

    // A disk that fills up while a file is written: the save fails and the previous file
    // stays as it was, with no half-written file left beside it.
    void aSaveThatFailsLeavesThePreviousFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Save>("save"); // true: the failure was told
        // Wraps a save that reports failure by throwing AppError into a Save that returns true
        // when it threw.
        const auto raises = [](std::function<void(Fixture&)> save) {
            return Save([save](Fixture& f) {
                try {
                    save(f);
                } catch (const AppError&) {
                    return true;
                }
                return false;
            });
        };
        QTest::newRow("settings") << "settings.dat"
                                  << raises([](Fixture& f) { f.files.saveSettings(); });
        QTest::newRow("categories")
            << "categories.dat" << raises([](Fixture& f) { f.files.saveCategories(); });
        QTest::newRow("check marks")
            << "sett.dat" << raises([](Fixture& f) { f.files.saveCheckMarks(); });
        QTest::newRow("results") << "tempitems.dat" << raises([](Fixture& f) {
            f.files.saveResults(f.state.tempItemsPath);
        });
        // saveTasks reports through its result's ok() instead of throwing, so failure is the
        // negation of ok().
        QTest::newRow("tasks") << "temptasks.dat" << Save([](Fixture& f) {
            return !f.files.saveTasks(f.state.tempTasksPath, true).ok();
        });
        // Every row is selected with a vector of true flags, one per result, and the export fields
        // and delimiter come from the settings.
        QTest::newRow("export") << "export.csv" << Save([](Fixture& f) {
            const ResultsModel& results = f.lists.results.model();
            return !saveCsvFile(f.files.filePath("export.csv"), results,
                                std::vector<bool>(size_t(results.count()), true),
                                f.settings.ExportFields, f.settings.Delimiter)
                        .ok();
        });
    }
    // Seeds known previous bytes at the target. It then grows every list and the proxy host with
    // 2,000-character values, so whatever file the save writes is far longer than the limit.
    void aSaveThatFailsLeavesThePreviousFile() {
        QFETCH(QString, name);
        QFETCH(Save, save);
        Fixture f;
        const QString path = f.files.folder() + "/" + name;
        const QByteArray previous = "the previous content\r\n";
        QVERIFY(writeBytes(path, previous));
        const QStringList before = f.folderEntries();

        const QString big(2000, 'x');
        for (int i = 0; i < 100; ++i) {
            f.lists.categories.append(big, true);
            f.lists.results.append(makeRecord(big));
            f.lists.tasks.addNew({big, big, "", "", ""});
        }
        f.settings.ProxyHost = big.repeated(100);
        {
            // While the limit object is in scope, the save must report failure. Once it goes out
            // of scope, the same save must succeed and write more than 256 bytes.
            FileSizeLimit limit(256);
            QVERIFY(save(f));
        }
        QCOMPARE(readBytes(path), previous);
        // An unchanged listing shows that no temporary or partial file was left beside the target.
        QCOMPARE(f.folderEntries(), before);
        QVERIFY(save(f) == false); // and with room on the disk it works
        QVERIFY(readBytes(path).size() > 256);
    }

    void tempFileNames() {
        Fixture f;
        // With the folder prepared with 0, the name lies in the system temp folder with a TMP
        // prefix and the requested extension. A file with the same base and .tmp is created, and
        // the test removes it.
        const QString name = f.files.tempFileName(".xyz");
        QVERIFY2(name.startsWith(QDir::tempPath() + "/TMP") && name.endsWith(".xyz"),
                 qPrintable(name));
        QString created = name;
        // chop(4) removes ".xyz", leaving the base that the .tmp file shares.
        created.chop(4);
        QVERIFY(QFile::exists(created + ".tmp"));
        QFile::remove(created + ".tmp");

        // After preparing with 7, the name lies in the data folder and its base name is a number
        // from 0 to 7999. No file is created under that name.
        f.files.prepareFolder(f.home.filePath("appdata"), 7);
        const QString inFolder = f.files.tempFileName(".abc");
        QVERIFY(inFolder.startsWith(f.files.folder() + "/"));
        const QString number = QFileInfo(inFolder).completeBaseName();
        QVERIFY(number.toInt() >= 0 && number.toInt() < 8000);
        QVERIFY(!QFile::exists(inFolder));
    }

    // With no result, nothing is written. Each later call appends only the last record, and the
    // header appears once, when the file is first created. The header puts Business Name before
    // Phone, although the setting lists Phone first.
    void theLastItemIsAppendedToADelimitedFile() {
        Fixture f;
        const QString path = f.home.filePath("last.csv");
        f.settings.ExportFields = "Phone,Business Name";
        f.files.appendLastResult(path);
        QVERIFY(!QFile::exists(path)); // no row, nothing to write

        f.lists.results.append(makeRecord("a"));
        f.files.appendLastResult(path);
        f.lists.results.append(makeRecord("b"));
        f.files.appendLastResult(path);
        QCOMPARE(readBytes(path), QByteArray("\"Business Name\",\"Phone\"\r\n\"a 3\",\"a 10\"\r\n"
                                             "\"b 3\",\"b 10\"\r\n"));
        // Export fields that name no known field add no line, so the file keeps its three CRLF
        // line ends.
        f.settings.ExportFields = "nothing named";
        f.files.appendLastResult(path);
        QCOMPARE(readBytes(path).count("\r\n"), 3);
        f.settings.ExportFields = "Phone";
        // A target inside a folder that does not exist makes appendLastResult throw AppError.
        QVERIFY_THROWS_EXCEPTION(AppError, f.files.appendLastResult(f.home.filePath("no/x.csv")));
    }
};

FERROVANE_TEST(DataFilesTest)
#include "DataFilesTest.moc"
