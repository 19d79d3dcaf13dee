#include "data/KmlExport.h"

#include "common/ResultsModel.h"
#include "common/Utilities.h"
#include "data/SafeFile.h"
#include "data/TextCodec.h"

#include <QDir>
#include <QHash>
#include <QSet>

namespace ferrovane {

namespace {

// Characters XML 1.0 allows: tab, LF, CR, and from U+0020 on, apart from U+FFFE, U+FFFF and
// surrogates that are not part of a pair.
bool allowedInXml(QStringView text, qsizetype i) {
    const char16_t c = text[i].unicode();
    if (c < 0x20)
        return c == u'\t' || c == u'\n' || c == u'\r';
    if (c == 0xFFFE || c == 0xFFFF)
        return false;
    if (QChar::isHighSurrogate(c))
        return i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode());
    if (QChar::isLowSurrogate(c))
        return i > 0 && QChar::isHighSurrogate(text[i - 1].unicode());
    return true;
}

// The value as XML character data: the characters XML cannot hold are left out, so every
// file parses, and "&", "<" and ">" are written as entity references.
QString escaped(const QString& value) {
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (allowedInXml(value, i))
            text += value.at(i);
    }
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

} // namespace

QString kmlFileName(const QString& fullAddress) {
    // Control characters go too: a NUL would cut the name short on the way to the file system.
    // A lone surrogate, which no file name can carry, becomes U+FFFD as in every file we write.
    QString name = HasLoneSurrogate(fullAddress) ? WellFormedText(fullAddress) : fullAddress;
    name.removeIf([](QChar c) {
        return c.category() == QChar::Other_Control || QStringView(u"\\/:*?\"<>|").contains(c);
    });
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
    // Businesses in one building share their address: each row keeps a file of its own. The
    // next number to try is kept per name, so thousands of rows at one address cost no more
    // than thousands of addresses; a number is still skipped when its name is taken already
    // (an address that reads "a (2)" itself).
    QSet<QString> written;
    QHash<QString, int> nextNumber;
    for (int row = 0; row < results.count(); ++row) {
        if (!rows[size_t(row)])
            continue;
        const BusinessRecord& record = results.record(row);
        const QString& address = record[BusinessRecord::FullAddress];
        const QString first = kmlFileName(address);
        QString name = first;
        if (written.contains(name)) {
            auto next = nextNumber.find(first);
            if (next == nextNumber.end())
                next = nextNumber.insert(first, 2);
            int& n = next.value();
            do
                name = first.chopped(4) + QStringLiteral(" (%1).kml").arg(n++);
            while (written.contains(name));
        }
        written.insert(name);
        ReplaceFileOrThrow(
            target.filePath(name),
            kmlBytes(address, record.values[size_t(longitude)], record.values[size_t(latitude)]));
    }
}

} // namespace ferrovane
