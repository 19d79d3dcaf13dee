#include "engine/RunController.h"

#include "common/MainLists.h"
#include "common/MessagePump.h"
#include "common/RunState.h"
#include "common/RunView.h"
#include "engine/TaskPreparation.h"
#include "engine/TaskRunner.h"
#include "platform/MessageBoxes.h"

#include <QFile>

namespace ferrovane {

// Marks a run as begun and, however it ends (normally, stopped or by an error), clears
// runInProgress and the active mark so Start works again.
class RunController::ActiveRun final {
public:
    explicit ActiveRun(RunController& owner)
        : m_owner(owner) {
        m_owner.m_runActive = true;
        m_owner.m_state.stopRequested = false;
        m_owner.m_state.runInProgress = true;
    }
    ~ActiveRun() {
        m_owner.m_state.runInProgress = false;
        m_owner.m_runActive = false;
    }
    ActiveRun(const ActiveRun&) = delete;
    ActiveRun& operator=(const ActiveRun&) = delete;

private:
    RunController& m_owner;
};

RunController::RunController(RunState& state, MainLists& lists, RunView& view, MessageBoxes& boxes,
                             TaskPreparation& preparation, TaskRunner& runner,
                             const RunHooks& hooks)
    : m_state(state)
    , m_lists(lists)
    , m_view(view)
    , m_boxes(boxes)
    , m_preparation(preparation)
    , m_runner(runner)
    , m_hooks(hooks) {}

QString RunController::pendingTasksQuestion() {
    return QStringLiteral("There are some pending tasks. Do you want continue from this point or "
                          "delete all pending tasks?\r\nPress Ok to continue or press Cancel to "
                          "cancel pending tasks.");
}

void RunController::start() {
    if (m_state.runInProgress || m_runActive)
        return;
    m_state.currentPage = -1;
    ActiveRun run(*this);
    if (m_lists.tasks.count() == 0) {
        m_preparation.prepareTasks();
    } else if (!m_boxes.confirm(pendingTasksQuestion())) {
        m_lists.TaskDupList.clear();
        m_lists.tasks.clear();
        m_preparation.prepareTasks();
    }
    runTasks();
}

void RunController::disconnectQuietly() {
    if (!m_hooks.disconnectMainClient)
        return;
    try {
        m_hooks.disconnectMainClient();
    } catch (...) {
        // A failing disconnect changes nothing for the stop.
    }
}

void RunController::stop() {
    m_state.runInProgress = false;
    m_state.stopRequested = true;
    disconnectQuietly();
    disconnectQuietly();
    m_view.setGaugePosition(0);
    m_view.setStatusText(RunView::ActivityPanel, QStringLiteral("Process aborted by user."));
    ProcessMessages();
    if (m_hooks.autosave)
        m_hooks.autosave();
}

void RunController::runTasks() {
    TaskListModel& tasks = m_lists.tasks;
    while (tasks.count() > 0 && !m_state.stopRequested) {
        ProcessMessages();
        // A command run just now may have emptied the list or asked for a stop.
        if (tasks.count() == 0 || m_state.stopRequested)
            break;
        const TaskListModel::RowId held = tasks.rowId(0);
        const SearchTask task = tasks.task(0);
        m_state.CurrentCateg = task.category;
        if (task.isFreeText()) {
            m_state.CurrentLoc = task.location;
            m_state.CurrentState.clear();
            m_state.CurrentCity.clear();
            m_state.CurrentZip = task.zip;
        } else {
            m_state.CurrentState = task.state;
            m_state.CurrentCity = task.city;
            m_state.CurrentZip = task.zip;
            m_state.CurrentLoc = task.city + QStringLiteral(", ") + task.zip;
        }

        m_runner.runTask();

        if (m_state.stopRequested)
            break; // the interrupted task stays in the list with its key
        m_state.currentPage = -1;
        const int row = tasks.rowOf(held);
        if (row >= 0) {
            m_lists.TaskDupList.remove(TaskKey(tasks.task(row)));
            tasks.removeAt(row);
        }
    }
    if (!m_state.stopRequested)
        m_view.setStatusText(RunView::ActivityPanel,
                             QStringLiteral("Process completed sucessfully!"));
    m_view.setStatusText(RunView::PagePanel, QStringLiteral("Page: "));
}

void RunController::startUp() {
    struct EnableStartAtEnd {
        RunView& view;
        ~EnableStartAtEnd() { view.setStartEnabled(true); }
    } enableStart{m_view};

    m_view.setStartEnabled(false);
    ProcessMessages();
    if (m_state.SearchFlag == QStringLiteral("c")) {
        m_view.setStatusText(RunView::ActivityPanel, QStringLiteral("Wait...releasing memory..."));
        Delay(1000);
        if (QFile::exists(m_state.tempTasksPath) && m_hooks.loadTasks)
            m_hooks.loadTasks(m_state.tempTasksPath);
        if (QFile::exists(m_state.tempItemsPath) && m_hooks.loadResults)
            m_hooks.loadResults(m_state.tempItemsPath);
        m_view.setStatusText(RunView::ActivityPanel, QStringLiteral("Load completed!"));
        ProcessMessages();
        m_view.setStartEnabled(true);
        if (m_state.runInProgress || m_runActive)
            return;
        {
            ActiveRun run(*this);
            m_view.setStatusText(RunView::ActivityPanel, QStringLiteral("Searching..."));
            ProcessMessages();
            runTasks();
        }
    }
    if (m_hooks.checkForUpdates)
        m_hooks.checkForUpdates(true);
}

} // namespace ferrovane
