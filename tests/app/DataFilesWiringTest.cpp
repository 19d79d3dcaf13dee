#include "DataFolderFiles.h"
#include "WindowFixture.h"
#include "app/panels/ResultListPanel.h"
#include "data/DataFolder.h"
#include "platform/DataProtection.h"
#include "platform/OsVersion.h"
#include "support/ScriptedFileDialogs.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestMain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace ferrovane;
using namespace ferrovane::test;

namespace {

BusinessRecord record(const QString& name) {
    BusinessRecord r;
    r[BusinessRecord::BusinessName] = name;
    r[BusinessRecord::DetailsLink] = "http://127.0.0.1/details/" + name;
    return r;
}

// The saved runs kept aside in the data folder, results before tasks.
QStringList keptAside() {
    return QDir(dataFolder())
        .entryList({"temptasks.*.tsk", "tempitems.*.csv"}, QDir::Files, QDir::Name);
}

qsizetype informationBoxes(const ScriptedMessageBoxes& boxes) {
    return std::count_if(boxes.shown().begin(), boxes.shown().end(), [](const auto& shown) {
        return shown.kind == MessageBoxes::Kind::Information;
    });
}

// Every task gets no answer from the services.
class UnreachableRunner final : public TaskRunner {
public:
    void runTask(const SearchTask&) override {}
    QString lastTaskFailure() const override { return "key service: connection refused"; }
    TaskFailureKind lastTaskFailureKind() const override { return TaskFailureKind::NoConnection; }
};

QStringList categories(const TaskQueue& tasks) {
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

        WindowFixture f;
        ScriptedMessageBoxes& boxes = f.boxes;
        AppSession& w = f.session;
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

        f.window.show();
        QVERIFY(f.window.close()); // the close steps autosave
        QCOMPARE(readData("categories.dat"), QByteArray("\xEF\xBB\xBF"
                                                        "Dentist\r\n\r\nPlumber\r\n"));
        QCOMPARE(readData("sett.dat"), QByteArray("0\xC2\xA5"
                                                  "2\xC2\xA5\r\n1\xC2\xA5\r\n4\r\n"));
        QCOMPARE(readData("temptasks.dat"), QByteArray());
    }

    // A settings file that stopped loading part way was overwritten with defaults by the next
    // save (any check-mark click): it is kept aside first, and the user is told once. What was
    // read before the fault is written at once, or the next start would be at the defaults.
    void aFileThatDidNotLoadIsKeptAsideAndToldOnce() {
        const QByteArray broken = "<%%eHost%%>proxy.local<%%/eHost%%>\r\n"
                                  "<%%ePassword%%>secret<%%/ePassword%%>\r\n"
                                  "<%%eDelimiter%%>;<%%/eDelimiter%%>\r\n"
                                  "<%%cSubmitResults%%>perhaps<%%/cSubmitResults%%>\r\n"
                                  "<%%eImportScript%%>http://127.0.0.1/i<%%/eImportScript%%>\r\n";
        writeData("settings.dat", broken);
        WindowFixture f;
        const QStringList kept =
            QDir(dataFolder()).entryList({"settings.dat.*.unreadable"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QFile aside(dataFolder() + "/" + kept.first());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), broken);
        QCOMPARE(f.session.settings().ProxyHost, QString("proxy.local"));
        QVERIFY(readData("settings.dat").contains("<%%eHost%%>proxy.local<%%/eHost%%>"));

        f.window.show();
        QTRY_COMPARE(f.boxes.shown().size(), 1);
        QCOMPARE(f.boxes.shown().first().kind, MessageBoxes::Kind::Warning);
        QVERIFY(f.boxes.texts().first().contains("settings.dat"));
        QVERIFY(f.boxes.texts().first().contains(kept.first()));
        QTest::qWait(300);
        QCOMPARE(f.boxes.shown().size(), 1);

        SessionFixture again; // the same values, and nothing more is kept or told
        QCOMPARE(QDir(dataFolder()).entryList({"settings.dat.*.unreadable"}, QDir::Files).size(),
                 1);
        QVERIFY(again.session.loadProblems().isEmpty());
        QVERIFY(again.session.settings() == f.session.settings());
        QCOMPARE(again.session.settings().ProxyPassword, QString("secret"));
        QCOMPARE(again.session.settings().Delimiter, QString(";"));
        QCOMPARE(again.session.settings().ImportScriptURL, QString());
    }

