#include "data/KmlExport.h"

#include "common/ResultsModel.h"
#include "common/Utilities.h"
#include "data/SafeFile.h"
#include "data/TextCodec.h"
#include "platform/FileNameLimit.h"

#include <QDir>
#include <QHash>
#include <QSet>

#include <algorithm>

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

QString kmlFileName(const QString& fullAddress, int number, qsizetype nameLimit) {
    // Control characters go too: a NUL would cut the name short on the way to the file system.
    // A lone surrogate, which no file name can carry, becomes U+FFFD as in every file we write.
    QString name = HasLoneSurrogate(fullAddress) ? WellFormedText(fullAddress) : fullAddress;
    name.removeIf([](QChar c) {
        return c.category() == QChar::Other_Control || QStringView(u"\\/:*?\"<>|").contains(c);
    });
    qsizetype dots = 0;
    while (dots < name.size() && name.at(dots) == QLatin1Char('.'))
        ++dots;
    name.remove(0, dots);
    if (name.isEmpty())
        name = QStringLiteral("No address");
    const QString ending =
        (number > 1 ? QStringLiteral(" (%1)").arg(number) : QString()) + QStringLiteral(".kml");
    // Cut by whole characters: a surrogate pair is one, and so is its four-byte UTF-8 form.
    qsizetype room = nameLimit - ending.toUtf8().size();
    qsizetype keep = 0;
    while (keep < name.size()) {
        const char32_t c = name.at(keep).unicode();
        const bool pair = QChar::isHighSurrogate(c) && keep + 1 < name.size();
        const qsizetype bytes = pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (bytes > room)
            break;
        room -= bytes;
        keep += pair ? 2 : 1;
    }
    name.truncate(keep);
    return name + ending;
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

Status writeKmlFiles(const QString& folder, const ResultsModel& results,
                     const std::vector<bool>& rows) {
    const QStringList& captions = ResultsModel::captions();
    const qsizetype longitude = captions.indexOf(QStringLiteral("Longitude"));
    const qsizetype latitude = captions.indexOf(QStringLiteral("Latitude"));
    const QDir target(folder);
    // Room is left for the temporary name a file is replaced through, or a long name written
    // once could not be written over by the next export.
    const qsizetype nameLimit = fileNameLimit(folder) - ReplaceFileNameRoom;
    // Businesses in one building share their address: each row keeps a file of its own. The
    // next number to try is kept per name, so thousands of rows at one address cost no more
    // than thousands of addresses; a number is still skipped when its name is taken already
    // (an address that reads "a (2)" itself, or one cut to the same name as another).
    QSet<QString> written;
    QHash<QString, int> nextNumber;
    QStringList failures;
    int files = 0;
    for (int row = 0; row < results.count(); ++row) {
        if (!rows[size_t(row)])
            continue;
        ++files;
        const BusinessRecord& record = results.record(row);
        const QString& address = record[BusinessRecord::FullAddress];
        const QString first = kmlFileName(address, 1, nameLimit);
        QString name = first;
        if (written.contains(name)) {
            auto next = nextNumber.find(first);
            if (next == nextNumber.end())
                next = nextNumber.insert(first, 2);
            int& n = next.value();
            do
                name = kmlFileName(address, n++, nameLimit);
            while (written.contains(name));
        }
        written.insert(name);
        const Status saved =
            ReplaceFile(target.filePath(name), kmlBytes(address, record.values[size_t(longitude)],
                                                        record.values[size_t(latitude)]));
        if (!saved.ok())
            failures.append(saved.errorText());
    }
    if (failures.isEmpty())
        return Status::success();
    // A folder that refuses every file would fill the screen: the first ones show why.
    constexpr qsizetype Named = 20;
    QString text = QStringLiteral("%1 of %2 KML files could not be written:\n")
                       .arg(failures.size())
                       .arg(files);
    for (qsizetype i = 0; i < std::min(failures.size(), Named); ++i)
        text += QLatin1Char('\n') + failures.at(i);
    if (failures.size() > Named)
        text += QStringLiteral("\n... and %1 more.").arg(failures.size() - Named);
    return Status::failure(text);
}

} // namespace ferrovane
