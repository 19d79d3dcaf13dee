/*
 * Copies a value into the sink as one field, unchanged when it holds no separator, else as a copy
 * with every separator blanked.
 */
#include "data/RecordFields.h"

#include "data/TextSink.h"

#include <algorithm>

namespace ferrovane {

namespace {

bool isSeparator(QChar c) {
    return c == QLatin1Char('^') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

} // namespace

void appendField(TextSink& sink, const QString& value) {
    if (std::none_of(value.cbegin(), value.cend(), isSeparator)) {
        sink.append(value);
        return;
    }
    QString clean = value;
    // The CRLF pair goes first so that it becomes one blank, not two: "a\r\nb" gives "a b".
    clean.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar& c : clean) {
        if (isSeparator(c))
            c = QLatin1Char(' ');
    }
    sink.append(clean);
}

} // namespace ferrovane
