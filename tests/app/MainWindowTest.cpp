/*
 * Drives a MainWindow through a WindowFixture, which holds the window, its session and scripted
 * message boxes, and checks what a user sees and gets: title, status panels, list columns, focus,
 * icon, and how Start, errors, closing and resuming behave. Most cases build a fresh fixture, show
 * the window and let the start-up step run before they assert anything. Status text is read both
 * through the fixture's panelText and through the session's RunView, and signals on that view are
 * spied to count writes. The last case starts the real executable twice to check that one data
 * folder admits only one running copy.
 */
#include "WindowFixture.h"
#include "app/DesktopIdentity.h"
#include "app/Edition.h"
#include "app/panels/CategoryListPanel.h"
#include "app/panels/ResultListPanel.h"
#include "common/AppError.h"
#include "data/DataFolder.h"
#include "engine/TaskRunner.h"
#include "support/EventCounter.h"
#include "support/TestMain.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace ferrovane;
using namespace ferrovane::test;

namespace {

// Collects the horizontal header caption of every column of the view's model, in column order, so
// a whole header row can be compared in one QCOMPARE.
QStringList headers(QTableView* view) {
    QStringList list;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        list.append(view->model()->headerData(c, Qt::Horizontal).toString());
    return list;
}

// Counts the recorded emissions whose second argument equals text. For statusTextChanged, whose
// arguments are (panel, text), this counts how often a text was written to any panel.
int count(const QSignalSpy& spy, const QString& text) {
    int n = 0;
    for (const QList<QVariant>& call : spy)
        n += call.at(1).toString() == text ? 1 : 0;
    return n;
}

} // namespace

class MainWindowTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Waiting until the window is exposed makes sure it is shown and laid out before captions,
    // parents and widths are read.
    void showsCaptionListsAndStatusBar() {
        WindowFixture f;
        MainWindow& w = f.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QString("Ferrovane 4.21"));
        QCOMPARE(f.panelText(RunView::PagePanel), QString("Page:"));
        QCOMPARE(f.panelText(RunView::CountPanel), QString("0 items listed"));
        QCOMPARE(f.panelText(RunView::ProgressLabelPanel), QString("Progress:"));
        // The progress bar must sit inside the gauge panel of the status bar, not directly on the
        // bar.
        QCOMPARE(w.progressBar()->parentWidget(), w.statusPanel(RunView::GaugePanel));
        QTableView* tasks = w.taskPanel().list();
        QTableView* results = w.resultPanel().list();
        QCOMPARE(headers(tasks),
                 (QStringList{"Task ID", "Category", "Location", "State", "City", "Zip Code"}));
        // The result list has 17 columns, so index 16 is the last one.
        QCOMPARE(headers(results).size(), 17);
        QCOMPARE(headers(results).at(16), QString("Details Link"));
        QCOMPARE(tasks->columnWidth(0), 80);
        QCOMPARE(tasks->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(f.startButton()->text(), QString("Start"));
        QCOMPARE(f.stopButton()->text(), QString("Stop"));
    }

    void theLastTextOfABurstIsOnScreenAndTheStatusBarKeepsItsLayout() {
        WindowFixture f;
        MainWindow& w = f.window;
        w.show();
        w.startupTimer()->stop(); // nothing but the burst writes to the status bar
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        EventCounter requests(QEvent::LayoutRequest);
        w.statusBar()->installEventFilter(&requests);
        // Posted events left over from showing the window are delivered first, and the counter is
        // reset afterwards, so only layout requests caused by the burst are counted.
        QCoreApplication::sendPostedEvents();
        requests.count = 0;

        RunView& view = f.session.view();
        view.setGaugeMax(2000);
        for (int i = 1; i <= 2000; ++i) {
            // i % 7 dots in front of the number make the text length change on every write, for
            // example i = 9 gives "..9" and i = 14 gives "14", so any resizing of the panel would
            // show up as a layout request.
            view.setStatusText(RunView::ActivityPanel, QString(i % 7, '.') + QString::number(i));
            view.setStatusText(RunView::CountPanel, QString::number(i) + " items listed");
            view.setGaugePosition(i);
        }
        view.setStatusText(RunView::ActivityPanel, "Process completed sucessfully!");
        // QTRY polls until the expected text appears or the default timeout passes, so the label
        // may reach the last text some time after the writes.
        QTRY_COMPARE(f.panelText(RunView::ActivityPanel),
                     QString("Process completed sucessfully!"));
        QTRY_COMPARE(f.panelText(RunView::CountPanel), QString("2000 items listed"));
        QTRY_COMPARE(w.progressBar()->value(), 2000);
        // A layout request still in the queue is delivered here, so that it would be counted
        // before the comparison.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(requests.count, 0);
    }

    // Showing the window runs the start-up step: Start is disabled and then enabled again, exactly
    // two changes in that order, and afterwards the start-up timer is no longer active, so the
    // step does not repeat.
    void startupStepRunsOnceAndReenablesStart() {
        WindowFixture f;
        QSignalSpy spy(&f.session.view(), &RunView::startEnabledChanged);
        f.window.show();
        QTRY_COMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toBool(), false);
        QCOMPARE(spy.at(1).at(0).toBool(), true);
        QVERIFY(f.startButton()->isEnabled());
        QVERIFY(!f.window.startupTimer()->isActive());
    }

    // Start is disabled while the step runs, which moves the focus on to Stop; Space right
    // after the start would then stop and autosave.
    void startHasTheFocusAfterTheStartUpStep_data() {
        // Each row decides whether a simulated user moves the focus to the category list while
        // Start is disabled.
        QTest::addColumn<bool>("userMovesFocus");
        QTest::newRow("untouched") << false;
        QTest::newRow("moved to the category list meanwhile") << true;
    }

    void startHasTheFocusAfterTheStartUpStep() {
        QFETCH(bool, userMovesFocus);
        WindowFixture f;
        QWidget* categories = f.window.categoryPanel().list();
        QSignalSpy step(&f.session.view(), &RunView::startEnabledChanged);
        // The lambda runs when Start is disabled and moves the focus as a user would; with the
        // window as context it is disconnected when the window is destroyed.
        connect(&f.session.view(), &RunView::startEnabledChanged, &f.window, [&](bool enabled) {
            if (!enabled && userMovesFocus)
                categories->setFocus();
        });
        // Before the window is shown, Start already holds the focus.
        QCOMPARE(f.window.focusWidget(), f.startButton());
        f.window.show();
        QTRY_COMPARE(step.count(), 2);
        // Focus must return to Start only when the user left it alone; a focus the user moved
        // elsewhere is kept.
        QCOMPARE(f.window.focusWidget(), userMovesFocus ? categories : f.startButton());
    }

    void carriesTheProgramIconAndNamesItsDesktopEntry() {
        // The desktop file name is read after announceToDesktop(), and a .desktop file of that
        // name must exist in the source tree's packaging folder.
        announceToDesktop();
        const QString entry = QStringLiteral(FERROVANE_SOURCE_DIR "/packaging/") +
                              QGuiApplication::desktopFileName() + QStringLiteral(".desktop");
        QVERIFY2(QFile::exists(entry), qPrintable(entry));
        WindowFixture f;
        const QIcon icon = f.window.windowIcon();
        QVERIFY(!icon.isNull());
        // QIcon::pixmap never returns a pixmap larger than asked, so equal sizes show that the
        // icon provides full-size images at 32, 48 and 256 pixels.
        for (const int size : {32, 48, 256})
            QCOMPARE(icon.pixmap(size).size(), QSize(size, size));
    }

    // Every service of the test is a closed port: the run used to end "sucessfully" with 0
    // items and no word of why. It tells that the connection failed and why, on the panel and
    // on standard error, and keeps the task for the next Start.
    void clickingStartRunsAndFinishes() {
        WindowFixture f;
        f.session.settings().RandomDelay = ""; // the search's requests fail at once
        f.session.categories().append("Dentist", true);
        f.session.locations().append("Boston", true);
        f.window.show();
        // The same text must appear on the activity panel and as a warning on standard error.
        const QString text = "Connection failed: 1 task kept. Check the connection and the proxy "
                             "settings, then press Start to go on. 1 task got no answer (key "
                             "service: connection refused).";
        // ignoreMessage makes the test fail if the warning is not emitted, so both warnings are
        // required, and they must be registered before the click that triggers them.
        QTest::ignoreMessage(QtWarningMsg,
                             "Task kept, no connection: Dentist in Boston (key service: connection "
                             "refused)");
        QTest::ignoreMessage(QtWarningMsg, qPrintable(text));
        QTest::mouseClick(f.startButton(), Qt::LeftButton);
        QTRY_COMPARE(f.panelText(RunView::ActivityPanel), text);
        // After the run the page panel shows its caption with no number.
        QTRY_COMPARE(f.panelText(RunView::PagePanel), QString("Page: "));
        QCOMPARE(f.session.tasks().count(), 1);
    }

    void anEscapingErrorIsShownAndStartWorksAgain() {
        // The runner calls onTask for each task, which lets the test throw from inside the run.
        LambdaRunner runner;
        WindowFixture f({}, &runner);
        f.session.categories().append("Dentist", true);
        f.session.locations().append("Boston", true);
        bool fail = true;
        runner.onTask = [&](const SearchTask&) {
            if (fail)
                throw AppError("Database error: no such column: zipcodes");
        };
        // start() is called directly, and the error box is checked at once, so it must have been
        // shown before start() returns.
        f.window.topBar().start();
        QCOMPARE(f.boxes.shown().size(), 1);
        QCOMPARE(f.boxes.shown().first().kind, MessageBoxes::Kind::Error);
        QCOMPARE(f.boxes.shown().first().text, QString("Database error: no such column: zipcodes"));
        // The failed run must not be left marked as in progress, otherwise Start would be refused.
        QVERIFY(!f.session.state().runInProgress);
        fail = false;
        // The answer is given before start() because the question about the pending task is asked
        // during that call.
        f.boxes.answer({true}); // continue the pending task
        f.window.topBar().start();
        QTRY_COMPARE(f.panelText(RunView::ActivityPanel),
                     QString("Process completed sucessfully!"));
    }

    void closingAsksOnlyWithResultsAndAlwaysAutosaves() {
        WindowFixture f;
        MainWindow& w = f.window;
        QSignalSpy saves(&f.session.view(), &RunView::statusTextChanged);
        w.show();
        // A single empty record is enough to make closing ask first.
        f.session.results().append(BusinessRecord{});
        f.boxes.answer({false});
        // Answering no keeps the window open and writes no autosave.
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(count(saves, "Data saved!"), 0);
        QCOMPARE(f.boxes.texts().first(),
                 QString("If you close your application you will lose your current results in "
                         "case you didn't saved them. Do you want to close application now?"));
        f.boxes.answer({true});
        // Answering yes closes, autosaves once and requests a stop of any run.
        QVERIFY(w.close());
        QCOMPARE(count(saves, "Data saved!"), 1);
        QVERIFY(f.session.state().stopRequested);

        // A second fixture without results must close without any box and still autosave once.
        WindowFixture empty;
        QSignalSpy emptySaves(&empty.session.view(), &RunView::statusTextChanged);
        empty.window.show();
        QVERIFY(empty.window.close());
        QVERIFY(empty.boxes.shown().isEmpty());
        QCOMPARE(count(emptySaves, "Data saved!"), 1);
    }

    void aFailingAutosaveAtCloseIsShownAndTheWindowCloses() {
        WindowFixture f;
        // One task is added so that the close has tasks to write.
        f.session.tasks().addNew({"Dentist", "Boston", "", "", ""});
        // The tasks path points into a folder that does not exist, so the autosave cannot create
        // its file; the window must still close and show a single box about it.
        f.session.state().tempTasksPath = f.session.dataFiles().folder() + "/missing/temptasks.dat";
        // Results an earlier test saved would be kept aside first, and that told as well.
        QFile::remove(f.session.state().tempItemsPath);
        f.window.show();
        QVERIFY(f.window.close());
        QCOMPARE(f.boxes.shown().size(), 1);
        QVERIFY2(f.boxes.texts().first().startsWith("Cannot create file"),
                 qPrintable(f.boxes.texts().first()));
    }

    void firstArgumentCSelectsResume() {
        // "c" as the first argument selects resume; the arguments that follow do not cancel it,
        // and with no arguments resume stays off.
        SessionFixture resume({"c", "x"});
        QVERIFY(resume.session.state().resumeRequested);
        SessionFixture plain;
        QVERIFY(!plain.session.state().resumeRequested);
    }

    // The lock lay in the runtime folder, so two copies with different runtime folders both
    // ran on one data folder and overwrote each other's saves. One data folder, one program.
    void aSecondCopyOfTheProgramEndsAtOnce_data() {
        QTest::addColumn<QString>("variable"); // what the second copy has of its own
        QTest::addColumn<bool>("refused");
        QTest::newRow("same folders") << QString() << true;
        QTest::newRow("another runtime folder, the same data folder") << "XDG_RUNTIME_DIR" << true;
        QTest::newRow("another data folder") << "XDG_DATA_HOME" << false;
    }
    void aSecondCopyOfTheProgramEndsAtOnce() {
        QFETCH(QString, variable);
        QFETCH(bool, refused);
        // The lock path follows only XDG_DATA_HOME, through DataFolderPath and InstanceGuid, so
        // both copies look for the same file unless that variable differs.
        const auto lockIn = [](const QProcessEnvironment& environment) {
            return DataFolderPath(environment.value("XDG_DATA_HOME")) + "/" + InstanceGuid +
                   ".lock";
        };
        const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A lock left by an earlier run is removed so that the wait below sees the lock of this
        // first copy.
        QFile::remove(lockIn(environment));
        QProcess first;
        first.setProgram(FERROVANE_EXECUTABLE);
        first.start();
        QVERIFY(first.waitForStarted());
        // Up to 10 s is allowed for the first copy to start and create its lock.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lockIn(environment)), 10000);

        QTemporaryDir own;
        // Owner-only access is required for a directory used as XDG_RUNTIME_DIR, so the temporary
        // folder is restricted before the second copy may use it.
        QFile::setPermissions(own.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
        QProcessEnvironment secondEnvironment = environment;
        // In the "same folders" row the second copy inherits the first copy's environment
        // unchanged.
        if (!variable.isEmpty())
            secondEnvironment.insert(variable, own.path());
        QProcess second;
        second.setProgram(FERROVANE_EXECUTABLE);
        second.setProcessEnvironment(secondEnvironment);
        second.start();
        // A refused copy must end by itself within 10 s, normally and with exit code 0.
        if (refused) {
            QVERIFY(second.waitForFinished(10000));
            QCOMPARE(second.exitStatus(), QProcess::NormalExit);
            QCOMPARE(second.exitCode(), 0);
        } else {
            // A copy with its own data folder creates its own lock there and keeps running.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lockIn(secondEnvironment)), 10000);
            QCOMPARE(second.state(), QProcess::Running);
            second.kill();
            second.waitForFinished();
        }
        // In every row the first copy must still be running at the end.
        QCOMPARE(first.state(), QProcess::Running);
        first.kill();
        first.waitForFinished();
    }
};

FERROVANE_TEST(MainWindowTest)
#include "MainWindowTest.moc"
