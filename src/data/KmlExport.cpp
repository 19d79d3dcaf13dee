#include "data/KmlExport.h"

#include "common/MessagePump.h"
#include "common/ResultsModel.h"
#include "common/RunView.h"
#include "data/SafeFile.h"
#include "data/Selection.h"
#include "data/TextCodec.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "platform/Shell.h"

#include <QDir>

#include <algorithm>

namespace ferrovane {

namespace {

QString escaped(const QString& value) {
    QString text = value;
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

} // namespace

KmlExport::KmlExport(const ResultsModel& results, const QItemSelectionModel& selection,
                     RunView& view, MessageBoxes& boxes, FileDialogs& dialogs)
    : m_results(results)
    , m_selection(selection)
    , m_view(view)
    , m_boxes(boxes)
    , m_dialogs(dialogs) {}

QString KmlExport::KmlFileName(const QString& fullAddress) {
    QString name = fullAddress;
    name.removeIf([](QChar c) { return QStringView(u"\\/:*?\"<>|").contains(c); });
    return name + QStringLiteral(".kml");
}

QByteArray KmlExport::KmlBytes(const QString& fullAddress, const QString& longitude,
                               const QString& latitude) {
    const QString name = escaped(fullAddress);
    const QString lon = escaped(longitude);
    const QString lat = escaped(latitude);
    const QStringList lines = {
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
        QStringLiteral("<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
                       "xmlns:gx=\"http://www.google.com/kml/ext/2.2\" "
                       "xmlns:kml=\"http://www.opengis.net/kml/2.2\" "
                       "xmlns:atom=\"http://www.w3.org/2005/Atom\">"),
        QStringLiteral("<Placemark>"),
        QStringLiteral("\t<name>") + name + QStringLiteral("</name>"),
        QStringLiteral("\t<LookAt>"),
        QStringLiteral("\t\t<longitude>") + lon + QStringLiteral("</longitude>"),
        QStringLiteral("\t\t<latitude>") + lat + QStringLiteral("</latitude>"),
        QStringLiteral("\t\t<altitude>0</altitude>"),
        QStringLiteral("\t\t<tilt>0</tilt>"),
        QStringLiteral("\t\t<altitudeMode>relativeToGround</altitudeMode>"),
        QStringLiteral("\t\t<gx:altitudeMode>relativeToSeaFloor</gx:altitudeMode>"),
        QStringLiteral("\t</LookAt>"),
        QStringLiteral("\t<styleUrl>#msn_ylw-pushpin</styleUrl>"),
        QStringLiteral("\t<Point>"),
        QStringLiteral("\t\t<coordinates>") + lon + QLatin1Char(',') + lat +
            QStringLiteral(",0</coordinates>"),
        QStringLiteral("\t</Point>"),
        QStringLiteral("</Placemark>"),
        QStringLiteral("</kml>"),
    };
    return JoinLines(lines).toUtf8();
}

void KmlExport::btnExportToKMLClick() {
    if (m_results.count() == 0) {
        m_boxes.information(QStringLiteral("You don't have any data to export as KML files."));
        return;
    }
    const std::vector<bool> highlighted = SelectedRows(m_selection, m_results.count());
    if (std::find(highlighted.begin(), highlighted.end(), true) == highlighted.end()) {
        m_boxes.information(QStringLiteral("Select items to export as KML files."));
        return;
    }
    const QStringList& captions = ResultsModel::captions();
    const qsizetype longitude = captions.indexOf(QStringLiteral("Longitude"));
    const qsizetype latitude = captions.indexOf(QStringLiteral("Latitude"));
    m_view.setStatusText(RunView::ActivityPanel, QStringLiteral("Exporting data as KML..."));
    ProcessMessages();
    const std::optional<QString> folder = m_dialogs.selectFolder(GetMyDocumentsFolder());
    if (!folder)
        return;
    const QDir target(*folder);
    // The list may have changed while the dialog was open (a run goes on meanwhile).
    const std::vector<bool> selected = SelectedRows(m_selection, m_results.count());
    for (int row = 0; row < m_results.count(); ++row) {
        if (!selected[size_t(row)])
            continue;
        const BusinessRecord& record = m_results.record(row);
        const QString& address = record[BusinessRecord::FullAddress];
        ReplaceFileOrThrow(
            target.filePath(KmlFileName(address)),
            KmlBytes(address, record.values[size_t(longitude)], record.values[size_t(latitude)]));
    }
    m_view.setStatusText(RunView::ActivityPanel,
                         QStringLiteral("KML files exported successfully!"));
    ProcessMessages();
}

} // namespace ferrovane
