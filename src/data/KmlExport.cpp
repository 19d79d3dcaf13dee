#include "data/KmlExport.h"

#include "common/ResultsModel.h"
#include "data/SafeFile.h"
#include "data/TextCodec.h"

#include <QDir>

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

QString kmlFileName(const QString& fullAddress) {
    QString name = fullAddress;
    name.removeIf([](QChar c) { return QStringView(u"\\/:*?\"<>|").contains(c); });
    return name + QStringLiteral(".kml");
}

QByteArray kmlBytes(const QString& fullAddress, const QString& longitude, const QString& latitude) {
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

void writeKmlFiles(const QString& folder, const ResultsModel& results,
                   const std::vector<bool>& rows) {
    const QStringList& captions = ResultsModel::captions();
    const qsizetype longitude = captions.indexOf(QStringLiteral("Longitude"));
    const qsizetype latitude = captions.indexOf(QStringLiteral("Latitude"));
    const QDir target(folder);
    for (int row = 0; row < results.count(); ++row) {
        if (!rows[size_t(row)])
            continue;
        const BusinessRecord& record = results.record(row);
        const QString& address = record[BusinessRecord::FullAddress];
        ReplaceFileOrThrow(
            target.filePath(kmlFileName(address)),
            kmlBytes(address, record.values[size_t(longitude)], record.values[size_t(latitude)]));
    }
}

} // namespace ferrovane
