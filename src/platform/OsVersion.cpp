/*
 * Turns an operating-system version report into a small table code and finds the per-user data
 * folder. queryOsVersion always yields nullopt, so osVersionCode() without an argument always
 * gives 0. The overload that takes a report does the mapping and can be fed a report directly.
 */
#include "platform/OsVersion.h"

#include <QDir>
#include <QStandardPaths>

namespace ferrovane {

std::optional<OsVersionInfo> queryOsVersion() {
    return std::nullopt;
}

int osVersionCode(const std::optional<OsVersionInfo>& info) {
    if (!info)
        return 0;
    const int major = info->major;
    const int minor = info->minor;
    if (info->platformId == 1) {
        if (major == 4 && minor == 0)
            return 1;
        // A minor version of 10 splits on the service-pack text: a second character of 'A' gives
        // 3, and anything else gives 2, including a text shorter than two characters.
        if (major == 4 && minor == 10)
            return info->servicePack.size() > 1 && info->servicePack.at(1) == QLatin1Char('A') ? 3
                                                                                               : 2;
        if (major == 4 && minor == 90)
            return 5;
        return 0;
    }
    if (info->platformId == 2) {
        if (major <= 4)
            return 4;
        if (major == 5 && minor == 0)
            return 6;
        if (major == 5 && minor == 1)
            return 7;
        if (major == 6)
            return 8;
        if (major > 6)
            return 9;
    }
    return 0;
}

int osVersionCode() {
    return osVersionCode(queryOsVersion());
}

QString appDataLocation() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty())
        return folder;
    folder = QDir::cleanPath(folder);
    // The size check keeps a one-character root such as "/" whole while any other trailing slashes
    // are dropped.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return QDir::toNativeSeparators(folder);
}

} // namespace ferrovane
