#include "data/ExportColumns.h"

#include <algorithm>

namespace ferrovane {

QList<int> ChosenColumns(const QString& exportFields, const QStringList& captions) {
    QList<int> columns;
    for (int c = 0; c < captions.size(); ++c) {
        if (exportFields.contains(captions.at(c), Qt::CaseSensitive))
            columns.append(c);
    }
    return columns;
}

namespace {

// What a phone number or a plain number holds after its sign: "+1 (217) 555-0101",
// "-71.833191". Such a value names no function, so no spreadsheet runs anything harmful.
bool isNumberCharacter(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || QStringView(u" ()-./").contains(c);
}

// Spreadsheets run a value as a formula when its first character that is not blank is "=",
// "@", "+" or "-" (some skip leading blanks and line breaks first); a tab or a CR at the very
// start triggers too.
bool runsAsFormula(QStringView value) {
    if (value.isEmpty())
        return false;
    if (value.front() == QLatin1Char('\t') || value.front() == QLatin1Char('\r'))
        return true;
    qsizetype first = 0;
    while (first < value.size() && value.at(first).isSpace())
        ++first;
    if (first == value.size())
        return false;
    const QChar c = value.at(first);
    if (c == QLatin1Char('=') || c == QLatin1Char('@'))
        return true;
    if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
        const QStringView rest = value.sliced(first + 1);
        return !std::all_of(rest.begin(), rest.end(), isNumberCharacter);
    }
    return false;
}

} // namespace

QString csvField(QStringView value) {
    const QChar quote = QLatin1Char('"');
    QString field;
    field.reserve(value.size() + 3);
    field += quote;
    if (runsAsFormula(value))
        field += QLatin1Char('\'');
    for (const QChar c : value) {
        if (c == quote)
            field += quote;
        field += c;
    }
    field += quote;
    return field;
}

QString QuotedLine(const QStringList& values, const QString& delimiter) {
    QString line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += delimiter;
        line += csvField(values.at(i));
    }
    return line;
}

} // namespace ferrovane