    // In a folder that refuses the rename, the file could not be kept aside and nothing was
    // said. Root ignores folder permissions, so here every name the file could be kept under
    // is taken instead, which the rename refuses as well.
    void aFileThatCannotBeKeptAsideIsToldAndLeftAlone() {
        const QByteArray broken = "<%%eHost%%>h<%%/eHost%%><%%rNoProxy%%>no<%%/rNoProxy%%>";
        writeData("settings.dat", broken);
        const QDateTime now = QDateTime::currentDateTime();
        for (int s = -1; s < 60; ++s)
            writeData("settings.dat." + now.addSecs(s).toString("yyyyMMdd-hhmmss") + ".unreadable",
                      "taken");
        SessionFixture f;
        QCOMPARE(f.session.loadProblems().size(), 1);
        const QString told = f.session.loadProblems().first();
        QVERIFY2(told.contains("settings.dat") && told.contains("could not be kept aside"),
                 qPrintable(told));
        QCOMPARE(readData("settings.dat"), broken);
    }

    // Protected values from another machine (or with the key file gone) read as empty without
    // a word, and the next save wrote the empty values for good.
    void protectedValuesThatCannotBeReadAreToldAndStayStored() {
        QTemporaryDir elsewhere;
        DataProtection otherMachine(elsewhere.filePath("protection.key"), "other-machine");
        const QString password = *otherMachine.protect("proxy secret");
        const QString zep = *otherMachine.protect("zep secret");
        const QString proxies = *otherMachine.protect("10.0.0.1:8080\r\n");
        writeData("settings.dat",
                  ("<%%eUserName%%>me<%%/eUserName%%>\r\n<%%ePassword%%>" + password +
                   "<%%/ePassword%%>\r\n<%%eRandomProxies%%>" + proxies +
                   "<%%/eRandomProxies%%>\r\n<%%zepPassword%%>" + zep + "<%%/zepPassword%%>\r\n")
                      .toLatin1());

        WindowFixture f;
        QCOMPARE(f.session.settings().ProxyUserName, QString("me"));
        QCOMPARE(f.session.settings().ProxyPassword, QString());
        QVERIFY(f.session.settings().RandomProxyList.isEmpty());
        f.window.show();
        QTRY_COMPARE(f.boxes.shown().size(), 1);
        const QString told = f.boxes.texts().first();
        QVERIFY2(told.contains("the proxy password") && told.contains("the random proxy list") &&
                     told.contains("the ZEP account password") && told.contains("settings.dat"),
                 qPrintable(told));
        QVERIFY(QDir(dataFolder()).entryList({"settings.dat.*"}, QDir::Files).isEmpty());

        f.session.dataFiles().saveSettings(); // as every check-mark click does
        QByteArray saved = readData("settings.dat");
        for (const QString& stored : {password, zep, proxies})
            QVERIFY(saved.contains(stored.toLatin1()));

        // A value the user sets replaces the stored one; the others stay.
        f.session.settings().ProxyPassword = "new secret";
        f.session.dataFiles().saveSettings();
        f.session.settings().ProxyPassword.clear();
        f.session.dataFiles().saveSettings();
        saved = readData("settings.dat");
        QVERIFY(!saved.contains(password.toLatin1()));
        QVERIFY(saved.contains("<%%ePassword%%><%%/ePassword%%>"));
        QVERIFY(saved.contains(zep.toLatin1()));
        QVERIFY(saved.contains(proxies.toLatin1()));
    }

    void aFirstStartCreatesTheDataFolder() {
        SessionFixture f;
        AppSession& w = f.session;
        QVERIFY(QFileInfo(dataFolder()).isDir());
        QCOMPARE(w.lists().categories.count(), 0);
        QVERIFY(w.settings() == Settings{});
        QCOMPARE(w.state().currentPage, -1);
    }

