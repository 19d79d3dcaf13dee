#pragma once

#include "engine/TaskRunner.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace ferrovane {

class RunView;
class TaskPreparation;
class TaskRunner;
class TaskQueue;
struct RunState;

// Operations of other parts that the run control calls; an empty one is skipped.
struct RunHooks {
    std::function<void()> cutRequests; // cuts every request in flight; errors are ignored
    std::function<void()> autosave;
    std::function<void(const QString& path)> loadTasks;
    std::function<void(const QString& path)> loadResults;
    std::function<void(bool silent)> checkForUpdates;
    // Start with pending tasks asks whether to go on with them (true) or to discard them and
    // prepare anew; empty goes on with them.
    std::function<bool()> keepPendingTasks;
};

// Start, Stop, the run loop and the start-up step.
//
// Stop clears runInProgress at once while the stopped run still returns through its loops. A
// Start (or a resume) in that interval is ignored, exactly like a Start during a run: the
// controller counts the run as active until the run loop has returned.
class RunController final {
public:
    RunController(RunState& state, TaskQueue& tasks, RunView& view, TaskPreparation& preparation,
                  TaskRunner& runner, RunHooks hooks);

    void start();
    void stop();
    // The window's close: the steps of Stop, and no run or update check begins after it (the
    // start-up step may still be waiting or loading when the close comes).
    void close();
    // Runs the first task until the list is empty or a stop was requested. A task that failed
    // writes one line with its reason to standard error; the end text tells how many failed.
    // A task that could not reach the services is kept and the run goes on with the next row;
    // it is tried again once another task has got through, at most MaxTriesWithoutAnswer
    // times in one run, and then stays kept (never removed) for the rest of the run. After
    // UnreachableTasksLimit such tasks in a row, or when only kept rows are left, the run ends
    // as a Stop does (the autosave included) and says so. The end text (also on standard
    // error when it is not plain success) tells the kept tasks, the records whose post the
    // import script did not take, and the failed tasks, in that order.
    void runTasks();
    // The one-shot start-up step: resume when asked to, then the silent update check. A Stop
    // before the resumed run begins lets the step load the saved run but start no run; the
    // resumed run's end text stands again after the update check.
    void startUp();

    // True from the beginning of a run until its loop has returned, also after a Stop.
    bool runActive() const { return m_runActive; }

    // What a run that was not stopped tells at its end.
    struct RunSummary {
        int finished = 0; // tasks done and removed, failed ones included
        int failed = 0;
        QString firstFailure;
        int pending = 0;           // rows left in the list
        int kept = 0;              // rows left because they got no answer
        int unreachableInARow = 0; // the run ended on this many tasks without a connection
        QString keptReason;        // why the last kept task got no answer
        PostProblems posts;
    };
    static QString endText(const RunSummary& summary);

    static constexpr int UnreachableTasksLimit = 5;
    static constexpr int MaxTriesWithoutAnswer = 2;
    // Whether the command line (without the program name) asks to resume: first argument "c".
    static bool resumeRequestedBy(const QStringList& arguments);

private:
    class ActiveRun;
    void cutQuietly();
    void checkForUpdatesKeepingEndText();

    RunState& m_state;
    TaskQueue& m_tasks;
    RunView& m_view;
    TaskPreparation& m_preparation;
    TaskRunner& m_runner;
    RunHooks m_hooks;
    bool m_runActive = false;
    bool m_closed = false;
    bool m_stopSeen = false; // Stop or close came since the program started
};

} // namespace ferrovane
