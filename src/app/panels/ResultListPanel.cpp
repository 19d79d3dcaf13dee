/*
 * Builds the results panel: a report view over the session's result model and selection, a header,
 * one row of six buttons, and sorting by a click on a column header. Every command runs inside the
 * CommandGuard. exportCsv and exportKml have no button in this panel. Commands read the selection
 * as a vector with one flag per row, taken from SelectedRows. They act on the data through the
 * ResultList and report through the session's message boxes, status bar and launcher. A failed
 * export write is thrown as an AppError from inside the guarded work.
 */
#include "app/panels/ResultListPanel.h"

#include "app/AppSession.h"
#include "app/CommandGuard.h"
#include "app/ReportView.h"
#include "app/panels/PanelParts.h"
#include "common/AppError.h"
#include "common/MessagePump.h"
#include "common/Utilities.h"
#include "data/CsvExport.h"
#include "data/ExportColumns.h"
#include "data/KmlExport.h"
#include "data/Selection.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "platform/Shell.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

namespace ferrovane {

namespace {

// True when at least one row is marked; an empty vector gives false.
bool anyOf(const std::vector<bool>& rows) {
    return std::find(rows.begin(), rows.end(), true) != rows.end();
}

} // namespace

ResultListPanel::ResultListPanel(AppSession& session, CommandGuard& guard, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_guard(guard) {
    ResultList& results = m_session.results();
    m_list =
        makeReportView(QStringLiteral("resultList"), &results.model(), &results.selection(), this);
    // Each field column starts out 100 px wide.
    for (int c = 0; c < BusinessRecord::FieldCount; ++c)
        m_list->setColumnWidth(c, 100);
    m_buttons =
        panelparts::stack(this, panelparts::header(QStringLiteral("Results"), this), m_list);

    // The task list has buttons of the same captions: a screen reader names the list.
    auto* selectAllButton = panelparts::button(QStringLiteral("Select All"), this,
                                               QStringLiteral("Select all results"));
    auto* clearButton = panelparts::button(QStringLiteral("Clear Selection"), this,
                                           QStringLiteral("Clear selection of results"));
    auto* deleteButton = panelparts::button(QStringLiteral("Delete Selected"), this,
                                            QStringLiteral("Delete selected results"));
    auto* websiteButton = panelparts::button(QStringLiteral("Open Website"), this);
    auto* detailsButton = panelparts::button(QStringLiteral("Open Details URL"), this);
    auto* mapsButton = panelparts::button(QStringLiteral("Open Maps URL"), this);
    int column = 0;
    for (QPushButton* button :
         {selectAllButton, clearButton, deleteButton, websiteButton, detailsButton, mapsButton})
        m_buttons->addWidget(button, 0, column++);
    // After the loop, column is 6, so the stretch on the empty column after the last button packs
    // the buttons to the left.
    m_buttons->setColumnStretch(column, 1);

    connect(selectAllButton, &QPushButton::clicked, this, &ResultListPanel::selectAll);
    connect(clearButton, &QPushButton::clicked, this, &ResultListPanel::clearSelection);
    connect(deleteButton, &QPushButton::clicked, this, &ResultListPanel::deleteSelected);
    connect(websiteButton, &QPushButton::clicked, this, &ResultListPanel::openWebsite);
    connect(detailsButton, &QPushButton::clicked, this, &ResultListPanel::openDetails);
    connect(mapsButton, &QPushButton::clicked, this, &ResultListPanel::openMaps);
    // Sorting follows clicks on the header through m_sort, not through the view's own sorting.
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &ResultListPanel::sortByColumn);
}

void ResultListPanel::selectAll() {
    m_guard.run([this] {
        // The model's pending rows are published first, so the select-all also reaches the rows it
        // then shows.
        m_session.results().model().publishPending();
        m_list->selectAll();
    });
}

void ResultListPanel::clearSelection() {
    // This clears the highlighted rows; the results have no check marks.
    m_guard.run([this] { m_session.results().selection().clearSelection(); });
}

void ResultListPanel::deleteSelected() {
    m_guard.run([this] { deleteSelectedCommand(); });
}

void ResultListPanel::deleteSelectedCommand() {
    if (!m_session.seams().boxes.confirm(
            QStringLiteral("Are you sure to delete selected results?")))
        return;
    ResultList& results = m_session.results();
    // The flags cover the rows the model shows. For example, with rows 2 to 4 of 10 highlighted,
    // rows holds 2, 3 and 4.
    const int shown = results.model().rowCount();
    const std::vector<bool> marked = SelectedRows(results.selection(), shown);
    QList<int> rows;
    for (int row = 0; row < shown; ++row) {
        if (marked[size_t(row)])
            rows.append(row);
    }
    // Once its place id is gone, a later task that meets the place lists it again.
    results.removeRows(rows);
    // The count is taken after the removal: 10 results with 3 removed show "7 items listed".
    m_session.view().setStatusText(RunView::CountPanel, QString::number(results.count()) +
                                                            QStringLiteral(" items listed"));
    // The shorter list is saved at once.
    m_session.autosave();
}

void ResultListPanel::openWebsite() {
    m_guard.run([this] { openLink(BusinessRecord::Website); });
}

void ResultListPanel::openDetails() {
    m_guard.run([this] { openLink(BusinessRecord::DetailsLink); });
}

void ResultListPanel::openMaps() {
    m_guard.run([this] { openLink(BusinessRecord::MapLink); });
}

// Of all the selection ranges, the one whose top is smallest wins. For example, ranges 5–7 and 2–3
// open row 2.
void ResultListPanel::openLink(BusinessRecord::Field field) {
    const ResultList& results = m_session.results();
    const int shown = results.model().rowCount();
    // The highlighted row nearest the top; the others are ignored.
    int first = -1;
    for (const QItemSelectionRange& range : results.selection().selection()) {
        // The top is clamped to the range 0 to shown, so a range that starts at or beyond the last
        // shown row is skipped.
        const int top = std::clamp(range.top(), 0, shown);
        if (top < shown && (first < 0 || top < first))
            first = top;
    }
    if (first < 0) {
        m_session.seams().boxes.information(QStringLiteral("Please select an item."));
        return;
    }
    // An empty value is handed over too; whether a browser opened is not looked at.
    (void)m_session.seams().launcher.openUrl(results.record(first)[field]);
}

void ResultListPanel::sortByColumn(int column) {
    m_guard.run([this, column] {
        // m_sort records the click and gives back the column and the order that are then applied
        // to the model.
        m_sort.click(column);
        m_session.results().model().sort(m_sort.column(), m_sort.order());
        // The header's indicator is set from the same m_sort values, so it matches the order the
        // model was sorted in.
        m_list->horizontalHeader()->setSortIndicatorShown(true);
        m_list->horizontalHeader()->setSortIndicator(m_sort.column(), m_sort.order());
    });
}

void ResultListPanel::exportCsv() {
    m_guard.run([this] { exportCsvCommand(); });
}

void ResultListPanel::exportKml() {
    m_guard.run([this] { exportKmlCommand(); });
}

void ResultListPanel::exportCsvCommand() {
    MessageBoxes& boxes = m_session.seams().boxes;
    const ResultList& results = m_session.results();
    const Settings& settings = m_session.settings();
    RunView& view = m_session.view();
    // The checks run in order, from an empty list to an empty selection to no export columns, and
    // each one ends the command with its own message before any dialog opens.
    if (results.count() == 0) {
        boxes.information(QStringLiteral("You don't have any data to save."));
        return;
    }
    if (!anyOf(SelectedRows(results.selection(), results.count()))) {
        boxes.information(QStringLiteral("Select items to export."));
        return;
    }
    // A setting that names no column at all would give a file without columns.
    if (TrimControls(settings.ExportFields).isEmpty() ||
        ChosenColumns(settings.ExportFields, ResultsModel::captions()).isEmpty()) {
        boxes.information(
            QStringLiteral("Please select at least one column to export in Settings."));
        return;
    }
    FileDialogs::SaveFileRequest request;
    request.title = QStringLiteral("Enter output file");
    request.filter = QStringLiteral("CSV files (*.csv)|*.csv");
    request.defaultExtension = QStringLiteral(".csv");
    // The save dialog starts in the user's documents folder.
    request.startFolder = GetMyDocumentsFolder();
    const std::optional<QString> fileName = m_session.seams().fileDialogs.saveFile(request);
    // A cancelled dialog ends the command; nothing is written and the status is left as it was.
    if (!fileName)
        return;
    // Processing messages here lets the status text paint before the write, which may take a
    // while.
    view.setStatusText(RunView::ActivityPanel, QStringLiteral("Saving data..."));
    ProcessMessages();
    // The list may have changed while the dialog was open (a run goes on meanwhile). A failed
    // write ends in the error box, which names the file and the reason.
    const std::vector<bool> rows = SelectedRows(results.selection(), results.count());
    const Status written =
        saveCsvFile(*fileName, results.model(), rows, settings.ExportFields, settings.Delimiter);
    // The error text is thrown only after the write has been attempted; the success status is not
    // set in that case.
    if (!written.ok())
        throw AppError(written.errorText());
    view.setStatusText(RunView::ActivityPanel, QStringLiteral("Data saved!"));
    ProcessMessages();
}

void ResultListPanel::exportKmlCommand() {
    MessageBoxes& boxes = m_session.seams().boxes;
    const ResultList& results = m_session.results();
    RunView& view = m_session.view();
    if (results.count() == 0) {
        boxes.information(QStringLiteral("You don't have any data to export as KML files."));
        return;
    }
    if (!anyOf(SelectedRows(results.selection(), results.count()))) {
        boxes.information(QStringLiteral("Select items to export as KML files."));
        return;
    }
    // The status is set and painted before the folder dialog opens.
    view.setStatusText(RunView::ActivityPanel, QStringLiteral("Exporting data as KML..."));
    ProcessMessages();
    const std::optional<QString> folder =
        m_session.seams().fileDialogs.selectFolder(GetMyDocumentsFolder());
    // A cancelled folder dialog ends the command without writing any file.
    if (!folder)
        return;
    // The list may have changed while the dialog was open (a run goes on meanwhile).
    // A file that could not be written stopped no other; they are told together here.
    const Status written =
        writeKmlFiles(*folder, results.model(), SelectedRows(results.selection(), results.count()));
    if (!written.ok())
        throw AppError(written.errorText());
    // This is reached only when every file was written.
    view.setStatusText(RunView::ActivityPanel, QStringLiteral("KML files exported successfully!"));
    ProcessMessages();
}

} // namespace ferrovane
