#pragma once

namespace ferrovane {

class FileDialogs;
class Launcher;
class ListDialogs;
class MessageBoxes;
class TaskRunner;

// What the program asks of the user and of the desktop, in one place, so tests can answer it.
// The program passes the Qt implementations; every member outlives the session.
struct Seams {
    MessageBoxes& boxes;
    FileDialogs& fileDialogs;
    // The input, upload and location picker dialogs of the category and location lists.
    ListDialogs& listDialogs;
    // Opens addresses in the browser and starts programs.
    Launcher& launcher;
    // Runs each task; null runs the places search.
    TaskRunner* taskRunner = nullptr;
};

} // namespace ferrovane
