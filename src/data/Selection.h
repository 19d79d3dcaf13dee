#pragma once

#include <vector>

class QItemSelectionModel;

namespace ferrovane {

// Which of the first count rows are highlighted, in one pass over the selection's ranges.
std::vector<bool> SelectedRows(const QItemSelectionModel& selection, int count);

} // namespace ferrovane
