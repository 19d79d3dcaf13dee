#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace ferrovane {

// The columns whose caption occurs anywhere in ExportFields (a case-sensitive substring test
// on the whole setting), in column order. "Full Address" thus also chooses "Address", and
// "Real Category" also chooses "Category".
QList<int> ChosenColumns(const QString& exportFields, const QStringList& captions);

// The values, each between double quotes, joined by the delimiter; nothing is escaped.
QString QuotedLine(const QStringList& values, const QString& delimiter);

} // namespace ferrovane
