#include "app/TfrmMain.h"
#include "data/DataFolder.h"
#include "platform/OsVersion.h"
#include "support/ScriptedFileDialogs.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace ferrovane;
using namespace ferrovane::test;

namespace {

class LambdaRunner final : public TaskRunner {
public:
    std::function<void()> onTask;
    void runTask() override { onTask(); }
};

QString dataFolder() {
    return DataFolderPath(appDataLocation());
}

void writeData(const char* name, const QByteArray& bytes) {
    QDir().mkpath(dataFolder());
    QFile file(dataFolder() + "/" + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readData(const char* name) {
    QFile file(dataFolder() + "/" + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

BusinessRecord record(const QString& name) {
    BusinessRecord r;
    r[BusinessRecord::BusinessName] = name;
    r[BusinessRecord::DetailsLink] = "http://127.0.0.1/details/" + name;
    return r;
}

QStringList categories(TaskListModel& tasks) {
    QStringList list;
    for (int r = 0; r < tasks.count(); ++r)
        list.append(tasks.task(r).category);
    return list;
}

} // namespace

class DataFilesWiringTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { QDir(dataFolder()).removeRecursively(); }

    void creatingTheWindowLoadsEveryDataFileOnItsOwn() {
        writeData("locations.dat", "Boston\r\n[US States: CA]\r\n");
        writeData("categories.dat", "\xEF\xBB\xBF"
                                    "Dentist\r\n\r\nPlumber\r\n");
        // A settings file whose reading stops part way.
        writeData("settings.dat", "<%%eHost%%>proxy.local<%%/eHost%%>\r\n"
                                  "<%%cSubmitResults%%>perhaps<%%/cSubmitResults%%>\r\n"
                                  "<%%eImportScript%%>http://127.0.0.1/i<%%/eImportScript%%>\r\n");
        writeData("sett.dat", "0\xA5"
                              "2\xA5\r\n1\xA5\r\n4\r\n");

        ScriptedMessageBoxes boxes;
        TfrmMain w({}, boxes);
        QCOMPARE(w.dataFiles().folder(), dataFolder());
        QCOMPARE(w.state().tempItemsPath, dataFolder() + "/tempitems.dat");
        QCOMPARE(w.state().tempTasksPath, dataFolder() + "/temptasks.dat");
        QCOMPARE(w.lists().locations.lines(), (QStringList{"Boston", "[US States: CA]"}));
        QCOMPARE(w.lists().categories.lines(), (QStringList{"Dentist", "", "Plumber"}));
        QVERIFY(w.lists().categories.isChecked(0));
        QVERIFY(!w.lists().categories.isChecked(1));
        QVERIFY(w.lists().categories.isChecked(2));
        QVERIFY(w.lists().locations.isChecked(1));
        QCOMPARE(w.state().currentPage, 4);
        QCOMPARE(w.settings().ProxyHost, QString("proxy.local"));
        QCOMPARE(w.settings().ImportScriptURL, QString());
        QCOMPARE(w.settings().SearchRadius, QString("1000"));
        QVERIFY(boxes.shown().isEmpty());

        w.show();
        QVERIFY(w.close()); // the close steps autosave
        QCOMPARE(readData("categories.dat"), QByteArray("\xEF\xBB\xBF"
                                                        "Dentist\r\n\r\nPlumber\r\n"));
        QCOMPARE(readData("sett.dat"), QByteArray("0\xC2\xA5"
                                                  "2\xC2\xA5\r\n1\xC2\xA5\r\n4\r\n"));
        QCOMPARE(readData("temptasks.dat"), QByteArray());
    }

    void aFirstStartCreatesTheDataFolder() {
        ScriptedMessageBoxes boxes;
        TfrmMain w({}, boxes);
        QVERIFY(QFileInfo(dataFolder()).isDir());
        QCOMPARE(w.lists().categories.count(), 0);
        QVERIFY(w.settings() == Settings{});
        QCOMPARE(w.state().currentPage, -1);
    }

    void tasksAndResultsSavedByStopAreResumedWithC() {
        ScriptedMessageBoxes boxes;
        {
            LambdaRunner runner;
            TfrmMain first({}, boxes, &runner);
            for (const char* c : {"Bakery", "Dentist", "Florist", "Plumber"}) {
                const SearchTask task{c, "Boston", "", "", ""};
                first.lists().TaskDupList.insert(TaskKey(task));
                first.lists().tasks.append(task);
            }
            int calls = 0;
            runner.onTask = [&] {
                first.lists().results.append(record(first.state().CurrentCateg));
                if (++calls == 2)
                    first.stop(); // Stop while the second task runs
            };
            first.start(); // pending tasks: OK continues them
            QCOMPARE(categories(first.lists().tasks),
                     (QStringList{"Dentist", "Florist", "Plumber"}));
        }
        QCOMPARE(readData("temptasks.dat"),
                 QByteArray("Dentist^Boston^^^\r\nFlorist^Boston^^^\r\nPlumber^Boston^^^\r\n"));

        LambdaRunner runner;
        TfrmMain second({"c"}, boxes, &runner);
        QStringList ran;
        QList<int> listed;
        runner.onTask = [&] {
            ran.append(second.state().CurrentCateg);
            listed.append(second.lists().results.count());
        };
        second.show();
        QTRY_COMPARE_WITH_TIMEOUT(ran.size(), 3, 10000);
        QTRY_VERIFY(!second.state().runInProgress);
        QCOMPARE(ran, (QStringList{"Dentist", "Florist", "Plumber"}));
        QCOMPARE(listed.first(), 2); // the results came back before the run went on
        QCOMPARE(second.lists().results.record(0)[BusinessRecord::BusinessName], QString("Bakery"));
        QCOMPARE(second.lists().results.record(1)[BusinessRecord::BusinessName],
                 QString("Dentist"));
        QCOMPARE(second.lists().tasks.count(), 0);
        QCOMPARE(second.lists().TaskDupList.size(), 0);
        QCOMPARE(second.view().statusText(RunView::ActivityPanel),
                 QString("Process completed sucessfully!"));
        QCOMPARE(second.view().statusText(RunView::CountPanel), QString("2 items listed"));
        QVERIFY(boxes.texts().size() == 1); // only the pending-tasks question of the first run
    }

    void theExportButtonsFollowStartAndStop() {
        ScriptedMessageBoxes boxes;
        ScriptedFileDialogs dialogs;
        TfrmMain w({}, boxes);
        w.setFileDialogs(dialogs);
        QCOMPARE(w.btnExportAll->text(), QString("Export Data"));
        QCOMPARE(w.btnExportToKML->text(), QString("Export as KML"));
        auto* bar = w.btnStart->parentWidget()->layout();
        QCOMPARE(bar->indexOf(w.btnExportAll), bar->indexOf(w.btnStop) + 1);
        QCOMPARE(bar->indexOf(w.btnExportToKML), bar->indexOf(w.btnStop) + 2);
        w.show();

        w.btnExportAll->click();
        QCOMPARE(boxes.texts(), QStringList{"You don't have any data to save."});

        QTemporaryDir out;
        w.lists().results.append(record("Joe's"));
        w.lists().results.publishPending();
        w.lists().resultSelection.select(w.lists().results.index(0, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w.settings().ExportFields = "Business Name";
        dialogs.saveAnswer = out.filePath("joe");
        w.btnExportAll->click();
        QFile csv(out.filePath("joe.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QCOMPARE(csv.readAll(), QByteArray("\xEF\xBB\xBF\"Business Name\"\r\n\"Joe's\"\r\n"));

        // A KML file that cannot be written ends the command in the error box.
        QVERIFY(QDir(out.path()).mkdir(".kml"));
        dialogs.folderAnswer = out.path();
        boxes.clear();
        w.btnExportToKML->click();
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown().first().kind, MessageBoxes::Kind::Error);
        QVERIFY(boxes.texts().first().contains(".kml"));
    }
};

FERROVANE_TEST(DataFilesWiringTest)
#include "DataFilesWiringTest.moc"
