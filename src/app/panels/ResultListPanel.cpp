#include "app/panels/ResultListPanel.h"

#include "app/AppSession.h"
#include "app/CommandGuard.h"
#include "app/panels/PanelParts.h"
#include "common/MessagePump.h"
#include "common/Utilities.h"
#include "data/CsvExport.h"
#include "data/ExportColumns.h"
#include "data/KmlExport.h"
#include "data/Selection.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "platform/Shell.h"

#include <QTreeView>

#include <algorithm>

namespace ferrovane {

namespace {

bool anyOf(const std::vector<bool>& rows) {
    return std::find(rows.begin(), rows.end(), true) != rows.end();
}

} // namespace

ResultListPanel::ResultListPanel(AppSession& session, CommandGuard& guard, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_guard(guard) {
    ResultList& results = m_session.results();
    m_list = panelparts::reportList(QStringLiteral("resultList"), &results.model(),
                                    &results.selection(), this);
    for (int c = 0; c < BusinessRecord::FieldCount; ++c)
        m_list->setColumnWidth(c, 100);
    m_buttons =
        panelparts::stack(this, panelparts::header(QStringLiteral("Results"), this), m_list);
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
    request.startFolder = GetMyDocumentsFolder();
    const std::optional<QString> fileName = m_session.seams().fileDialogs.saveFile(request);
    if (!fileName)
        return;
    view.setStatusText(RunView::ActivityPanel, QStringLiteral("Saving data..."));
    ProcessMessages();
    // The list may have changed while the dialog was open (a run goes on meanwhile). A failed
    // write shows only by "Data saved!" not appearing.
    const std::vector<bool> rows = SelectedRows(results.selection(), results.count());
    if (saveCsvFile(*fileName, results.model(), rows, settings.ExportFields, settings.Delimiter)) {
        view.setStatusText(RunView::ActivityPanel, QStringLiteral("Data saved!"));
        ProcessMessages();
    }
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
    view.setStatusText(RunView::ActivityPanel, QStringLiteral("Exporting data as KML..."));
    ProcessMessages();
    const std::optional<QString> folder =
        m_session.seams().fileDialogs.selectFolder(GetMyDocumentsFolder());
    if (!folder)
        return;
    // The list may have changed while the dialog was open (a run goes on meanwhile).
    writeKmlFiles(*folder, results.model(), SelectedRows(results.selection(), results.count()));
    view.setStatusText(RunView::ActivityPanel, QStringLiteral("KML files exported successfully!"));
    ProcessMessages();
}

} // namespace ferrovane
