#pragma once

#include "common/Status.h"

#include <QString>

#include <vector>

namespace ferrovane {

class ResultsModel;
class TextSink;

// The delimited-text export: UTF-8 with a byte-order mark, a header line of the chosen
// captions, then one line per chosen row, every value in double quotes.
void writeCsv(TextSink& sink, const ResultsModel& results, const std::vector<bool>& rows,
              const QString& exportFields, const QString& delimiter);

// Writes the export to the file, replacing it; the error names the file and the reason.
Status saveCsvFile(const QString& path, const ResultsModel& results, const std::vector<bool>& rows,
                   const QString& exportFields, const QString& delimiter);

} // namespace ferrovane
