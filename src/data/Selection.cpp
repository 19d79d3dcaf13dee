/*
 * Flags each row that a selection range covers, clipping ranges to rows 0..count-1. A negative
 * count gives an empty vector and marks nothing.
 */
#include "data/Selection.h"

#include <QItemSelectionModel>

#include <algorithm>

namespace ferrovane {

std::vector<bool> SelectedRows(const QItemSelectionModel& selection, int count) {
    std::vector<bool> rows(size_t(std::max(count, 0)), false);
    for (const QItemSelectionRange& range : selection.selection()) {
        const int last = std::min(range.bottom(), count - 1);
        for (int row = std::max(range.top(), 0); row <= last; ++row)
            rows[size_t(row)] = true;
    }
    return rows;
}

} // namespace ferrovane
