#pragma once

#include "common/CheckListModel.h"
#include "common/KeySet.h"
#include "common/ResultsModel.h"
#include "common/TaskListModel.h"

#include <QItemSelectionModel>

namespace ferrovane {

// The lists the main window owns for the life of the program. Rows and their keys change
// together; the selections are the views' highlighted rows, which some commands act on.
struct MainLists {
    CheckListModel categories;
    CheckListModel locations;
    TaskListModel tasks;
    QItemSelectionModel taskSelection{&tasks};
    KeySet TaskDupList;
    ResultsModel results;
    QItemSelectionModel resultSelection{&results};
    KeySet DupList;
};

} // namespace ferrovane
