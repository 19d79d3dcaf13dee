#include "common/WholeNumber.h"

namespace ferrovane {

std::optional<qint32> ReadWholeNumber(const QString& text) {
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace ferrovane
