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
// GettingData and the active mark so Start works again.
class RunController::ActiveRun final {
public:
    explicit ActiveRun(RunController& owner)
        : m_owner(owner) {
        m_owner.m_runActive = true;
        m_owner.m_state.ShouldStop = false;
        m_owner.m_state.GettingData = true;
    }
    ~ActiveRun() {
        m_owner.m_state.GettingData = false;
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

void RunController::btnStartClick() {
    if (m_state.GettingData || m_runActive)
        return;
    m_state.CurrentPage = -1;
    ActiveRun run(*this);
    if (m_lists.tasks.count() == 0) {
        m_preparation.PrepareTasks();
    } else if (!m_boxes.confirm(pendingTasksQuestion())) {
        m_lists.TaskDupList.clear();
        m_lists.tasks.clear();
        m_preparation.PrepareTasks();
    }
    MakeSearch();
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

void RunController::btnStopClick() {
    m_state.GettingData = false;
    m_state.ShouldStop = true;
    disconnectQuietly();
    disconnectQuietly();
    m_view.setGaugePosition(0);
    m_view.setStatusText(RunView::ActivityPanel, QStringLiteral("Process aborted by user."));
    ProcessMessages();
    if (m_hooks.SaveStatus)
        m_hooks.SaveStatus();
}

void RunController::MakeSearch() {
    TaskListModel& tasks = m_lists.tasks;
    while (tasks.count() > 0 && !m_state.ShouldStop) {
        ProcessMessages();
        // A command run just now may have emptied the list or asked for a stop.
        if (tasks.count() == 0 || m_state.ShouldStop)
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

        m_runner.ParsePair();

        if (m_state.ShouldStop)
            break; // the interrupted task stays in the list with its key
        m_state.CurrentPage = -1;
        const int row = tasks.rowOf(held);
        if (row >= 0) {
            m_lists.TaskDupList.remove(TaskKey(tasks.task(row)));
            tasks.removeAt(row);
        }
    }
    if (!m_state.ShouldStop)
        m_view.setStatusText(RunView::ActivityPanel,
                             QStringLiteral("Process completed sucessfully!"));
    m_view.setStatusText(RunView::PagePanel, QStringLiteral("Page: "));
}

void RunController::tmrStartupTimer() {
    struct EnableStartAtEnd {
        RunView& view;
        ~EnableStartAtEnd() { view.setStartEnabled(true); }
    } enableStart{m_view};

    m_view.setStartEnabled(false);
    ProcessMessages();
    if (m_state.SearchFlag == QStringLiteral("c")) {
        m_view.setStatusText(RunView::ActivityPanel, QStringLiteral("Wait...releasing memory..."));
        Delay(1000);
        if (QFile::exists(m_state.TempTaskFileName) && m_hooks.LoadTaks)
            m_hooks.LoadTaks(m_state.TempTaskFileName);
        if (QFile::exists(m_state.TempItemsFileName) && m_hooks.LoadItems)
            m_hooks.LoadItems(m_state.TempItemsFileName);
        m_view.setStatusText(RunView::ActivityPanel, QStringLiteral("Load completed!"));
        ProcessMessages();
        m_view.setStartEnabled(true);
        if (m_state.GettingData || m_runActive)
            return;
        {
            ActiveRun run(*this);
            m_view.setStatusText(RunView::ActivityPanel, QStringLiteral("Searching..."));
            ProcessMessages();
            MakeSearch();
        }
    }
    if (m_hooks.DownloadApplicationUpdates)
        m_hooks.DownloadApplicationUpdates(true);
}

} // namespace ferrovane
