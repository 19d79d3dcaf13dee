#pragma once

#include "common/CheckListModel.h"
#include "common/ResultList.h"
#include "common/TaskQueue.h"

namespace ferrovane {

// The four lists the program keeps for its whole life.
struct SessionLists {
    CheckListModel categories;
    CheckListModel locations;
    TaskQueue tasks;
    ResultList results;
};

} // namespace ferrovane
