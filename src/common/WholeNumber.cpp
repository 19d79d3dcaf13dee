/*
 * Parses a signed decimal 32-bit integer, giving nullopt for empty, blank-edged, non-numeric or
 * out-of-range text.
 */
#include "common/WholeNumber.h"

namespace ferrovane {

std::optional<qint32> readWholeNumber(const QString& text, Blanks blanks) {
    const QString digits = blanks == Blanks::Allowed ? text.trimmed() : text;
    // With Refused, a blank at either end rejects the text before any parsing; trimmed text cannot
    // have one.
    if (digits.isEmpty() || digits.front().isSpace() || digits.back().isSpace())
        return std::nullopt;
    bool ok = false;
    const qint32 value = digits.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace ferrovane
