#pragma once

#include <QString>

namespace ferrovane {

class ResultList;
class ResultsModel;
class RunView;

// The results file: one line per row, the 17 values joined by "^" and, for a row the places
// search listed, its place id as an 18th field. No quoting: "^" and line breaks inside a value
// are written as blanks.

// Writes every row in list order, replacing the file; raises AppError when it cannot.
void writeResultsFile(const QString& path, const ResultsModel& results);

// Appends the file's rows whose place id (or, without one, Details Link) is not among the met
// places yet, which then holds it; a row with a place id is also dropped when its Details Link
// is met (ResultList::addLoaded). Lines with fewer than 17 fields are not rows this program
// wrote and are skipped. Shows its progress in the status panels; raises AppError when the file
// cannot be read.
void readResultsFile(const QString& path, ResultList& results, RunView& view);

} // namespace ferrovane
