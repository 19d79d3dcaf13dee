#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace ferrovane {

class ResultsModel;

// The KML export: one file per chosen row, holding one placemark at the row's coordinates.

// The file name: the full address without the characters file names may not hold.
QString kmlFileName(const QString& fullAddress);
QByteArray kmlBytes(const QString& fullAddress, const QString& longitude, const QString& latitude);
// Writes the chosen rows' files into the folder, replacing files of earlier exports; a row
// whose name an earlier row of this export took gets " (2)", " (3)" and so on before ".kml".
// Raises AppError at the first file that fails.
void writeKmlFiles(const QString& folder, const ResultsModel& results,
                   const std::vector<bool>& rows);

} // namespace ferrovane