    void tasksAndResultsSavedByStopAreResumedWithC() {
        {
            LambdaRunner runner;
            WindowFixture f({}, &runner);
            AppSession& first = f.session;
            for (const char* c : {"Bakery", "Dentist", "Florist", "Plumber"})
                first.tasks().addNew({c, "Boston", "", "", ""});
            int calls = 0;
            runner.onTask = [&](const SearchTask& task) {
                first.results().append(record(task.category));
                if (++calls == 2)
                    f.window.topBar().stop(); // Stop while the second task runs
            };
            f.window.topBar().start(); // pending tasks: OK continues them
            QCOMPARE(categories(first.tasks()), (QStringList{"Dentist", "Florist", "Plumber"}));
            // Only the pending-tasks question, asked by the window's side.
            QCOMPARE(f.boxes.texts(),
                     QStringList{"There are some pending tasks. Do you want continue from this "
                                 "point or delete all pending tasks?\r\nPress Ok to continue or "
                                 "press Cancel to cancel pending tasks."});
            QVERIFY(f.boxes.shown().first().withCancel);
        }
        QCOMPARE(readData("temptasks.dat"),
                 QByteArray("Dentist^Boston^^^\r\nFlorist^Boston^^^\r\nPlumber^Boston^^^\r\n"));

        LambdaRunner runner;
        WindowFixture g({"c"}, &runner);
        AppSession& second = g.session;
        QStringList ran;
        QList<int> listed;
        runner.onTask = [&](const SearchTask& task) {
            ran.append(task.category);
            listed.append(second.results().count());
        };
        QSignalSpy texts(&second.view(), &RunView::statusTextChanged);
        g.window.show();
        QTRY_COMPARE_WITH_TIMEOUT(ran.size(), 3, 10000);
        QTRY_VERIFY(!second.state().runInProgress);
        QCOMPARE(ran, (QStringList{"Dentist", "Florist", "Plumber"}));
        QCOMPARE(listed.first(), 2); // the results came back before the run went on
        QCOMPARE(second.results().record(0)[BusinessRecord::BusinessName], QString("Bakery"));
        QCOMPARE(second.results().record(1)[BusinessRecord::BusinessName], QString("Dentist"));
        QCOMPARE(second.tasks().count(), 0);
        QCOMPARE(second.tasks().keyCount(), 0);
        // The run ends, then the silent update check fetches (the test's update folder is
        // closed, so it ends without a word).
        QStringList activity;
        for (const QList<QVariant>& call : texts) {
            if (call.at(0).toInt() == RunView::ActivityPanel)
                activity.append(call.at(1).toString());
        }
        const qsizetype completed = activity.indexOf("Process completed sucessfully!");
        QVERIFY(completed >= 0);
        QCOMPARE(activity.indexOf("Getting web resource...", completed), completed + 1);
        QCOMPARE(second.view().statusText(RunView::CountPanel), QString("2 items listed"));
        QVERIFY(g.boxes.shown().isEmpty()); // a resume asks nothing
    }

