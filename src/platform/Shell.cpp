/*
 * Wraps the desktop calls: opening web addresses and finding the documents folder. It also
 * provides the Launcher seam, which forwards to OpenURL and to QProcess::startDetached.
 */
#include "platform/Shell.h"

#include "common/AppError.h"
#include "common/Utilities.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace ferrovane {

namespace {

bool startsWithAsciiCaseless(const QString& text, const QString& prefix) {
    return text.size() >= prefix.size() && CompareTextAscii(text.left(prefix.size()), prefix) == 0;
}

} // namespace

bool OpenURL(const QString& url) {
    if (!startsWithAsciiCaseless(url, QStringLiteral("http://")) &&
        !startsWithAsciiCaseless(url, QStringLiteral("https://")))
        return false;
    // TolerantMode accepts common mistakes in the address, but an address that still does not
    // parse returns false without reaching the desktop.
    const QUrl parsed(url, QUrl::TolerantMode);
    if (!parsed.isValid())
        return false;
    return QDesktopServices::openUrl(parsed);
}

QString GetMyDocumentsFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        throw AppError(QStringLiteral("Could not find MyDocuments folder location."));
    folder = QDir::toNativeSeparators(QDir::cleanPath(folder));
    // Drops trailing separators from the native form; the size check stops at one character.
    while (folder.size() > 1 && folder.endsWith(QDir::separator()))
        folder.chop(1);
    return folder;
}

bool Launcher::openUrl(const QString& url) {
    return OpenURL(url);
}

bool Launcher::startDetached(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

} // namespace ferrovane
