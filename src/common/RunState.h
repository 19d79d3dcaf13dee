#pragma once

#include <QString>

namespace ferrovane {

// The run flags and the fields of the task in hand, shared by the run loop and every part
// that a run calls (they all test stopRequested).
struct RunState {
    bool stopRequested = false;  // a stop was requested
    bool runInProgress = false; // a run is in progress
    QString CurrentCateg;
    QString CurrentLoc; // the place text sent to the geocoder
    QString CurrentState;
    QString CurrentCity;
    QString CurrentZip;
    int currentPage = -1;
    QString SearchFlag; // the first command-line argument; "c" selects resume mode
    QString tempTasksPath;
    QString tempItemsPath;
};

} // namespace ferrovane
