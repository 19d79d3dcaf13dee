#include "data/ExportColumns.h"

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

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Digits with at most one decimal point among or before them: "15087520101", "71.833191".
bool isPlainNumber(QStringView text) {
    bool digits = false;
    bool point = false;
    for (const QChar c : text) {
        if (isDigit(c)) {
            digits = true;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits;
}

bool runsAsFormula(QStringView value) {
    if (value.isEmpty())
        return false;
    const QChar first = value.front();
    if (first == QLatin1Char('=') || first == QLatin1Char('@') || first == QLatin1Char('\t') ||
        first == QLatin1Char('\r'))
        return true;
    if (first == QLatin1Char('+') || first == QLatin1Char('-'))
        return !isPlainNumber(value.sliced(1));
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
