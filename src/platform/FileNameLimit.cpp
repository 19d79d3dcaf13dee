/*
 * Asks pathconf for the folder's longest name; 0, or -1 for an error or no limit, gives 255.
 */
#include "platform/FileNameLimit.h"

#include <QFile>

#include <unistd.h>

namespace ferrovane {

qsizetype fileNameLimit(const QString& folder) {
    constexpr qsizetype Common = 255;
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return limit > 0 ? qsizetype(limit) : Common;
}

} // namespace ferrovane
