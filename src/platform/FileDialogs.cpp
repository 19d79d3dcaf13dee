/*
 * Adds the extension, with a dot when it has none, to a path lacking a suffix: "report" with "csv"
 * gives "report.csv".
 */
#include "platform/FileDialogs.h"

#include <QFileInfo>

namespace ferrovane {

QString FileDialogs::withDefaultExtension(const QString& path, const QString& extension) {
    if (extension.isEmpty() || path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    if (extension.startsWith(QLatin1Char('.')))
        return path + extension;
    return path + QLatin1Char('.') + extension;
}

} // namespace ferrovane
