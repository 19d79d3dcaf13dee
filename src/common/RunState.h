#pragma once

#include <QString>

namespace ferrovane {

// The run flags and the fields of the task in hand, shared by the run loop and every part
// that a run calls (they all test ShouldStop).
struct RunState {
    bool ShouldStop = false;  // a stop was requested
    bool GettingData = false; // a run is in progress
    QString CurrentCateg;
    QString CurrentLoc; // the place text sent to the geocoder
    QString CurrentState;
    QString CurrentCity;
    QString CurrentZip;
    int CurrentPage = -1;
    QString SearchFlag; // the first command-line argument; "c" selects resume mode
    QString TempTaskFileName;
    QString TempItemsFileName;
};

} // namespace ferrovane
