#pragma once

#include <QString>

namespace ferrovane {

class TextSink;

// Results and task files are one line per row with fields joined by "^": a value never
// carries the field or line separators into them, or every later field of its row (and the
// rows after it) would shift. Each one becomes a blank.
void appendField(TextSink& sink, const QString& value);

} // namespace ferrovane
