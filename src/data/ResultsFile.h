#pragma once

#include <QString>

namespace ferrovane {

class KeySet;
class ResultsModel;
class RunView;

// The results file: one line per row, the 17 values joined by "^", no quoting or escaping.

// Writes every row in list order, replacing the file; raises AppError when it cannot.
void writeResultsFile(const QString& path, const ResultsModel& results);

// Appends the file's rows whose Details Link DupList does not hold yet, and records their
// links. Lines with fewer than 17 fields are not rows this program wrote and are skipped.
// Shows its progress in the status panels; raises AppError when the file cannot be read.
void readResultsFile(const QString& path, ResultsModel& results, KeySet& DupList, RunView& view);

} // namespace ferrovane
