#include "data/DataFiles.h"
#include "DataTestHelpers.h"
#include "common/AppError.h"
#include "common/RunState.h"
#include "common/RunView.h"
#include "common/SessionLists.h"
#include "common/Settings.h"
#include "data/CsvExport.h"
#include "data/DataFolder.h"
#include "platform/DataProtection.h"
#include "support/ActivityTexts.h"
#include "support/ScriptedFileDialogs.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestMain.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace ferrovane;
using namespace ferrovane::test;

namespace {

struct Fixture {
    QTemporaryDir home;
    SessionLists lists;
    Settings settings;
    RunState state;
    RunView view;
    DataProtection protection{home.filePath("config/protection.key"), "machine-1"};
    DataFiles files{lists, settings, state, view, protection};

    Fixture() { files.prepareFolder(home.filePath("appdata"), 0); }
    QString file(const char* name) const { return files.filePath(name); }
    QStringList folderEntries() const {
        return QDir(files.folder()).entryList(QDir::Files | QDir::Hidden);
    }
};

using Save = std::function<bool(Fixture&)>;
using Change = std::function<void(Fixture&)>;

} // namespace

Q_DECLARE_METATYPE(Save)
Q_DECLARE_METATYPE(Change)

class DataFilesTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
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
    void theDataFolderIsFormedThenCreated() {
        QFETCH(QString, appData);
        QFETCH(QString, folder);
        QCOMPARE(DataFolderPath(appData), folder);
    }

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

    void theAutosaveWritesEveryFileInOrder() {
        Fixture f;
        f.lists.results.append(makeRecord("r"));
        f.lists.tasks.addNew({"Dentist", "Boston", "", "", ""});
        f.lists.categories.append("Dentist", true);
        f.lists.locations.append("Boston");
        QSignalSpy spy(&f.view, &RunView::statusTextChanged);
        f.files.autosave();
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
    void theAutosaveKeepsTheSavedRunUntilAListIsLoadedOrChanged_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QByteArray>("tasksFile");
        QTest::addColumn<bool>("resultsKept");
        const QByteArray saved = "Saved^Rome^^^\r\n";
        const QByteArray dentist = "Dentist^Boston^^^\r\n";
        QTest::newRow("nothing loaded or changed") << Change([](Fixture&) {}) << saved << true;
        QTest::newRow("nothing deleted") << Change([](Fixture& f) {
            f.lists.tasks.removeRows({});
            f.lists.results.removeRows({});
        }) << saved << true;
        QTest::newRow("an empty task file loaded") << Change([](Fixture& f) {
            QVERIFY(writeBytes(f.home.filePath("empty.tsk"), ""));
            f.files.loadTasks(f.home.filePath("empty.tsk"));
        }) << saved << true;
        QTest::newRow("a task prepared") << Change([](Fixture& f) {
            f.lists.tasks.addNew({"Dentist", "Boston", "", "", ""});
        }) << dentist << true;
        QTest::newRow("a task file loaded") << Change([dentist](Fixture& f) {
            QVERIFY(writeBytes(f.home.filePath("one.tsk"), dentist));
            f.files.loadTasks(f.home.filePath("one.tsk"));
        }) << dentist << true;
        QTest::newRow("the last task run") << Change([](Fixture& f) {
            f.lists.tasks.addNew({"Dentist", "Boston", "", "", ""});
            f.lists.tasks.removeAt(0);
        }) << QByteArray() << true;
        QTest::newRow("the saved run resumed and cleared") << Change([](Fixture& f) {
            f.files.loadTasks(f.state.tempTasksPath);
            f.files.loadResults(f.state.tempItemsPath);
            f.lists.tasks.clear();
        }) << QByteArray() << true;
        QTest::newRow("a result listed")
            << Change([](Fixture& f) { f.lists.results.append(makeRecord("new")); }) << saved
            << false;
    }
    void theAutosaveKeepsTheSavedRunUntilAListIsLoadedOrChanged() {
        QFETCH(Change, change);
        QFETCH(QByteArray, tasksFile);
        QFETCH(bool, resultsKept);
        Fixture f;
        const QByteArray savedItems =
            makeRecord("saved").values.front().toUtf8() + QByteArray("^x").repeated(16) + "\r\n";
        QVERIFY(writeBytes(f.state.tempTasksPath, "Saved^Rome^^^\r\n"));
        QVERIFY(writeBytes(f.state.tempItemsPath, savedItems));
        change(f);
        f.files.autosave();
        QCOMPARE(f.view.statusText(RunView::ActivityPanel), QString("Data saved!"));
        QCOMPARE(readBytes(f.state.tempTasksPath), tasksFile);
        QCOMPARE(readBytes(f.state.tempItemsPath) == savedItems, resultsKept);
        QVERIFY(QFile::exists(f.file(datafile::CheckMarks)));
    }

    void aFailingFileIsToldAndTheOthersAreStillWritten() {
        Fixture f;
        f.lists.categories.append("Dentist");
        f.lists.results.append(makeRecord("r"));
        f.lists.tasks.addNew({"Dentist", "Boston", "", "", ""});
        QVERIFY(QDir(f.files.folder()).mkdir(datafile::CheckMarks)); // cannot be replaced
        try {
            f.files.autosave();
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
        f.state.tempTasksPath = f.home.filePath("missing/temptasks.dat");
        f.state.tempItemsPath = f.home.filePath("gone/tempitems.dat");
        try {
            f.files.autosave();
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
        QTest::newRow("tasks") << "temptasks.dat" << Save([](Fixture& f) {
            return !f.files.saveTasks(f.state.tempTasksPath, true).ok();
        });
        QTest::newRow("export") << "export.csv" << Save([](Fixture& f) {
            const ResultsModel& results = f.lists.results.model();
            return !saveCsvFile(f.files.filePath("export.csv"), results,
                                std::vector<bool>(size_t(results.count()), true),
                                f.settings.ExportFields, f.settings.Delimiter)
                        .ok();
        });
    }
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
            FileSizeLimit limit(256);
            QVERIFY(save(f));
        }
        QCOMPARE(readBytes(path), previous);
        QCOMPARE(f.folderEntries(), before);
        QVERIFY(save(f) == false); // and with room on the disk it works
        QVERIFY(readBytes(path).size() > 256);
    }

    void tempFileNames() {
        Fixture f;
        const QString name = f.files.tempFileName(".xyz");
        QVERIFY2(name.startsWith(QDir::tempPath() + "/TMP") && name.endsWith(".xyz"),
                 qPrintable(name));
        QString created = name;
        created.chop(4);
        QVERIFY(QFile::exists(created + ".tmp"));
        QFile::remove(created + ".tmp");

        f.files.prepareFolder(f.home.filePath("appdata"), 7);
        const QString inFolder = f.files.tempFileName(".abc");
        QVERIFY(inFolder.startsWith(f.files.folder() + "/"));
        const QString number = QFileInfo(inFolder).completeBaseName();
        QVERIFY(number.toInt() >= 0 && number.toInt() < 8000);
        QVERIFY(!QFile::exists(inFolder));
    }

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
        f.settings.ExportFields = "nothing named";
        f.files.appendLastResult(path);
        QCOMPARE(readBytes(path).count("\r\n"), 3);
        f.settings.ExportFields = "Phone";
        QVERIFY_THROWS_EXCEPTION(AppError, f.files.appendLastResult(f.home.filePath("no/x.csv")));
    }
};

FERROVANE_TEST(DataFilesTest)
#include "DataFilesTest.moc"
