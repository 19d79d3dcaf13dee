#include "engine/RunController.h"

#include "common/MessagePump.h"
#include "common/RunState.h"
#include "common/RunView.h"
#include "common/TaskQueue.h"
#include "engine/TaskPreparation.h"
#include "engine/TaskRunner.h"

#include <QDebug>
#include <QFile>
#include <QHash>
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

QString RunController::endText(const RunSummary& summary) {
    const auto tasks = [](int n) {
        return n == 1 ? QStringLiteral("1 task") : QStringLiteral("%1 tasks").arg(n);
    };
    QStringList details;
    if (summary.posts.count > 0)
        details << (summary.posts.count == 1
                        ? QStringLiteral("1 post to the import script failed (%1)")
                              .arg(summary.posts.first)
                        : QStringLiteral("%1 posts to the import script failed (%2)")
                              .arg(summary.posts.count)
                              .arg(summary.posts.first));
    if (summary.failed > 0)
        details << QStringLiteral("%1 of %2 tasks failed (%3)")
                       .arg(summary.failed)
                       .arg(summary.finished)
                       .arg(summary.firstFailure);
    // What must be done comes first: about 75 characters of the panel are in sight.
    if (summary.unreachableInARow > 0 && summary.pending > 0) {
        QString text =
            QStringLiteral("Connection failed: %1 kept. Check the connection and the proxy "
                           "settings, then press Start to go on. %2 got no answer (%3).")
                .arg(tasks(summary.pending),
                     summary.unreachableInARow == 1
                         ? QStringLiteral("1 task")
                         : QStringLiteral("%1 tasks in a row").arg(summary.unreachableInARow),
                     summary.keptReason);
        for (const QString& detail : std::as_const(details))
            text += QLatin1Char(' ') + detail + QLatin1Char('.');
        return text;
    }
    if (summary.kept > 0 && summary.pending > 0) {
        QString text = QStringLiteral("Process completed, but %1 got no answer and %2 kept: "
                                      "check the connection and the proxy settings, then press "
                                      "Start to try again (%3).")
                           .arg(tasks(summary.kept),
                                summary.kept == 1 ? QStringLiteral("is") : QStringLiteral("are"),
                                summary.keptReason);
        for (const QString& detail : std::as_const(details))
            text += QLatin1Char(' ') + detail + QLatin1Char('.');
        return text;
    }
    if (details.isEmpty())
        return QStringLiteral("Process completed sucessfully!");
    return QStringLiteral("Process completed: ") + details.join(QStringLiteral("; "));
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
    RunSummary summary;
    // Tasks that could not reach the services are kept where they stand and the run goes on
    // with the rows after them. Once a task gets through, the kept ones are tried again, each
    // at most MaxTriesWithoutAnswer times in the run: a location whose service never answers
    // must not cost a time-out after every good task. A run of them in a row ends the run.
    QSet<TaskListModel::RowId> kept;
    QHash<TaskListModel::RowId, int> triesWithoutAnswer;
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

        // Those records are listed, whatever became of the task.
        if (const PostProblems posts = m_runner.lastTaskPostProblems(); posts.count > 0) {
            if (summary.posts.count == 0)
                summary.posts.first = posts.first;
            summary.posts.count += posts.count;
        }
        if (m_state.stopRequested)
            break; // the interrupted task stays in the list with its key
        const QString failure = m_runner.lastTaskFailure();
        if (!failure.isEmpty() && m_runner.lastTaskFailureKind() == TaskFailureKind::NoConnection) {
            qWarning().noquote() << QStringLiteral("Task kept, no connection: %1 in %2 (%3)")
                                        .arg(task.category, task.placeText(), failure);
            kept.insert(held);
            ++triesWithoutAnswer[held];
            summary.keptReason = failure;
            if (++summary.unreachableInARow >= UnreachableTasksLimit)
                break;
            continue;
        }
        summary.unreachableInARow = 0;
        kept.removeIf([&](TaskListModel::RowId id) {
            return triesWithoutAnswer.value(id) < MaxTriesWithoutAnswer;
        });
        ++summary.finished;
        if (!failure.isEmpty()) {
            if (summary.failed++ == 0)
                summary.firstFailure = failure;
            qWarning().noquote() << QStringLiteral("Task failed: %1 in %2 (%3)")
                                        .arg(task.category, task.placeText(), failure);
        }
        m_state.currentPage = -1;
        const int row = m_tasks.model().rowOf(held);
        if (row >= 0)
            m_tasks.removeAt(row);
    }
    if (!m_state.stopRequested) {
        summary.pending = m_tasks.count();
        for (const TaskListModel::RowId id : std::as_const(kept))
            summary.kept += m_tasks.model().rowOf(id) >= 0 ? 1 : 0;
        if (summary.pending > 0 && (summary.unreachableInARow > 0 || summary.kept > 0)) {
            // Ended like a Stop: the kept tasks are saved, and Start goes on with them.
            m_view.setGaugePosition(0);
            if (m_hooks.autosave)
                m_hooks.autosave();
        }
        const QString text = endText(summary);
        if (text != endText({}))
            qWarning().noquote() << text;
        m_view.setStatusText(RunView::ActivityPanel, text);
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
