/*
 * Drives the run controller through a RunFixture whose view, task lists, message boxes, search
 * runner, hooks and shared state the tests arrange and then inspect. Each test adds checked
 * categories and locations or pending task rows, scripts the runner's per-call failures, lost
 * connections, post problems and a per-task callback, then calls start, stop or startUp. It then
 * checks which category|location pairs were searched and in what order, which rows and keys
 * remain, the recorded calls such as disconnect and autosave, and the panel texts. Warnings on
 * standard error are pinned exactly with QTest::ignoreMessage and failOnWarning.
 */
#include "RunFixture.h"

#include "common/AppError.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace ferrovane;
using namespace ferrovane::test;

namespace {

// Asks for a resume, with empty autosave files in the test home for as long as it lives.
struct SavedRunFiles {
    // Held by reference and read again in the destructor, so the fixture must outlive this object.
    RunFixture& f;
    explicit SavedRunFiles(RunFixture& fixture)
        : f(fixture) {
        const QDir home(testHome());
        f.state.resumeRequested = true;
        f.state.tempTasksPath = home.filePath("temptasks.dat");
        f.state.tempItemsPath = home.filePath("tempitems.dat");
        // Opening each path WriteOnly creates it or truncates it to zero length; if either cannot
        // be opened, qFatal aborts the whole test binary rather than just this test.
        for (const QString& name : {f.state.tempTasksPath, f.state.tempItemsPath}) {
            QFile file(name);
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot write %s", qPrintable(name));
        }
    }
    // Removes whatever paths the fixture's state holds at destruction time, so a test that changes
    // tempTasksPath or tempItemsPath after construction leaves the original files behind.
    ~SavedRunFiles() {
        QFile::remove(f.state.tempTasksPath);
        QFile::remove(f.state.tempItemsPath);
    }
    // Copying is deleted so that each pair of files is removed exactly once.
    SavedRunFiles(const SavedRunFiles&) = delete;
    SavedRunFiles& operator=(const SavedRunFiles&) = delete;
};

} // namespace

