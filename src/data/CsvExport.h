#pragma once

#include <QString>

#include <vector>

class QItemSelectionModel;

namespace ferrovane {

class FileDialogs;
class MessageBoxes;
class ResultsModel;
class RunView;
class TextSink;
struct Settings;

// "Export Data": the chosen columns of the highlighted result rows to one delimited text file,
// UTF-8 with a byte-order mark, every line ended by CR LF.
class CsvExport final {
public:
    CsvExport(const ResultsModel& results, const QItemSelectionModel& selection,
              const Settings& settings, RunView& view, MessageBoxes& boxes, FileDialogs& dialogs);

    void btnExportAllClick();
    // Writes the highlighted rows, or every row when All; true when the file was written.
    bool SaveRecords(const QString& path, bool All);

    // The file for the given rows (true = exported): byte-order mark, header, rows.
    static void WriteCsv(TextSink& sink, const ResultsModel& results, const std::vector<bool>& rows,
                         const QString& exportFields, const QString& delimiter);

private:
    const ResultsModel& m_results;
    const QItemSelectionModel& m_selection;
    const Settings& m_settings;
    RunView& m_view;
    MessageBoxes& m_boxes;
    FileDialogs& m_dialogs;
};

} // namespace ferrovane
