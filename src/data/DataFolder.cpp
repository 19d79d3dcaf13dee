/*
 * Forms the per-user data folder's path below the application-data folder and creates it. It also
 * tells which version codes allow that folder to be used.
 */
#include "data/DataFolder.h"

#include <QDir>

namespace ferrovane {

QString DataFolderPath(const QString& appDataPath) {
    const QString separator = QDir::separator();
    const QString doubled = separator + separator;
    QString folder = appDataPath + separator + QStringLiteral("Halvane Software") + separator +
                     QStringLiteral("Ferrovane");
    // One pass turns a run of three separators into two, so the loop repeats until no doubled
    // separator is left.
    while (folder.contains(doubled))
        folder.replace(doubled, separator);
    return folder;
}

QString PrepareDataFolder(const QString& appDataPath) {
    const QString folder = DataFolderPath(appDataPath);
    QDir().mkpath(folder);
    return folder;
}

bool appDataUsable(int windowsVersion) {
    return windowsVersion >= 7 && windowsVersion <= 9;
}

} // namespace ferrovane
