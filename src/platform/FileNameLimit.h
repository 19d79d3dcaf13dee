#pragma once

#include <QString>

namespace ferrovane {

// The longest file name, in bytes of its encoded form, that the file system of the folder
// takes; 255, the common limit, when the system cannot tell (a folder that does not exist yet
// included).
qsizetype fileNameLimit(const QString& folder);

} // namespace ferrovane
