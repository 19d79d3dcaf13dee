#pragma once

#include <QByteArray>
#include <QString>

class QItemSelectionModel;

namespace ferrovane {

class FileDialogs;
class MessageBoxes;
class ResultsModel;
class RunView;

// "Export as KML": one KML file with one placemark per highlighted result row, written into a
// folder the user picks.
class KmlExport final {
public:
    KmlExport(const ResultsModel& results, const QItemSelectionModel& selection, RunView& view,
              MessageBoxes& boxes, FileDialogs& dialogs);

    // Raises AppError when a file cannot be written; the files written before it stay.
    void btnExportToKMLClick();

    // The Full Address without the nine characters a Windows file name cannot hold, + ".kml".
    static QString KmlFileName(const QString& fullAddress);
    // The 18 lines of one placemark, UTF-8 without a byte-order mark.
    static QByteArray KmlBytes(const QString& fullAddress, const QString& longitude,
                               const QString& latitude);

private:
    const ResultsModel& m_results;
    const QItemSelectionModel& m_selection;
    RunView& m_view;
    MessageBoxes& m_boxes;
    FileDialogs& m_dialogs;
};

} // namespace ferrovane
