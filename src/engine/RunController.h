#pragma once

#include <QString>

#include <functional>

namespace ferrovane {

class MessageBoxes;
class RunView;
class TaskPreparation;
class TaskRunner;
struct MainLists;
struct RunState;

// Operations of other parts that the run control calls.
struct RunHooks {
    std::function<void()> disconnectMainClient; // cuts the running request; errors are ignored
    std::function<void()> SaveStatus;           // the autosave
    std::function<void(const QString&)> LoadTaks;
    std::function<void(const QString&)> LoadItems;
    std::function<void(bool silent)> DownloadApplicationUpdates;
};

// Start, Stop, the run loop and the start-up step.
//
// Stop clears runInProgress at once while the stopped run still returns through its loops. A
// Start (or a resume) in that interval is ignored, exactly like a Start during a run: the
// controller counts the run as active until the run loop has returned.
class RunController final {
public:
    RunController(RunState& state, MainLists& lists, RunView& view, MessageBoxes& boxes,
                  TaskPreparation& preparation, TaskRunner& runner, const RunHooks& hooks);

    void start();
    void stop();
    void runTasks();
    // The one-shot start-up step; the caller has already switched its timer off.
    void startUp();

    // True from the beginning of a run until its loop has returned, also after a Stop.
    bool runActive() const { return m_runActive; }

    static QString pendingTasksQuestion();

private:
    class ActiveRun;
    void disconnectQuietly();

    RunState& m_state;
    MainLists& m_lists;
    RunView& m_view;
    MessageBoxes& m_boxes;
    TaskPreparation& m_preparation;
    TaskRunner& m_runner;
    const RunHooks& m_hooks; // owned by the window; later parts fill it in
    bool m_runActive = false;
};

} // namespace ferrovane
