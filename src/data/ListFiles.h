#pragma once

#include "data/TextCodec.h"

#include <QString>

#include <optional>

namespace ferrovane {

class CheckListModel;

// A list file ("categories.dat", "locations.dat"): one entry per line, nothing else.

// Empties the list, then adds every line of the file as an unchecked entry when the file
// exists. encoding becomes the file's, so a save writes the list back the way it was read.
// Nothing when it worked or there was no file, else the error text.
std::optional<QString> readListFile(const QString& path, CheckListModel& list, TextEncoding& encoding);

// Writes every entry as one line, replacing the file; raises AppError when it cannot.
void writeListFile(const QString& path, const CheckListModel& list, TextEncoding encoding);

// The check-mark file ("sett.dat"): the positions of the checked categories, then of the
// checked locations, each followed by the yen sign, and the page number.

// Sets currentPage to -1, then reads the file when there is one and checks the entries it
// lists. Stops at the first bad number or position: the marks set before it stay.
std::optional<QString> readCheckMarks(const QString& path, CheckListModel& categories,
                                CheckListModel& locations, int& currentPage);

void writeCheckMarks(const QString& path, const CheckListModel& categories,
              const CheckListModel& locations, int currentPage);

} // namespace ferrovane
