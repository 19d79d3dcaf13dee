#pragma once

#include "common/Status.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace ferrovane {

class ResultsModel;

// The KML export: one file per chosen row, holding one placemark at the row's coordinates.

// The file name for a row: the full address without the characters file names may not hold
// and without the dots at its start (a name that begins with one is hidden), or "No address"
// when nothing is left; then " (number)" when number is above 1, and ".kml".
// The address is cut at a character boundary so that the whole name takes at most nameLimit
// bytes in UTF-8.
QString kmlFileName(const QString& fullAddress, int number, qsizetype nameLimit);
QByteArray kmlBytes(const QString& fullAddress, const QString& longitude, const QString& latitude);
// Writes the chosen rows' files into the folder, replacing files of earlier exports; a row
// whose name an earlier row of this export took gets " (2)", " (3)" and so on before ".kml".
// Names are cut to the folder's name limit. A file that cannot be written stops no other: the
// failure names each such file and why.
Status writeKmlFiles(const QString& folder, const ResultsModel& results,
                     const std::vector<bool>& rows);

} // namespace ferrovane
