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

QString QuotedLine(const QStringList& values, const QString& delimiter) {
    const QChar quote = QLatin1Char('"');
    QString line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += delimiter;
        line += quote + values.at(i) + quote;
    }
    return line;
}

} // namespace ferrovane