// Each private slot is one QTest function, and a slot ending in _data supplies the rows for the
// slot of the same name without the suffix; every test builds its own RunFixture, so no state
// carries over between tests.
class RunControllerTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // With nothing checked and no pending rows, start searches nothing and shows no question, yet
    // it still ends the run normally; setting the page panel to "Page: 3" first shows that the end
    // resets it to "Page: ".
    void startWithNothingCheckedCompletesAtOnce() {
        RunFixture f;
        f.view.setStatusText(RunView::PagePanel, "Page: 3");
        f.run.start();
        QVERIFY(f.runner.searched.isEmpty());
        QVERIFY(f.boxes.shown().isEmpty());
        QCOMPARE(f.view.statusText(RunView::ActivityPanel),
                 QString("Process completed sucessfully!"));
        QCOMPARE(f.view.statusText(RunView::PagePanel), QString("Page: "));
        QVERIFY(!f.state.runInProgress);
    }

    // Checked categories are paired with checked locations in category-major order, 2 × 2 = 4
    // searches; the parenthesised zip in "(90210),United States" loses its brackets in the search
    // string and becomes the task's zip.
    void startPreparesAndRunsEveryCheckedPair() {
        RunFixture f;
        f.check(f.lists.categories, {"Dentist", "Baker"}, {0, 1});
        f.check(f.lists.locations, {"Boston", "(90210),United States"}, {0, 1});
        f.run.start();
        QCOMPARE(f.runner.searched, (QStringList{"Dentist|Boston", "Dentist|90210,United States",
                                                 "Baker|Boston", "Baker|90210,United States"}));
        // Both the rows and their keys must be gone once every task has run.
        QCOMPARE(f.lists.tasks.count(), 0);
        QVERIFY(f.lists.tasks.keyCount() == 0);
        QCOMPARE(f.runner.lastTask.zip, QString("90210"));
    }

    // Pending rows take precedence over the checked lists: the single question, answered OK, runs
    // only Baker|Rome, and the checked Dentist|Boston pair is never searched.
    void pendingRowsAnsweredOkRunOnlyThem() {
        RunFixture f;
        f.check(f.lists.categories, {"Dentist"}, {0});
        f.check(f.lists.locations, {"Boston"}, {0});
        f.addPending({"Baker", "Rome", "", "", ""});
        f.boxes.answer({true});
        f.run.start();
        QCOMPARE(f.boxes.texts(), QStringList{RunFixture::PendingQuestion});
        // The pending question must offer a Cancel button, because Cancel leads to a different
        // outcome, tested next.
        QVERIFY(f.boxes.shown().first().withCancel);
        QCOMPARE(f.runner.searched, QStringList{"Baker|Rome"});
    }

    // Answering Cancel drops both pending rows together with their keys, runs nothing and still
    // ends with the completion text.
    void pendingRowsAnsweredCancelAreDiscardedWithTheirKeys() {
        RunFixture f;
        f.addPending({"Baker", "Rome", "", "", ""});
        f.addPending({"Baker", "Oslo", "", "", ""});
        f.runner.onTask = [&](int) { QFAIL("nothing should run"); };
        f.boxes.answer({false});
        f.run.start();
        QCOMPARE(f.lists.tasks.count(), 0);
        QVERIFY(f.lists.tasks.keyCount() == 0);
        QCOMPARE(f.view.statusText(RunView::ActivityPanel),
                 QString("Process completed sucessfully!"));
    }

    // A Stop issued from inside the first task leaves that task at row 0 and still pending, keeps
    // both rows, records two disconnects before the autosave and zeroes the gauge. stopRequested
    // stays set while runInProgress clears.
    void stopDuringATaskKeepsItFirstAndAutosaves() {
        RunFixture f;
        f.addPending({"Baker", "Rome", "", "", ""});
        f.addPending({"Baker", "Oslo", "", "", ""});
        f.view.setGaugePosition(70);
        f.runner.onTask = [&](int) { f.run.stop(); };
        f.boxes.answer({true});
        f.run.start();
        QCOMPARE(f.runner.searched, QStringList{"Baker|Rome"});
        QCOMPARE(f.pendingCategories().size(), 2);
        QCOMPARE(f.lists.tasks.task(0).location, QString("Rome"));
        QVERIFY(f.lists.tasks.isPending({"Baker", "Rome", "", "", ""}));
        QCOMPARE(f.calls, (QStringList{"disconnect", "disconnect", "autosave"}));
        QCOMPARE(f.view.gaugePosition(), 0);
        QCOMPARE(f.view.statusText(RunView::ActivityPanel), QString("Process aborted by user."));
        QCOMPARE(f.view.statusText(RunView::PagePanel), QString("Page: "));
        QVERIFY(f.state.stopRequested);
        QVERIFY(!f.state.runInProgress);

        // The next Start, answered OK, runs it again from the beginning.
        f.runner.onTask = nullptr;
        f.boxes.answer({true});
        f.run.start();
        QCOMPARE(f.runner.searched, (QStringList{"Baker|Rome", "Baker|Rome", "Baker|Oslo"}));
        QCOMPARE(f.lists.tasks.count(), 0);
    }

    // A run in which every request failed ended with "Process completed sucessfully!" and
    // nothing anywhere said why.
    void aRunTellsHowManyOfItsTasksFailed_data() {
        QTest::addColumn<QStringList>("failures"); // of the three tasks
        QTest::addColumn<int>("stopAfter");        // the task during which Stop comes; 0: none
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines"); // on standard error
        // With no failures the plain completion text is kept and no "Task failed" line may appear.
        QTest::newRow("none failed")
            << QStringList{"", "", ""} << 0 << "Process completed sucessfully!" << QStringList{};
        // Calls 2 and 3 fail, giving "2 of 3"; the text cites the first failure's message only. A
        // row with no location but with a city and zip is named "Springfield, 62701" in its line.
        QTest::newRow("two of three failed")
            << QStringList{"", "geocoder: connection refused", "places: timed out"} << 0
            << "Process completed: 2 of 3 tasks failed (geocoder: connection refused)"
            << QStringList{"Task failed: Baker in Oslo (geocoder: connection refused)",
                           "Task failed: Baker in Springfield, 62701 (places: timed out)"};
        QTest::newRow("all failed")
            << QStringList{"key service: HTTP 403", "key service: HTTP 403",
                           "key service: HTTP 403"}
            << 0 << "Process completed: 3 of 3 tasks failed (key service: HTTP 403)"
            << QStringList{"Task failed: Baker in Rome (key service: HTTP 403)",
                           "Task failed: Baker in Oslo (key service: HTTP 403)",
                           "Task failed: Baker in Springfield, 62701 (key service: HTTP 403)"};
        // Stop comes during call 2: Oslo's "places: cut" is neither counted nor logged, the third
        // task never runs, and the abort text replaces any failure count.
        QTest::newRow("stopped: the interrupted task does not count")
            << QStringList{"geocoder: connection refused", "places: cut"} << 2
            << "Process aborted by user."
            << QStringList{"Task failed: Baker in Rome (geocoder: connection refused)"};
    }
    // Tasks are added in the order Rome, Oslo, Springfield, which is the call order the failure
    // lists refer to.
    void aRunTellsHowManyOfItsTasksFailed() {
        QFETCH(QStringList, failures);
        QFETCH(int, stopAfter);
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        RunFixture f;
        f.addPending({"Baker", "Rome", "", "", ""});
        f.addPending({"Baker", "Oslo", "", "", ""});
        f.addPending({"Baker", "", "IL", "Springfield", "62701"});
        f.runner.failures = failures;
        // Call numbers start at 1, so stopAfter 0 never matches and those rows run to the end.
        f.runner.onTask = [&](int call) {
            if (call == stopAfter)
                f.run.stop();
        };
        // Each expected line is registered before start and must be seen; together with
        // failOnWarning below, a missing or an extra "Task failed" line fails the row.
        for (const QString& line : lines)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(line));
        QTest::failOnWarning(QRegularExpression("Task failed"));
        f.boxes.answer({true});
        f.run.start();
        QCOMPARE(f.view.statusText(RunView::ActivityPanel), text);
    }

    // Tasks whose services give no answer are kept where they stand: five of them in a row,
    // or nothing left but such tasks, end the run as a Stop would, autosave included. A task
    // that gets through lifts the marks, so the kept ones are tried again, each at most twice
    // in a run. The end text tells what to do first, then everything that went wrong.
    void tasksThatReachNoServiceAreKept_data() {
        // Number of pending rows, named T0 to T(n-1), all in Rome.
        QTest::addColumn<int>("pending");
        // By call: o ok, a answered failure, c no answer, p ok with 3 posts not taken.
        QTest::addColumn<QString>("outcomes");
        // Indices of the rows searched, one per runner call, in call order.
        QTest::addColumn<QList<int>>("searched");
        // Indices of the rows still pending after the run.
        QTest::addColumn<QList<int>>("remaining");
        QTest::addColumn<QString>("text");
        const QString check = "Check the connection and the proxy settings, then press Start "
                              "to go on. ";
        const QString refused = "(geocoder: connection refused).";
        const QString failed = "tasks failed (geocoder: server replied: Internal Server Error)";
        const QString posts = "3 posts to the import script failed (HTTP 404 Not Found)";
        // Calls T0 to T4 all get no answer, which ends the run after five; T5 and T6 never run,
        // and all seven rows are kept.
        QTest::newRow("dead: the run ends after five in a row")
            << 7 << "ccccccc" << QList<int>{0, 1, 2, 3, 4} << QList<int>{0, 1, 2, 3, 4, 5, 6}
            << "Connection failed: 7 tasks kept. " + check + "5 tasks in a row got no answer " +
                   refused;
        // Only three tasks exist, so the run ends once nothing but kept tasks is left, with the
        // streak of 3 reported.
        QTest::newRow("dead with fewer than five left")
            << 3 << "ccc" << QList<int>{0, 1, 2} << QList<int>{0, 1, 2}
            << "Connection failed: 3 tasks kept. " + check + "3 tasks in a row got no answer " +
                   refused;
        // T0 and T1 finish and are removed; T2, the only one left, gets no answer, so the run ends
        // with singular wording: "1 task".
        QTest::newRow("the last task reaches nothing")
            << 3 << "ooc" << QList<int>{0, 1, 2} << QList<int>{2}
            << "Connection failed: 1 task kept. " + check + "1 task got no answer " + refused;
        // Call 2 succeeds and lifts T0's mark, so T0 is tried again as call 3; calls past the
        // letters count as 'o', so it finishes, then T2 runs.
        QTest::newRow("back after one: the kept task runs again")
            << 3 << "co" << QList<int>{0, 1, 0, 2} << QList<int>{}
            << "Process completed sucessfully!";
        // T0 fails to connect on calls 1 and 3, reaching its two tries, and is kept; the other
        // tasks finish, so the run completes instead of ending as Connection failed.
        QTest::newRow("no answer twice: kept for the rest of the run")
            << 3 << "coco" << QList<int>{0, 1, 0, 2} << QList<int>{0}
            << "Process completed, but 1 task got no answer and is kept: check the connection "
               "and the proxy settings, then press Start to try again (geocoder: connection "
               "refused).";
        // T0 is tried on calls 1 and 3, and T2 to T8 then run past the letters as successes; one
        // kept task among many finishes with the completion wording.
        QTest::newRow("one dead location among eight: tried twice, the others finish")
            << 9 << "coc" << QList<int>{0, 1, 0, 2, 3, 4, 5, 6, 7, 8} << QList<int>{0}
            << "Process completed, but 1 task got no answer and is kept: check the connection "
               "and the proxy settings, then press Start to try again (geocoder: connection "
               "refused).";
        // T0 to T3 fail (streak 4), T4 succeeds and lifts the marks, T0 to T3 fail again (streak
        // 4, second try each), then T5 to T7 finish; the streak never reaches five, so the run
        // completes with four kept.
        QTest::newRow("four dead locations never keep the run going")
            << 8 << "ccccoccccooo" << QList<int>{0, 1, 2, 3, 4, 0, 1, 2, 3, 5, 6, 7}
            << QList<int>{0, 1, 2, 3}
            << "Process completed, but 4 tasks got no answer and are kept: check the "
               "connection and the proxy settings, then press Start to try again (geocoder: "
               "connection refused).";
        // T0 fails with an answer and is removed, T1 gets none, T2's answered failure lifts T1's
        // mark, and T1 finishes as call 4; the result is 2 of 3 failed and nothing kept.
        QTest::newRow("answered failures are removed and end a streak")
            << 3 << "aca" << QList<int>{0, 1, 2, 1} << QList<int>{}
            << "Process completed: 2 of 3 " + failed;
        // The success at T4 resets the streak to zero; the later run of no answers from T0 to T3
        // and then T5 reaches five at T5. Rows T0 to T3 and T5 to T9 stay, nine in all.
        QTest::newRow("a success resets the count")
            << 10 << "ccccoccccc" << QList<int>{0, 1, 2, 3, 4, 0, 1, 2, 3, 5}
            << QList<int>{0, 1, 2, 3, 5, 6, 7, 8, 9}
            << "Connection failed: 9 tasks kept. " + check + "5 tasks in a row got no answer " +
                   refused;
        // T0 fails and is removed, T1 finishes with 3 posts not taken, T2 and T3 get no answer,
        // leaving only kept tasks. The text gives the connection advice first, then the posts,
        // then "1 of 2", counted over the two tasks that got an answer.
        QTest::newRow("kept tasks, failures and posts not taken: all told, what to do first")
            << 4 << "apcc" << QList<int>{0, 1, 2, 3} << QList<int>{2, 3}
            << "Connection failed: 2 tasks kept. " + check + "2 tasks in a row got no answer " +
                   refused + " " + posts + ". 1 of 2 " + failed + ".";
        // Posts not taken alone change the end text to "Process completed:" followed by the post
        // problem.
        QTest::newRow("posts not taken are told at the end")
            << 2 << "po" << QList<int>{0, 1} << QList<int>{} << "Process completed: " + posts;
        // When there are both, posts come first, joined to the failure count by "; ".
        QTest::newRow("posts not taken, then failures")
            << 2 << "pa" << QList<int>{0, 1} << QList<int>{}
            << "Process completed: " + posts + "; 1 of 2 " + failed;
    }
    // Translates each outcome letter into the runner's per-call failure message and PostProblems,
    // then pins the exact warning expected for every call before the run.
    void tasksThatReachNoServiceAreKept() {
        QFETCH(int, pending);
        QFETCH(QString, outcomes);
        QFETCH(QList<int>, searched);
        QFETCH(QList<int>, remaining);
        QFETCH(QString, text);
        RunFixture f;
        for (int i = 0; i < pending; ++i)
            f.addPending({QString("T%1").arg(i), "Rome", "", "", ""});
        for (const QChar outcome : outcomes) {
            // Only 'c' and 'a' produce a failure message; 'o' and 'p' give an empty one, which the
            // runner treats as success.
            f.runner.failures << (outcome == 'c'   ? "geocoder: connection refused"
                                  : outcome == 'a' ? "geocoder: server replied: Internal Server "
                                                     "Error"
                                                   : "");
            f.runner.posts << (outcome == 'p' ? PostProblems{3, "HTTP 404 Not Found"}
                                              : PostProblems{});
        }
        // The same letter string goes to the runner, whose 'c' entries mark the calls that get no
        // answer.
        f.runner.noConnection = outcomes;
        for (int call = 0; call < searched.size(); ++call) {
            const QString task = QString("T%1 in Rome (").arg(searched.at(call));
            // Calls beyond the letter string behave as 'o' and so expect no warning.
            const QChar outcome = call < outcomes.size() ? outcomes.at(call) : QChar('o');
            if (outcome == 'c')
                QTest::ignoreMessage(QtWarningMsg, qPrintable("Task kept, no connection: " + task +
                                                              "geocoder: connection refused)"));
            else if (outcome == 'a')
                QTest::ignoreMessage(
                    QtWarningMsg, qPrintable("Task failed: " + task +
                                             "geocoder: server replied: Internal Server Error)"));
        }
        // Only this exact text counts as plain success; every other end text must also appear as a
        // warning.
        const bool success = text == "Process completed sucessfully!";
        // Anything but plain success is told on standard error too.
        if (!success)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(text));
        // With the pattern "." any warning not registered above fails the row.
        QTest::failOnWarning(QRegularExpression("."));
        // A nonzero gauge shows the difference between endings: one that keeps tasks zeroes it, as
        // Stop does, while the others leave it at 50.
        f.view.setGaugePosition(50);
        f.boxes.answer({true});

        f.run.start();

        QStringList expected;
        for (int task : searched)
            expected << QString("T%1|Rome").arg(task);
        QCOMPARE(f.runner.searched, expected);
        QStringList left;
        for (int task : remaining)
            left << QString("T%1").arg(task);
        QCOMPARE(f.pendingCategories(), left);
        // Keys must match the rows left, so a removed row never leaves its key behind.
        QCOMPARE(f.lists.tasks.keyCount(), qsizetype(remaining.size()));
        QCOMPARE(f.view.statusText(RunView::ActivityPanel), text);
        QCOMPARE(f.view.statusText(RunView::PagePanel), QString("Page: "));
        // Ended as a Stop ends when tasks are kept, saved; the next Start simply goes on.
        const bool kept = !remaining.isEmpty();
        // An ending with kept tasks autosaves once but records no disconnect, unlike a user Stop.
        QCOMPARE(f.calls, kept ? QStringList{"autosave"} : QStringList{});
        QCOMPARE(f.view.gaugePosition(), kept ? 0 : 50);
        QVERIFY(!f.state.runInProgress);
        // Kept tasks end the run without setting stopRequested, so the next Start goes on without
        // a Stop to clear.
        QVERIFY(!f.state.stopRequested);
        QVERIFY(!f.run.runActive());
    }

    // A Stop among tasks that reach nothing is an ordinary Stop: everything stays, one
    // autosave, the Stop's text.
    void aStopAmongUnreachableTasksIsAnOrdinaryStop() {
        // T0 and T1 get no answer, T2 answers, and Stop arrives during T2 (call 3); T3 never runs.
        RunFixture f;
        for (int i = 0; i < 4; ++i)
            f.addPending({QString("T%1").arg(i), "Rome", "", "", ""});
        f.runner.failures = {"places: connection refused", "places: connection refused", ""};
        f.runner.noConnection = "cc";
        f.runner.onTask = [&](int call) {
            if (call == 3)
                f.run.stop();
        };
        QTest::ignoreMessage(QtWarningMsg,
                             "Task kept, no connection: T0 in Rome (places: connection refused)");
        QTest::ignoreMessage(QtWarningMsg,
                             "Task kept, no connection: T1 in Rome (places: connection refused)");
        QTest::failOnWarning(QRegularExpression("."));
        f.boxes.answer({true});
        f.run.start();
        QCOMPARE(f.runner.searched, (QStringList{"T0|Rome", "T1|Rome", "T2|Rome"}));
        // Even T2, which was answered, stays pending because the Stop came during it; nothing is
        // removed.
        QCOMPARE(f.pendingCategories(), (QStringList{"T0", "T1", "T2", "T3"}));
        QCOMPARE(f.calls, (QStringList{"disconnect", "disconnect", "autosave"}));
        QCOMPARE(f.view.statusText(RunView::ActivityPanel), QString("Process aborted by user."));

        // Start goes on from the first row.
        f.runner.onTask = nullptr;
        f.runner.searched.clear();
        f.runner.failures.clear();
        f.runner.noConnection.clear();
        f.boxes.answer({true});
        f.run.start();
        // The no-answer marks of the stopped run do not carry over: every row runs once, starting
        // from T0.
        QCOMPARE(f.runner.searched, (QStringList{"T0|Rome", "T1|Rome", "T2|Rome", "T3|Rome"}));
        QCOMPARE(f.lists.tasks.count(), 0);
    }

    // Stop with no run in progress still zeroes the gauge, writes the abort text and ends with an
    // autosave.
    void stopWhenIdleStillResetsAndAutosaves() {
        RunFixture f;
        f.view.setGaugePosition(40);
        f.run.stop();
        QCOMPARE(f.view.gaugePosition(), 0);
        QCOMPARE(f.view.statusText(RunView::ActivityPanel), QString("Process aborted by user."));
        QCOMPARE(f.calls.last(), QString("autosave"));
    }

    void deletingTheRunningRowEndsTheRunNormally() {
        RunFixture f;
        f.addPending({"Baker", "Rome", "", "", ""});
        f.addPending({"Baker", "Oslo", "", "", ""});
        f.runner.onTask = [&](int call) {
            // Task deletion removes the running row and its key, then every other row.
            if (call == 1) {
                // Removing row 0 during call 1 deletes the running row itself; the run must still
                // go on to Oslo and end normally.
                f.lists.tasks.removeAt(0);
            }
        };
        f.boxes.answer({true});
        f.run.start();
        QCOMPARE(f.runner.searched, (QStringList{"Baker|Rome", "Baker|Oslo"}));
        QCOMPARE(f.lists.tasks.count(), 0);
        QCOMPARE(f.view.statusText(RunView::ActivityPanel),
                 QString("Process completed sucessfully!"));

        // A second fixture checks that clearing the whole list during the only task also ends with
        // the completion text.
        RunFixture g;
        g.addPending({"Baker", "Rome", "", "", ""});
        // Captures g by reference, so the lambda must not outlive g.
        g.runner.onTask = [&](int) { g.lists.tasks.clear(); };
        g.boxes.answer({true});
        g.run.start();
        QCOMPARE(g.view.statusText(RunView::ActivityPanel),
                 QString("Process completed sucessfully!"));
    }

    // Sorting by category during the first task moves "a" above the running "b" row. The
    // controller must still remove "b" wherever it now stands and run "a" next, leaving no keys.
    void sortedListRemovesTheHeldRowWhereverItStands() {
        RunFixture f;
        f.addPending({"b", "Rome", "", "", ""});
        f.addPending({"a", "Oslo", "", "", ""});
        f.runner.onTask = [&](int call) {
            if (call == 1)
                f.lists.tasks.model().sort(TaskListModel::CategoryColumn, Qt::AscendingOrder);
        };
        f.boxes.answer({true});
        f.run.start();
        QCOMPARE(f.runner.searched, (QStringList{"b|Rome", "a|Oslo"}));
        QVERIFY(f.lists.tasks.keyCount() == 0);
    }

    void startDuringARunOrItsStoppingIntervalDoesNothing() {
        RunFixture f;
        f.addPending({"Baker", "Rome", "", "", ""});
        f.addPending({"Baker", "Oslo", "", "", ""});
        // Inside the first task, a second Start is ignored; Stop then begins the stopping
        // interval, a Start during it is also ignored, and the run is still active until the task
        // returns.
        f.runner.onTask = [&](int call) {
            if (call == 1) {
                f.run.start(); // during the run
                f.run.stop();
                f.run.start(); // while the stopped run still returns
                QVERIFY(f.run.runActive());
            }
        };
        f.boxes.answer({true});
        f.run.start();
        // Oslo never runs because the Stop took effect, and only one question was ever shown.
        QCOMPARE(f.runner.searched, QStringList{"Baker|Rome"});
        QCOMPARE(f.boxes.shown().size(), 1);
        QVERIFY(!f.run.runActive());
    }

    // Rows with an empty location search "city, zip"; an empty zip still leaves the trailing ", ",
    // and the state and city are passed on in the task.
    void databaseTaskSearchesCityCommaZip() {
        RunFixture f;
        f.addPending({"Baker", "", "IL", "Springfield", ""});
        f.addPending({"Baker", "", "IL", "Chicago", "60601"});
        f.boxes.answer({true});
        f.run.start();
        QCOMPARE(f.runner.searched, (QStringList{"Baker|Springfield, ", "Baker|Chicago, 60601"}));
        QCOMPARE(f.runner.lastTask.state, QString("IL"));
        QCOMPARE(f.runner.lastTask.city, QString("Chicago"));
    }

    // The expansion hook throws for the state group "[US States: CA]". The AppError leaves start,
    // the Rome row added before it stays, Oslo after it is never added, nothing runs, both run
    // flags clear and the activity panel stays empty.
    void errorInPreparationEndsTheRunAndKeepsWhatWasAdded() {
        RunFixture f;
        f.check(f.lists.categories, {"Baker"}, {0});
        f.check(f.lists.locations, {"Rome", "[US States: CA]", "Oslo"}, {0, 1, 2});
        f.expansion =
            ([](const QString&, const QString&) { throw AppError("no such column: zipcodes"); });
        QVERIFY_THROWS_EXCEPTION(AppError, f.run.start());
        QCOMPARE(f.pendingCategories(), QStringList{"Baker"});
        QVERIFY(f.runner.searched.isEmpty());
        QVERIFY(!f.state.runInProgress);
        QVERIFY(!f.run.runActive());
        QCOMPARE(f.view.statusText(RunView::ActivityPanel), QString());
    }

    // With resume requested, startUp loads the task file and then the results file, runs them
    // without asking, keeps Start enabled during the resumed run, and only afterwards runs the
    // silent update check.
    void startupStepResumesFromTheAutosaveFiles() {
        RunFixture f;
        const SavedRunFiles saved(f);
        f.hooks.loadTasks = [&](const QString& name) {
            f.calls.append("loadTasks " + QFileInfo(name).fileName());
            f.addPending({"Baker", "Rome", "", "", ""});
        };
        f.hooks.loadResults = [&](const QString& name) {
            f.calls.append("loadResults " + QFileInfo(name).fileName());
        };
        bool startEnabledDuringRun = false;
        f.runner.onTask = [&](int) { startEnabledDuringRun = f.view.startEnabled(); };
        f.state.stopRequested = true; // left over from a stop; the resume clears it

        f.run.startUp();

        QCOMPARE(f.calls, (QStringList{"loadTasks temptasks.dat", "loadResults tempitems.dat",
                                       "update silent"}));
        QCOMPARE(f.runner.searched, QStringList{"Baker|Rome"});
        QVERIFY(f.boxes.shown().isEmpty());
        QVERIFY(startEnabledDuringRun);
        QVERIFY(f.view.startEnabled());
        QVERIFY(!f.state.runInProgress);
        QCOMPARE(f.view.statusText(RunView::ActivityPanel),
                 QString("Process completed sucessfully!"));
    }

    // What holds for one run only (the proxies refused in it) is forgotten when the next run
    // begins: Start and the resumed run each begin one; a Start ignored during a run and the
    // start-up step without a resume begin none.
    void eachRunBegunIsCounted() {
        // runNumber is recorded at every task. The resumed run is 1 and the Start run is 2, while
        // the Start ignored inside each task and the final startUp without resume leave it at 2.
        RunFixture f;
        const SavedRunFiles saved(f);
        f.hooks.loadTasks = [&](const QString&) { f.addPending({"Baker", "Rome", "", "", ""}); };
        QList<int> seen;
        f.runner.onTask = [&](int) {
            seen << f.state.runNumber;
            f.run.start(); // ignored: a run is in progress
        };
        f.run.startUp();
        f.addPending({"Florist", "Oslo", "", "", ""});
        f.boxes.answer({true});
        f.run.start();
        f.state.resumeRequested = false;
        f.run.startUp();
        QCOMPARE(seen, (QList<int>{1, 2}));
        QCOMPARE(f.state.runNumber, 2);
    }

    // Both an empty argument and "C" must leave resumeRequestedBy false.
    void startupStepWithoutResume_data() {
        QTest::addColumn<QString>("flag");
        QTest::newRow("no argument") << "";
        QTest::newRow("upper-case C") << "C";
    }
    void startupStepWithoutResume() {
        QFETCH(QString, flag);
        RunFixture f;
        f.state.resumeRequested = RunController::resumeRequestedBy({flag});
        f.addPending({"Baker", "Rome", "", "", ""});
        QList<bool> startStates;
        // Start is disabled while startUp works and enabled again after it, and these two changes
        // are the only ones.
        connect(&f.view, &RunView::startEnabledChanged, this,
                [&](bool on) { startStates.append(on); });
        f.run.startUp();
        QVERIFY(f.runner.searched.isEmpty());
        // Without resume nothing is loaded or run; only the silent update check is called.
        QCOMPARE(f.calls, QStringList{"update silent"});
        QCOMPARE(startStates, (QList<bool>{false, true}));
    }

    // startUp called from inside a Start run must not begin a second run or run the update check.
    void resumeInsideARunLoadsButStartsNothing() {
        RunFixture f;
        f.state.resumeRequested = true;
        f.addPending({"Baker", "Rome", "", "", ""});
        f.runner.onTask = [&](int call) {
            if (call == 1)
                f.run.startUp(); // the timer fires inside a run begun with Start
        };
        f.boxes.answer({true});
        f.run.start();
        QCOMPARE(f.runner.searched, QStringList{"Baker|Rome"});
        QVERIFY(!f.calls.contains("update silent"));
    }

    // A Stop in the second before the resume loads used to be forgotten: the saved run loaded
    // and ran all the same. Now it loads and waits for Start.
    void aStopBeforeTheResumedRunLoadsButRunsNothing() {
        // The 300 ms timer can fire only if startUp lets the event loop run before it loads. The
        // Stop then disconnects and autosaves first, and the loaded tasks stay pending with "Load
        // completed!" shown.
        RunFixture f;
        const SavedRunFiles saved(f);
        f.hooks.loadTasks = [&](const QString& name) {
            f.calls.append("loadTasks " + QFileInfo(name).fileName());
            f.addPending({"Baker", "Rome", "", "", ""});
            f.addPending({"Florist", "Oslo", "", "", ""});
        };
        f.hooks.loadResults = [&](const QString& name) {
            f.calls.append("loadResults " + QFileInfo(name).fileName());
        };
        QTimer::singleShot(300, &f.view, [&] { f.run.stop(); });

        f.run.startUp();

        QCOMPARE(f.calls, (QStringList{"disconnect", "disconnect", "autosave",
                                       "loadTasks temptasks.dat", "loadResults tempitems.dat"}));
        QVERIFY(f.runner.searched.isEmpty());
        QCOMPARE(f.pendingCategories(), (QStringList{"Baker", "Florist"}));
        QCOMPARE(f.view.statusText(RunView::ActivityPanel), QString("Load completed!"));
        QVERIFY(f.view.startEnabled());
        QVERIFY(!f.run.runActive());

        // The waiting rows run on an ordinary Start after the question is answered OK.
        f.boxes.answer({true}); // Start goes on with the loaded tasks
        f.run.start();
        QCOMPARE(f.runner.searched, (QStringList{"Baker|Rome", "Florist|Oslo"}));
        QCOMPARE(f.lists.tasks.count(), 0);
    }

    // The silent update check that follows a resumed run emptied the activity panel, so a run
    // whose tasks had all failed ended without a word. The check itself is scripted here: what
    // it writes, and whether it ends by an error.
    void theUpdateCheckAfterAResumeLeavesTheRunsEndText_data() {
        // Whether startUp resumes; the resumed run's per-call failures; what the scripted check
        // writes to the activity panel, in order; whether it then throws; and the panel text
        // expected at the end.
        QTest::addColumn<bool>("resume");
        QTest::addColumn<QStringList>("failures");
        QTest::addColumn<QStringList>("checkWrites");
        QTest::addColumn<bool>("checkThrows");
        QTest::addColumn<QString>("panel");
        // Both tasks fail, so the count is 2 of 2 and the text cites the first message only.
        const QString failed = "Process completed: 2 of 2 tasks failed (geocoder: refused)";
        // The check writes a progress text and then the empty string, the write that would
        // otherwise erase the run's end text.
        const QStringList fetched{"Getting web resource...", ""};
        QTest::newRow("all failed, check empties the panel")
            << true << QStringList{"geocoder: refused", "places: refused"} << fetched << false
            << failed;
        QTest::newRow("all finished, check empties the panel")
            << true << QStringList{} << fetched << false
            << QString("Process completed sucessfully!");
        QTest::newRow("description too short: the error still leaves the text")
            << true << QStringList{"geocoder: refused", "places: refused"} << fetched << true
            << failed;
        // When the check's own last text is a stop text, that text stays instead of the run's end
        // text.
        QTest::newRow("a Stop during the check: its texts stay")
            << true << QStringList{"geocoder: refused", "places: refused"}
            << QStringList{"Getting web resource...", "Data saved!", "Proccess stopped."} << false
            << QString("Proccess stopped.");
        // Without a resume no run ends, so the check's final empty write is what remains.
        QTest::newRow("no resume: the check's empty panel stands")
            << false << QStringList{} << fetched << false << QString();
    }
    void theUpdateCheckAfterAResumeLeavesTheRunsEndText() {
        QFETCH(bool, resume);
        QFETCH(QStringList, failures);
        QFETCH(QStringList, checkWrites);
        QFETCH(bool, checkThrows);
        QFETCH(QString, panel);
        RunFixture f;
        f.state.resumeRequested = resume;
        // These paths point to files no test creates in the test home.
        f.state.tempTasksPath = QDir(testHome()).filePath("absent-tasks.dat");
        f.state.tempItemsPath = QDir(testHome()).filePath("absent-items.dat");
        f.addPending({"Baker", "Rome", "", "", ""});
        f.addPending({"Florist", "Oslo", "", "", ""});
        f.runner.failures = failures;
        f.hooks.checkForUpdates = [&](bool silent) {
            // Both startUp paths must call the check in silent mode.
            QVERIFY(silent);
            for (const QString& text : checkWrites)
                f.view.setStatusText(RunView::ActivityPanel, text);
            if (checkThrows)
                throw AppError("The update description has fewer than three lines.");
        };
        // A throwing check must still leave the end text, and the AppError must reach the caller
        // of startUp.
        if (checkThrows)
            QVERIFY_THROWS_EXCEPTION(AppError, f.run.startUp());
        else
            f.run.startUp();
        QCOMPARE(f.view.statusText(RunView::ActivityPanel), panel);
        QVERIFY(f.view.startEnabled());
    }

    // Even when the update check throws out of startUp, Start ends up enabled.
    void startupStepReenablesStartAfterAnError() {
        RunFixture f;
        f.hooks.checkForUpdates = [](bool) { throw AppError("update failed"); };
        QVERIFY_THROWS_EXCEPTION(AppError, f.run.startUp());
        QVERIFY(f.view.startEnabled());
    }
};

// The moc output included below is needed because this Q_OBJECT class is declared in a source file
// rather than a header.
FERROVANE_TEST(RunControllerTest)
#include "RunControllerTest.moc"