    // A start without "c" holds empty lists, and so does a resume in the second before it
    // loads: a close or a Stop then wrote those empty lists over the saved run, and the next
    // resume found nothing. Now the saved files stay until a list was loaded or changed.
    void theSavedRunSurvivesAnEarlyCloseOrStop_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("close");
        QTest::newRow("close without c") << QStringList{} << true;
        QTest::newRow("Stop without c") << QStringList{} << false;
        QTest::newRow("close 300 ms into a resume") << QStringList{"c"} << true;
        QTest::newRow("Stop 300 ms into a resume") << QStringList{"c"} << false;
    }
    void theSavedRunSurvivesAnEarlyCloseOrStop() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, close);
        const QByteArray savedTasks = "Dentist^Boston^^^\r\nFlorist^Boston^^^\r\n";
        const QByteArray savedItems = "Bakery^^^Crumb^^^^^^^^^^^^^http://127.0.0.1/d/1\r\n";
        writeData("temptasks.dat", savedTasks);
        writeData("tempitems.dat", savedItems);
        LambdaRunner runner;
        WindowFixture f(arguments, &runner);
        bool acted = false;
        int tasksWhenActed = -1;
        f.window.show();
        QTimer::singleShot(300, &f.window, [&] {
            tasksWhenActed = f.session.tasks().count();
            close ? (void)f.window.close() : f.window.topBar().stop();
            acted = true;
        });
        QTRY_VERIFY(acted);
        QTRY_VERIFY(f.startButton()->isEnabled());
        QCOMPARE(tasksWhenActed, 0); // before the resume had loaded anything
        QCOMPARE(readData("temptasks.dat"), savedTasks);
        QCOMPARE(readData("tempitems.dat"), savedItems);
        QCOMPARE(readData("sett.dat").isEmpty(), false); // the autosave itself did run
        QVERIFY(keptAside().isEmpty()); // nothing written, so nothing kept aside or told
        QCOMPARE(informationBoxes(f.boxes), 0);
    }

    // Started without "c", one press of Space (the focus is on Start) and a Stop replaced the
    // saved run of an earlier session without a word. It is kept aside, told once, and the
    // kept task file loads back with Load Tasks.
    void aStartWithoutCKeepsTheEarlierRunAside() {
        const QByteArray savedTasks = "Saved^Rome^^^\r\nOther^Oslo^NO^^\r\n";
        const QByteArray savedItems = "Bakery^^^Crumb^^^^^^^^^^^^^http://127.0.0.1/d/1^p-1\r\n";
        writeData("temptasks.dat", savedTasks);
        writeData("tempitems.dat", savedItems);
        LambdaRunner runner;
        WindowFixture f({}, &runner);
        AppSession& w = f.session;
        w.categories().append("Dentist", true);
        w.locations().append("Boston", true);
        runner.onTask = [&](const SearchTask& task) {
            w.results().append(record(task.category + QString::number(w.results().count())));
            f.window.topBar().stop();
        };
        QTest::keyClick(f.startButton(), Qt::Key_Space);

        const QStringList kept = keptAside();
        QCOMPARE(kept.size(), 2);
        const QString itemsKept = dataFolder() + "/" + kept.at(0);
        const QString tasksKept = dataFolder() + "/" + kept.at(1);
        QVERIFY2(kept.at(0).startsWith("tempitems.") && kept.at(1).startsWith("temptasks.") &&
                     kept.at(0).mid(10).chopped(4) == kept.at(1).mid(10).chopped(4),
                 qPrintable(kept.join(' ')));
        QCOMPARE(readData(qPrintable(kept.at(0))), savedItems);
        QCOMPARE(readData(qPrintable(kept.at(1))), savedTasks);
        QCOMPARE(readData("temptasks.dat"), QByteArray("Dentist^Boston^^^\r\n"));
        QVERIFY(readData("tempitems.dat").startsWith("^^^Dentist0^"));
        QCOMPARE(f.boxes.shown().size(), 1);
        QCOMPARE(f.boxes.shown().first().kind, MessageBoxes::Kind::Information);
        QCOMPARE(f.boxes.texts().first(),
                 "The run saved earlier was not loaded in this session, so it was kept aside "
                 "before this session saved its own:\n\nPending tasks: \"" +
                     QDir::toNativeSeparators(tasksKept) +
                     "\" (\"Load Tasks\" opens it)\nResults: \"" +
                     QDir::toNativeSeparators(itemsKept) + "\"");

        // Load Tasks lists the kept file and gives its tasks back; its autosave tells nothing.
        f.dialogs.openAnswer = tasksKept;
        f.window.taskPanel().loadTasks();
        QVERIFY(QDir::match(f.dialogs.openRequests.last().filter.section('|', 1),
                            QFileInfo(tasksKept).fileName()));
        QCOMPARE(categories(w.tasks()), (QStringList{"Dentist", "Saved", "Other"}));
        QCOMPARE(w.tasks().task(2).state, QString("NO"));
        // The results load's dialog lists the kept results file too.
        f.window.taskPanel().loadResultsButton()->click();
        QVERIFY(QDir::match(f.dialogs.openRequests.last().filter.section('|', 1),
                            QFileInfo(itemsKept).fileName()));

        // Start (pending tasks: OK goes on) and Stop again: written over, not kept again.
        QTest::keyClick(f.startButton(), Qt::Key_Space);
        QCOMPARE(informationBoxes(f.boxes), 1);
        QCOMPARE(keptAside(), kept);
        QCOMPARE(readData("temptasks.dat"),
                 QByteArray("Dentist^Boston^^^\r\nSaved^Rome^^^\r\nOther^Oslo^NO^^\r\n"));
        QCOMPARE(readData(qPrintable(kept.at(1))), savedTasks);
        f.window.close();
        QCOMPARE(informationBoxes(f.boxes), 1);
        QCOMPARE(keptAside(), kept);
    }

    // The data files opened the kept-aside box themselves, from below the window's side. Now
    // the window's side tells it, once, for each command that autosaves; and when a file
    // fails after the run was kept aside, where it went is told before the error.
    void everyAutosaveTellsTheRunKeptAsideOnce_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("checkMarksFail");
        for (const char* command : {"Stop", "close", "connection lost", "delete tasks",
                                    "delete results", "Load Tasks", "Load RESULTS"})
            QTest::newRow(command) << QString(command) << false;
        QTest::newRow("Stop, then a file fails") << "Stop" << true;
    }
    void everyAutosaveTellsTheRunKeptAsideOnce() {
        QFETCH(QString, command);
        QFETCH(bool, checkMarksFail);
        const QByteArray savedTasks = "Saved^Rome^^^\r\n";
        const QByteArray savedItems = "Bakery^^^Crumb^^^^^^^^^^^^^http://127.0.0.1/d/1\r\n";
        writeData("temptasks.dat", savedTasks);
        writeData("tempitems.dat", savedItems);
        UnreachableRunner runner;
        WindowFixture f({}, &runner);
        AppSession& w = f.session;
        f.showAfterStartUp();
        if (checkMarksFail)
            QVERIFY(QDir(dataFolder()).mkpath("sett.dat"));
        w.tasks().addNew({"Dentist", "Boston", "", "", ""});
        w.tasks().addNew({"Florist", "Boston", "", "", ""});
        w.results().append(record("Joe"));
        w.results().append(record("Ann"));
        w.results().model().publishPending();
        const auto firstRow = QItemSelectionModel::Select | QItemSelectionModel::Rows;
        w.tasks().selection().select(w.tasks().model().index(0, 0), firstRow);
        w.results().selection().select(w.results().model().index(0, 0), firstRow);
        if (command == "connection lost") {
            for (int task = 0; task < 2; ++task)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Task kept, no connection"));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Connection failed: "));
        }
        if (command == "Stop")
            f.window.topBar().stop();
        else if (command == "close")
            QVERIFY(f.window.close());
        else if (command == "connection lost")
            QTest::mouseClick(f.startButton(), Qt::LeftButton); // OK goes on with the tasks
        else if (command == "delete tasks")
            f.window.taskPanel().deleteSelected();
        else if (command == "delete results")
            f.window.resultPanel().deleteSelected();
        else if (command == "Load Tasks")
            f.window.taskPanel().loadTasks(); // cancelled
        else if (command == "Load RESULTS")
            f.window.taskPanel().loadResults(); // cancelled

        const QStringList kept = keptAside();
        QCOMPARE(kept.size(), 2);
        QCOMPARE(readData(qPrintable(kept.at(0))), savedItems);
        QCOMPARE(readData(qPrintable(kept.at(1))), savedTasks);
        QStringList told;
        for (const auto& shown : f.boxes.shown()) {
            if (shown.kind != MessageBoxes::Kind::Confirmation)
                told.append(shown.text);
        }
        const QString keptText =
            "The run saved earlier was not loaded in this session, so it was kept aside before "
            "this session saved its own:\n\nPending tasks: \"" +
            QDir::toNativeSeparators(dataFolder() + "/" + kept.at(1)) +
            "\" (\"Load Tasks\" opens it)\nResults: \"" +
            QDir::toNativeSeparators(dataFolder() + "/" + kept.at(0)) + "\"";
        QCOMPARE(told.size(), checkMarksFail ? 2 : 1);
        QCOMPARE(told.first(), keptText);
        QCOMPARE(informationBoxes(f.boxes), 1);
        if (checkMarksFail) {
            QCOMPARE(f.boxes.shown().last().kind, MessageBoxes::Kind::Error);
            QVERIFY2(told.last().contains("sett.dat"), qPrintable(told.last()));
        }
    }

    // A session that resumed the saved run writes over it on Stop, as it always did.
    void aResumedRunIsSavedOverTheRunItLoaded() {
        writeData("temptasks.dat", "Dentist^Boston^^^\r\nFlorist^Boston^^^\r\n");
        writeData("tempitems.dat", "Bakery^^^Crumb^^^^^^^^^^^^^http://127.0.0.1/d/1\r\n");
        LambdaRunner runner;
        WindowFixture f({"c"}, &runner);
        bool stopped = false;
        runner.onTask = [&](const SearchTask& task) {
            f.session.results().append(record(task.category));
            f.window.topBar().stop();
            stopped = true;
        };
        f.window.show();
        QTRY_VERIFY_WITH_TIMEOUT(stopped, 10000);
        QTRY_VERIFY(f.startButton()->isEnabled());
        QCOMPARE(readData("temptasks.dat"),
                 QByteArray("Dentist^Boston^^^\r\nFlorist^Boston^^^\r\n"));
        const QByteArray items = readData("tempitems.dat");
        QVERIFY2(items.startsWith("Bakery^") && items.contains("\r\n^^^Dentist^"),
                 items.constData());
        QVERIFY(keptAside().isEmpty());
        QCOMPARE(informationBoxes(f.boxes), 0);
    }

    void theExportButtonsFollowStartAndStop() {
        WindowFixture f;
        ScriptedMessageBoxes& boxes = f.boxes;
        ScriptedFileDialogs& dialogs = f.dialogs;
        AppSession& w = f.session;
        auto* exportCsv = f.window.findChild<QPushButton*>("exportCsvButton");
        auto* exportKml = f.window.findChild<QPushButton*>("exportKmlButton");
        QCOMPARE(exportCsv->text(), QString("Export Data"));
        QCOMPARE(exportKml->text(), QString("Export as KML"));
        auto* bar = f.startButton()->parentWidget()->layout();
        QCOMPARE(bar->indexOf(exportCsv), bar->indexOf(f.stopButton()) + 1);
        QCOMPARE(bar->indexOf(exportKml), bar->indexOf(f.stopButton()) + 2);
        f.window.show();

        exportCsv->click();
        QCOMPARE(boxes.texts(), QStringList{"You don't have any data to save."});

        QTemporaryDir out;
        w.results().append(record("Joe's"));
        w.results().model().publishPending();
        w.results().selection().select(w.results().model().index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w.settings().ExportFields = "Business Name";
        dialogs.saveAnswer = out.filePath("joe");
        exportCsv->click();
        QFile csv(out.filePath("joe.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QCOMPARE(csv.readAll(), QByteArray("\xEF\xBB\xBF\"Business Name\"\r\n\"Joe's\"\r\n"));

        // A KML file that cannot be written ends the command in the error box.
        QVERIFY(QDir(out.path()).mkdir("No address.kml"));
        dialogs.folderAnswer = out.path();
        boxes.clear();
        exportKml->click();
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown().first().kind, MessageBoxes::Kind::Error);
        QVERIFY(boxes.texts().first().contains("No address.kml"));
    }
};

FERROVANE_TEST(DataFilesWiringTest)
#include "DataFilesWiringTest.moc"
