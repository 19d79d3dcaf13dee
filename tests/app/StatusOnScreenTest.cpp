/*
 * Checks through a full window fixture that activity texts set during long stretches of work are
 * actually painted on the activity panel, not merely stored in it. Each test records what the
 * panel paints through DrawnActivity, then drives the program: a Stop while a large results list
 * is loaded, or a resume from task and item files left in the data folder. It then looks for the
 * expected texts, and their order, in the recorded list. The data folder is emptied before each
 * test, so files from one test cannot start a resume in the next.
 */
#include "DataFolderFiles.h"
#include "WindowFixture.h"
#include "data/DataFolder.h"
#include "platform/OsVersion.h"
#include "support/ActivityTexts.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <vector>

using namespace ferrovane;
using namespace ferrovane::test;

namespace {

// What the activity panel of the window drew, in order.
struct DrawnActivity {
    // Declared before painted because members are initialised in declaration order, and painted's
    // constructor receives this pointer.
    StatusPanel* panel;
    PaintedTexts painted;

    explicit DrawnActivity(WindowFixture& f)
        : panel(f.window.statusPanel(RunView::ActivityPanel))
        , painted(panel, [this] { return panel->text(); }) {}

    const QStringList& texts() const { return painted.texts; }
};

} // namespace

// Texts that stand while the program works without returning to the event loop are drawn,
// not only set: the status bar's pacing used to leave the text before them on the screen.
class StatusOnScreenTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function, so temp task and item files from an earlier test never look
    // like a run to resume.
    void init() { QDir(dataFolder()).removeRecursively(); }

    void theAutosaveOfALongResultsListIsAnnouncedOnTheScreen() {
        WindowFixture f;
        // A list this large makes the autosave at Stop write a file of more than 100000 bytes,
        // which the last check requires.
        std::vector<BusinessRecord> rows(100000);
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i][BusinessRecord::BusinessName] = QString("Business %1").arg(i);
            rows[i][BusinessRecord::DetailsLink] = QString("http://127.0.0.1/d/%1").arg(i);
        }
        f.session.results().addLoaded(std::move(rows));
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.window.startupTimer()->stop(); // no update check in between
        DrawnActivity drawn(f);

        // A request has just been drawn when Stop comes.
        f.session.view().setStatusText(RunView::ActivityPanel, "Getting web resource...No Proxy");
        QTRY_COMPARE(drawn.texts().value(drawn.texts().size() - 1),
                     QString("Getting web resource...No Proxy"));
        f.stopButton()->click();

        QTRY_COMPARE(f.panelText(RunView::ActivityPanel), QString("Data saved!"));
        // Saving must have been drawn, and the search for Data saved! starts at its index, so only
        // a Data saved! drawn after it counts.
        const qsizetype saving = drawn.texts().indexOf("Saving data automatically...");
        QVERIFY2(saving >= 0, qPrintable(drawn.texts().join(" | ")));
        QTRY_VERIFY(drawn.texts().indexOf("Data saved!", saving) > saving);
        QVERIFY(QFile(dataFolder() + "/tempitems.dat").size() > 100000);
    }

    void theResumeStepsTextsAreDrawnBeforeTheRunGoesOn() {
        QDir().mkpath(dataFolder());
        QFile tasks(dataFolder() + "/temptasks.dat");
        QVERIFY(tasks.open(QIODevice::WriteOnly));
        // Two pending tasks in the caret-separated task format, so the run reaches a second task
        // and the wait for ran == 2 can end.
        tasks.write("Dentist^Boston^^^\r\nFlorist^Boston^^^\r\n");
        tasks.close();
        QFile items(dataFolder() + "/tempitems.dat");
        QVERIFY(items.open(QIODevice::WriteOnly));
        items.write("Bakery^^^Crumb^^^^^^^^^^^^^http://127.0.0.1/d/1\r\n");
        items.close();

        LambdaRunner runner;
        WindowFixture f({"c"}, &runner);
        DrawnActivity drawn(f);
        QStringList drawnBeforeFirstTask;
        int ran = 0;
        // Copies what was drawn at the moment the runner reaches the first task, so each expected
        // text must already be painted by then, not merely queued.
        runner.onTask = [&](const SearchTask&) {
            if (ran++ == 0)
                drawnBeforeFirstTask = drawn.texts();
        };
        f.window.show();
        QTRY_COMPARE_WITH_TIMEOUT(ran, 2, 10000);
        const QString drawnList = drawnBeforeFirstTask.join(" | ");
        for (const char* text :
             {"Wait...loading tasks...", "Wait...loading items...", "Searching..."})
            QVERIFY2(drawnBeforeFirstTask.contains(text), qPrintable(drawnList));
        QVERIFY2(drawnBeforeFirstTask.indexOf("Searching...") >
                     drawnBeforeFirstTask.indexOf("Wait...loading items..."),
                 qPrintable(drawnList));
    }
};

FERROVANE_TEST(StatusOnScreenTest)
#include "StatusOnScreenTest.moc"
