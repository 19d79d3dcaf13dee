#pragma once

#include <QString>

namespace ferrovane {

// The run flags shared by the run loop and every part a run calls (they all test
// stopRequested), and the values the data files keep for it.
struct RunState {
    bool stopRequested = false;
    bool runInProgress = false;
    // Counts the runs begun (Start, the resume step): what holds for one run only is forgotten
    // when it changes.
    int runNumber = 0;
    int currentPage = -1;         // kept in the check-mark file
    bool resumeRequested = false; // started with "c": reload the autosave and run on
    // Started with "c" and the autosave not reloaded yet: until it is, the saved run belongs to
    // the resume, and no autosave writes over it.
    bool resumeLoadPending = false;
    QString tempTasksPath;
    QString tempItemsPath;
};

} // namespace ferrovane
