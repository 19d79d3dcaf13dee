#pragma once

#include <Qt>

namespace ferrovane {

// What a list's header clicks mean: a click on a new column sorts it ascending, a click on the
// sort column flips the order. The state starts at column 0 ascending, so the first click on
// column 0 sorts descending.
class SortClickState final {
public:
    // Records a click on the column; the list is then sorted by column() in order().
    void click(int column) {
        if (column == m_column) {
            m_descending = !m_descending;
        } else {
            m_column = column;
            m_descending = false;
        }
    }

    int column() const { return m_column; }
    Qt::SortOrder order() const { return m_descending ? Qt::DescendingOrder : Qt::AscendingOrder; }

private:
    int m_column = 0;
    bool m_descending = false;
};

} // namespace ferrovane
