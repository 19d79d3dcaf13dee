#include "engine/RunController.h"

#include "common/MessagePump.h"
#include "common/RunState.h"
#include "common/RunView.h"
#include "common/TaskQueue.h"
#include "engine/TaskPreparation.h"
#include "engine/TaskRunner.h"

#include <QDebug>
#include <QFile>
#include <QScopeGuard>
#include <QSet>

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
        ++m_owner.m_state.runNumber;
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

RunController::RunController(RunState& state, TaskQueue& tasks, RunView& view,
                             TaskPreparation& preparation, TaskRunner& runner, RunHooks hooks)
    : m_state(state)
    , m_tasks(tasks)
    , m_view(view)
    , m_preparation(preparation)
    , m_runner(runner)
    , m_hooks(std::move(hooks)) {}

QString RunController::completionText(int failed, int finished, const QString& firstFailure) {
    if (failed == 0)
        return QStringLiteral("Process completed sucessfully!");
    return QStringLiteral("Process completed: %1 of %2 tasks failed (%3)")
        .arg(failed)
        .arg(finished)
        .arg(firstFailure);
}

QString RunController::connectionFailedText(int tasksInARow, const QString& reason) {
    const QString tasks = tasksInARow == 1 ? QStringLiteral("1 task")
                                           : QStringLiteral("%1 tasks in a row").arg(tasksInARow);
    return QStringLiteral("Connection failed (%1): %2 could not reach the services. The tasks "
                          "are kept; press Start to go on.")
        .arg(reason, tasks);
}

bool RunController::resumeRequestedBy(const QStringList& arguments) {
    return arguments.value(0) == QStringLiteral("c");
}

void RunController::start() {
    if (m_state.runInProgress || m_runActive || m_closed)
        return;
    m_state.currentPage = -1;
    ActiveRun run(*this);
    if (m_tasks.count() == 0) {
        m_preparation.prepareTasks();
    } else if (m_hooks.keepPendingTasks && !m_hooks.keepPendingTasks()) {
        m_tasks.clear();
        m_preparation.prepareTasks();
    }
    runTasks();
}

void RunController::cutQuietly() {
    if (!m_hooks.cutRequests)
        return;
    try {
        m_hooks.cutRequests();
    } catch (...) {
        // A failing disconnect changes nothing for the stop.
    }
}

void RunController::stop() {
    m_stopSeen = true;
    m_state.runInProgress = false;
    m_state.stopRequested = true;
    cutQuietly();
    cutQuietly();
    m_view.setGaugePosition(0);
    m_view.setStatusText(RunView::ActivityPanel, QStringLiteral("Process aborted by user."));
    ProcessMessages();
    if (m_hooks.autosave)
        m_hooks.autosave();
}

void RunController::close() {
    m_closed = true;
    stop();
}

