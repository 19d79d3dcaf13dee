/*
 * Builds the default export field list from the results model's column captions.
 */
#include "common/Settings.h"

#include "common/ResultsModel.h"

namespace ferrovane {

QString CountColumns(const QStringList& captions) {
    QString joined;
    for (const QString& caption : captions) {
        // A comma goes only between captions, and no captions give an empty string.
        if (!joined.isEmpty())
            joined += QLatin1Char(',');
        joined += caption;
    }
    return joined;
}

QString Settings::defaultExportFields() {
    return CountColumns(ResultsModel::captions());
}

} // namespace ferrovane
