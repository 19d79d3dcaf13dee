#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace ferrovane {

// The columns whose caption occurs anywhere in ExportFields (a case-sensitive substring test
// on the whole setting), in column order. "Full Address" thus also chooses "Address", and
// "Real Category" also chooses "Category".
QList<int> ChosenColumns(const QString& exportFields, const QStringList& captions);

// One value as a CSV field: between double quotes, an embedded double quote doubled, and a
// value that a spreadsheet would run as a formula given a leading "'" so that it shows as
// text: a value starting with a tab or a CR, or whose first character that is not blank is
// "=", "@", or "+" or "-" followed by anything but digits, blanks and ( ) - . /. Phone numbers
// and plain numbers such as "+1 217-555-0101" and "-71.833191" stay exactly as they are.
QString csvField(QStringView value);

// The values, each as csvField gives it, joined by the delimiter.
QString QuotedLine(const QStringList& values, const QString& delimiter);

} // namespace ferrovane
