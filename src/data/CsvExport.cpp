#include "data/CsvExport.h"

#include "common/MessagePump.h"
#include "common/ResultsModel.h"
#include "common/RunView.h"
#include "common/Settings.h"
#include "common/Utilities.h"
#include "data/ExportColumns.h"
#include "data/Selection.h"
#include "data/TextSink.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "platform/Shell.h"

#include <algorithm>

namespace ferrovane {

CsvExport::CsvExport(const ResultsModel& results, const QItemSelectionModel& selection,
                     const Settings& settings, RunView& view, MessageBoxes& boxes,
                     FileDialogs& dialogs)
    : m_results(results)
    , m_selection(selection)
    , m_settings(settings)
    , m_view(view)
    , m_boxes(boxes)
    , m_dialogs(dialogs) {}

void CsvExport::btnExportAllClick() {
    if (m_results.count() == 0) {
        m_boxes.information(QStringLiteral("You don't have any data to save."));
        return;
    }
    const std::vector<bool> selected = SelectedRows(m_selection, m_results.count());
    if (std::find(selected.begin(), selected.end(), true) == selected.end()) {
        m_boxes.information(QStringLiteral("Select items to export."));
        return;
    }
    // A setting that names no column at all would give a file without columns.
    if (TrimControls(m_settings.ExportFields).isEmpty() ||
        ChosenColumns(m_settings.ExportFields, ResultsModel::captions()).isEmpty()) {
        m_boxes.information(
            QStringLiteral("Please select at least one column to export in Settings."));
        return;
    }
    FileDialogs::SaveFileRequest request;
    request.title = QStringLiteral("Enter output file");
    request.filter = QStringLiteral("CSV files (*.csv)|*.csv");
    request.defaultExtension = QStringLiteral(".csv");
    request.startFolder = GetMyDocumentsFolder();
    const std::optional<QString> fileName = m_dialogs.saveFile(request);
    if (!fileName)
        return;
    m_view.setStatusText(RunView::ActivityPanel, QStringLiteral("Saving data..."));
    ProcessMessages();
    if (SaveRecords(*fileName, false)) {
        m_view.setStatusText(RunView::ActivityPanel, QStringLiteral("Data saved!"));
        ProcessMessages();
    }
}

void CsvExport::WriteCsv(TextSink& sink, const ResultsModel& results, const std::vector<bool>& rows,
                         const QString& exportFields, const QString& delimiter) {
    const QStringList& captions = ResultsModel::captions();
    const QList<int> columns = ChosenColumns(exportFields, captions);
    const QLatin1StringView lineEnd("\r\n");
    sink.appendBytes("\xEF\xBB\xBF");
    const auto writeLine = [&](const auto& valueOf) {
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (i > 0)
                sink.append(delimiter);
            // Escaped here, where every value is written: a quote inside a value would shift
            // the later columns, and a formula would run when the file is opened.
            sink.append(csvField(valueOf(columns.at(i))));
        }
        sink.append(lineEnd);
    };
    writeLine([&](int c) -> const QString& { return captions.at(c); });
    for (int row = 0; row < results.count(); ++row) {
        if (!rows[size_t(row)])
            continue;
        const BusinessRecord& record = results.record(row);
        writeLine([&](int c) -> const QString& { return record.values[size_t(c)]; });
    }
}

bool CsvExport::SaveRecords(const QString& path, bool All) {
    try {
        const std::vector<bool> rows = All ? std::vector<bool>(size_t(m_results.count()), true)
                                           : SelectedRows(m_selection, m_results.count());
        return !ReplaceFileWith(path, [&](TextSink& sink) {
                    WriteCsv(sink, m_results, rows, m_settings.ExportFields, m_settings.Delimiter);
                }).has_value();
    } catch (...) {
        // The export reports a failure only by not showing "Data saved!".
        return false;
    }
}

} // namespace ferrovane
