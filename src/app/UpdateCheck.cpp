#include "app/UpdateCheck.h"

#include "common/AppError.h"
#include "engine/PageDownloader.h"
#include "platform/MessageBoxes.h"
#include "platform/Shell.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace ferrovane {

namespace {

// Lines as a string list takes them from a text: CR LF, CR or LF end a line, and a line break
// at the very end opens no further line.
QStringList textLines(const QString& text) {
    if (text.isEmpty())
        return {};
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    if (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        lines.removeLast();
    return lines;
}

} // namespace

UpdateCheck::UpdateCheck(PageDownloader& downloader, MessageBoxes& boxes, Launcher& launcher,
                         Place place)
    : m_downloader(downloader)
    , m_boxes(boxes)
    , m_launcher(launcher)
    , m_place(std::move(place)) {}

float UpdateCheck::versionNumber(const QString& text) {
    // Only digits with an optional decimal part: the number reader also takes "inf", "nan"
    // and exponents, which would offer a version that does not exist.
    static const QRegularExpression plainDecimal(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    const QString version = text.trimmed();
    if (!plainDecimal.match(version).hasMatch())
        return 0.0f;
    bool ok = false;
    const float value = QLocale::c().toFloat(version, &ok);
    return ok && std::isfinite(value) ? value : 0.0f;
}

QString UpdateCheck::offeredVersion(const QString& description) {
    const QStringList lines = textLines(description);
    if (lines.size() < 3)
        throw AppError(QStringLiteral("The update description has fewer than three lines."));
    QString version = lines.at(2);
    const qsizetype key = version.indexOf(QStringLiteral("Version="));
    if (key >= 0)
        version.remove(key, 8);
    return version;
}

QString UpdateCheck::updaterPath(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("Updater"));
}

bool UpdateCheck::run(bool silent) {
    QString description;
    if (!m_downloader.directDownload(m_place.updateUrl + QStringLiteral("mainappupdate.inf"),
                                     description, false)) {
        // The user's own check tells why; a download that a stop kept from starting has no
        // reason to tell.
        const QString reason = m_downloader.lastFailure();
        if (!silent && !reason.isEmpty())
            m_boxes.warning(QStringLiteral("The update server could not be reached.\n\n") + reason);
        return false;
    }

    const QString offered = offeredVersion(description);
    if (versionNumber(m_place.appVersion) >= versionNumber(offered)) {
        if (!silent)
            m_boxes.information(QStringLiteral("There are no new updates for this application!"));
        return false;
    }
    if (!m_boxes.askInformation(QStringLiteral("There is a new update: (version ") + offered +
                                QStringLiteral(") available for your application!. Do you want "
                                               "download this update now?")))
        return false;

    const QString updater = updaterPath(m_place.programFolder);
    if (!QFileInfo::exists(updater)) {
        m_boxes.warning(QStringLiteral(
            "The updater module is missing. Please reinstall again the current version!"));
        return false;
    }
    if (!m_boxes.askInformation(QStringLiteral("To update your software the application will "
                                               "close to\n\rreplace some files. Do you want to "
                                               "update now?")))
        return false;

    // Whether it started is not looked at: the window closes for the update either way.
    m_launcher.startDetached(updater, {m_place.updateUrl, m_place.appVersion, QStringLiteral("A")});
    return true;
}

} // namespace ferrovane
