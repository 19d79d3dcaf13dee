#pragma once

#include <QString>

#include <optional>

namespace ferrovane {

// Reads a setting typed as a whole number: optional blanks around an optional sign and
// decimal digits that fit a signed 32-bit number. Anything else is not a whole number.
std::optional<qint32> ReadWholeNumber(const QString& text);

} // namespace ferrovane
