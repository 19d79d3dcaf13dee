#pragma once

#include "common/TaskListModel.h"

#include <QStringList>

namespace ferrovane::test {

// The texts of one column of the task list, top to bottom, as the list shows them.
inline QStringList column(const TaskListModel& model, int c) {
    QStringList texts;
    for (int r = 0; r < model.count(); ++r)
        texts.append(model.text(r, c));
    return texts;
}

} // namespace ferrovane::test