void RunController::runTasks() {
    int finished = 0;
    int failed = 0;
    QString firstFailure;
    // Tasks that could not reach the services are kept where they stand and the run goes on
    // with the rows after them; the marks go once a task gets through, so the kept tasks are
    // tried again. A run of them in a row ends the run.
    QSet<TaskListModel::RowId> kept;
    int unreachableInARow = 0;
    QString lastUnreachable;
    const auto nextRow = [&] {
        for (int row = 0; row < m_tasks.count(); ++row) {
            if (!kept.contains(m_tasks.model().rowId(row)))
                return row;
        }
        return -1;
    };
    while (nextRow() >= 0 && !m_state.stopRequested) {
        ProcessMessages();
        // A command run just now may have emptied the list or asked for a stop.
        const int next = nextRow();
        if (next < 0 || m_state.stopRequested)
            break;
        const TaskListModel::RowId held = m_tasks.model().rowId(next);
        const SearchTask task = m_tasks.task(next);

        m_runner.runTask(task);

        if (m_state.stopRequested)
            break; // the interrupted task stays in the list with its key
        const QString failure = m_runner.lastTaskFailure();
        if (!failure.isEmpty() && m_runner.lastTaskFailureKind() == TaskFailureKind::NoConnection) {
            qWarning().noquote() << QStringLiteral("Task kept, no connection: %1 in %2 (%3)")
                                        .arg(task.category, task.placeText(), failure);
            kept.insert(held);
            lastUnreachable = failure;
            if (++unreachableInARow >= UnreachableTasksLimit)
                break;
            continue;
        }
        unreachableInARow = 0;
        kept.clear();
        ++finished;
        if (!failure.isEmpty()) {
            if (failed++ == 0)
                firstFailure = failure;
            qWarning().noquote() << QStringLiteral("Task failed: %1 in %2 (%3)")
                                        .arg(task.category, task.placeText(), failure);
        }
        m_state.currentPage = -1;
        const int row = m_tasks.model().rowOf(held);
        if (row >= 0)
            m_tasks.removeAt(row);
    }
    if (!m_state.stopRequested && unreachableInARow > 0 && m_tasks.count() > 0) {
        // Ended like a Stop: the kept tasks are saved, and Start goes on with them.
        m_view.setGaugePosition(0);
        if (m_hooks.autosave)
            m_hooks.autosave();
        const QString text = connectionFailedText(unreachableInARow, lastUnreachable);
        qWarning().noquote() << text;
        m_view.setStatusText(RunView::ActivityPanel, text);
    } else if (!m_state.stopRequested) {
        m_view.setStatusText(RunView::ActivityPanel,
                             completionText(failed, finished, firstFailure));
    }
    m_view.setStatusText(RunView::PagePanel, QStringLiteral("Page: "));
}

void RunController::startUp() {
    struct EnableStartAtEnd {
        RunView& view;
        ~EnableStartAtEnd() { view.setStartEnabled(true); }
    } enableStart{m_view};

    m_view.setStartEnabled(false);
    ProcessMessages();
    if (m_state.resumeRequested) {
        m_view.setStatusText(RunView::ActivityPanel, QStringLiteral("Wait...releasing memory..."));
        // A Stop before the resumed run begins still has the saved run loaded, but no run
        // starts: Start goes on with it.
        DelayUnless(1000, [this] { return m_closed || m_stopSeen; });
        if (m_closed)
            return;
        {
            // Also when a load fails: the session's own saves must not stay barred.
            const auto loaded = qScopeGuard([this] { m_state.resumeLoadPending = false; });
            if (QFile::exists(m_state.tempTasksPath) && m_hooks.loadTasks)
                m_hooks.loadTasks(m_state.tempTasksPath);
            if (QFile::exists(m_state.tempItemsPath) && m_hooks.loadResults)
                m_hooks.loadResults(m_state.tempItemsPath);
        }
        m_view.setStatusText(RunView::ActivityPanel, QStringLiteral("Load completed!"));
        ProcessMessages();
        m_view.setStartEnabled(true);
        if (m_state.runInProgress || m_runActive || m_closed || m_stopSeen)
            return;
        {
            ActiveRun run(*this);
            m_view.setStatusText(RunView::ActivityPanel, QStringLiteral("Searching..."));
            m_view.showNow(); // the run's own texts follow at once
            ProcessMessages();
            runTasks();
        }
        if (m_hooks.checkForUpdates && !m_closed)
            checkForUpdatesKeepingEndText();
        return;
    }
    if (m_hooks.checkForUpdates && !m_closed)
        m_hooks.checkForUpdates(true);
}

void RunController::checkForUpdatesKeepingEndText() {
    // The silent check empties the activity panel when it ends; the resumed run's end text is
    // what the user looks for. A text written meanwhile by a command, a Stop or a run begun
    // with Start stays.
    struct RestoreEndText {
        RunController& owner;
        QString endText;
        ~RestoreEndText() {
            if (!owner.m_closed && owner.m_view.statusText(RunView::ActivityPanel).isEmpty())
                owner.m_view.setStatusText(RunView::ActivityPanel, endText);
        }
    } restore{*this, m_view.statusText(RunView::ActivityPanel)};
    m_hooks.checkForUpdates(true);
}

} // namespace ferrovane
