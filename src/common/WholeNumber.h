#pragma once

#include <QString>

#include <optional>

namespace ferrovane {

// Whether blanks may stand around the number: typed settings allow them, the numbers the
// program writes into its own files never have them.
enum class Blanks { Allowed, Refused };

// Reads an optional sign and decimal digits that fit a signed 32-bit number. Anything else is
// not a whole number.
std::optional<qint32> readWholeNumber(const QString& text, Blanks blanks = Blanks::Allowed);

} // namespace ferrovane
