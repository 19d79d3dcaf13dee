/*
 * Builds the task panel: a caption over a list view of the session's task queue, then one row of
 * command buttons in the grid that panelparts::stack returns. Every slot hands its work to the
 * command guard, so an AppError thrown inside, such as a failed task save, reaches the user as an
 * error box and not as a crash. The delete and load commands end in an autosave. A header click
 * goes through SortClickState, then the model's sort, then the header's sort indicator, so all
 * three agree.
 */
#include "app/panels/TaskListPanel.h"

#include "app/AppSession.h"
#include "app/CommandGuard.h"
#include "app/ReportView.h"
#include "app/panels/PanelParts.h"
#include "common/AppError.h"
#include "data/Selection.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

namespace ferrovane {

namespace {

// Turns the per-row flags from SelectedRows into ascending row numbers: count 4 with flags {false,
// true, false, true} gives [1, 3]. The flag vector must hold at least count entries.
QList<int> highlightedRows(const QItemSelectionModel& selection, int count) {
    const std::vector<bool> marked = SelectedRows(selection, count);
    QList<int> rows;
    for (int row = 0; row < count; ++row) {
        if (marked[size_t(row)])
            rows.append(row);
    }
    return rows;
}

} // namespace

TaskListPanel::TaskListPanel(AppSession& session, CommandGuard& guard, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_guard(guard) {
    TaskQueue& tasks = m_session.tasks();
    m_list = makeReportView(QStringLiteral("taskList"), &tasks.model(), &tasks.selection(), this);
    m_list->setColumnWidth(TaskListModel::TaskIdColumn, 80);
    // Every column from 1 up gets the same default width.
    for (int c = 1; c < TaskListModel::ColumnCount; ++c)
        m_list->setColumnWidth(c, 100);
    m_buttons =
        panelparts::stack(this, panelparts::header(QStringLiteral("Task to Do"), this), m_list);

    // The results list has buttons of the same captions: a screen reader names the list.
    auto* selectAllButton =
        panelparts::button(QStringLiteral("Select All"), this, QStringLiteral("Select all tasks"));
    auto* clearButton = panelparts::button(QStringLiteral("Clear Selection"), this,
                                           QStringLiteral("Clear selection of tasks"));
    m_delete = panelparts::button(QStringLiteral("Delete Selected"), this,
                                  QStringLiteral("Delete selected tasks"));
    auto* saveButton = panelparts::button(QStringLiteral("Save Tasks"), this);
    auto* loadButton = panelparts::button(QStringLiteral("Load Tasks"), this);
    // Laid out after the five visible buttons but hidden, so only a direct call of loadResults
    // reaches its command; the object name lets it be found by name.
    m_loadResults = panelparts::button(QStringLiteral("Button1"), this);
    m_loadResults->setObjectName(QStringLiteral("loadResultsButton"));
    m_loadResults->hide();
    int column = 0;
    for (QPushButton* button : {selectAllButton, clearButton, m_delete, saveButton, loadButton})
        m_buttons->addWidget(button, 0, column++);
    m_buttons->addWidget(m_loadResults, 0, column++);
    // After the six buttons column is 6, so the empty column takes the spare width and the buttons
    // stay packed at the left.
    m_buttons->setColumnStretch(column, 1);

    connect(selectAllButton, &QPushButton::clicked, this, &TaskListPanel::selectAll);
    connect(clearButton, &QPushButton::clicked, this, &TaskListPanel::clearSelection);
    connect(m_delete, &QPushButton::clicked, this, &TaskListPanel::deleteSelected);
    connect(saveButton, &QPushButton::clicked, this, &TaskListPanel::saveTasks);
    connect(loadButton, &QPushButton::clicked, this, &TaskListPanel::loadTasks);
    connect(m_loadResults, &QPushButton::clicked, this, &TaskListPanel::loadResults);
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TaskListPanel::sortByColumn);
}

void TaskListPanel::selectAll() {
    m_guard.run([this] {
        // rowCount counts only published rows, so rows still waiting for their batch are published
        // first; otherwise selectAll would leave them out.
        m_session.tasks().model().publishPending();
        m_list->selectAll();
    });
}

void TaskListPanel::clearSelection() {
    m_guard.run([this] { m_session.tasks().selection().clearSelection(); });
}

void TaskListPanel::deleteSelected() {
    m_guard.run([this] { deleteSelectedCommand(); });
}

void TaskListPanel::deleteSelectedCommand() {
    // A declined confirmation removes nothing and skips the autosave.
    if (!m_session.seams().boxes.confirm(QStringLiteral("Are you sure to delete selected tasks?")))
        return;
    TaskQueue& tasks = m_session.tasks();
    // One pass: a row the run is working on may go too; the run then finds its row gone and
    // removes nothing more.
    tasks.removeRows(highlightedRows(tasks.selection(), tasks.model().rowCount()));
    m_session.autosave();
}

void TaskListPanel::saveTasks() {
    m_guard.run([this] {
        FileDialogs::SaveFileRequest request;
        request.title = QStringLiteral("Save tasks");
        request.filter = QStringLiteral("Task file (*.tsk)|*.tsk");
        request.defaultExtension = QStringLiteral(".tsk");
        const std::optional<QString> fileName = m_session.seams().fileDialogs.saveFile(request);
        // A cancelled dialog writes nothing and raises no error.
        if (!fileName)
            return;
        // The file the user asked for: a failure is told, naming it and the reason.
        if (const Status written = m_session.dataFiles().saveTasks(*fileName, false); !written.ok())
            throw AppError(written.errorText());
    });
}

void TaskListPanel::loadTasks() {
    m_guard.run([this] {
        FileDialogs::OpenFileRequest request;
        request.title = QStringLiteral("Load tasks");
        request.filter = QStringLiteral("Task files (*.tsk)|*.tsk");
        if (const std::optional<QString> fileName = m_session.seams().fileDialogs.openFile(request))
            m_session.dataFiles().loadTasks(*fileName);
        m_session.autosave();
    });
}

void TaskListPanel::loadResults() {
    m_guard.run([this] {
        FileDialogs::OpenFileRequest request;
        request.title = QStringLiteral("Load RESULTS");
        request.filter = QStringLiteral("CSVfiles (*.cdv)|*.csv");
        if (const std::optional<QString> fileName = m_session.seams().fileDialogs.openFile(request))
            m_session.dataFiles().loadResults(*fileName);
        m_session.autosave();
    });
}

void TaskListPanel::sortByColumn(int column) {
    m_guard.run([this, column] {
        // Updates the remembered column and order before they are read on the next line.
        m_sort.click(column);
        // The model sort is stable and keeps the list sorted, so rows appended later also take
        // their sorted places.
        m_session.tasks().model().sort(m_sort.column(), m_sort.order());
        // The header only shows the indicator; the ordering itself was done by the model call
        // above.
        m_list->horizontalHeader()->setSortIndicatorShown(true);
        m_list->horizontalHeader()->setSortIndicator(m_sort.column(), m_sort.order());
    });
}

} // namespace ferrovane
