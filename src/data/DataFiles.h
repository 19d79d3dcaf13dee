#pragma once

#include "common/AppError.h"
#include "common/Status.h"
#include "data/SettingsFile.h"
#include "data/TextCodec.h"

#include <QString>

#include <utility>

namespace ferrovane {

class DataProtection;
class RunView;
struct RunState;
struct SessionLists;
struct Settings;

// Where an autosave kept aside the saved run of an earlier session that this session had not
// loaded, before it wrote its own: a path for each file it renamed, empty when it kept nothing.
struct KeptSavedRun {
    QString tasks;
    QString results;
    bool isEmpty() const { return tasks.isEmpty() && results.isEmpty(); }
};

// An autosave that could not write every file. What it kept aside before that is still to be
// told.
class AutosaveError final : public AppError {
public:
    AutosaveError(const QString& message, KeptSavedRun kept)
        : AppError(message)
        , m_kept(std::move(kept)) {}
    const KeptSavedRun& kept() const { return m_kept; }

private:
    KeptSavedRun m_kept;
};

// The data files of the per-user data folder for the lists the program keeps: where they are,
// the encodings the two list files were read in, and the operations that read and write them.
// Loads report errors as values; saves raise AppError.
class DataFiles final {
public:
    DataFiles(SessionLists& lists, Settings& settings, RunState& state, RunView& view,
              DataProtection& protection);

    // Forms and creates the data folder and puts the autosave file names into the run state.
    void prepareFolder(const QString& appDataPath, int osVersion);
    const QString& folder() const { return m_folder; }
    bool hasAppData() const { return m_hasAppData; }
    QString filePath(const char* name) const;
    // Renames a data file that did not load cleanly beside itself, so no save overwrites it;
    // the new path, or empty when there was no such file or it could not be renamed.
    QString keepAside(const char* name) const;

    Status loadLocations();
    Status loadCategories();
    Status loadSettings();
    Status loadCheckMarks();
    // The protected settings the last load could not open; their stored form is written back
    // by every settings save until the user gives them new values.
    const StoredSecrets& unreadableSecrets() const { return m_unreadableSecrets; }

    void saveCategories();
    void saveLocations();
    void saveSettings();
    void saveCheckMarks();

    void saveResults(const QString& path);
    // Loading the autosaved file itself lets the autosave write over it.
    void loadResults(const QString& path);
    Status saveTasks(const QString& path, bool all);
    void loadTasks(const QString& path);

    // Results, every task, the check marks and both lists, in this order; the results and the
    // tasks only once this run of the program has loaded or changed them. Before it first
    // writes over a saved run that this run of the program did not load, it renames that run's
    // two files beside themselves, both or neither, and answers where they went, for the
    // caller to tell. Every file is tried; when any could not be written, one AutosaveError
    // names each of them (and carries what was kept aside) and "Data saved!" is not shown.
    [[nodiscard]] KeptSavedRun autosave();

    // Appends the last result row to a delimited file (header first when the file is new).
    void appendLastResult(const QString& path);
    QString tempFileName(const QString& extension) const;

private:
    // Renames the saved run's files that this run of the program may not write over, the
    // tasks first and the results once the tasks are aside; results that cannot follow bring
    // the tasks back. False, with the reason in error, when the saved run stays where it is.
    bool keepSavedRunAside(KeptSavedRun& kept, QString& error);

    SessionLists& m_lists;
    Settings& m_settings;
    RunState& m_state;
    RunView& m_view;
    DataProtection& m_protection;
    QString m_folder;
    bool m_hasAppData = false;
    TextEncoding m_categoriesEncoding = TextEncoding::SystemCodePage;
    TextEncoding m_locationsEncoding = TextEncoding::SystemCodePage;
    StoredSecrets m_unreadableSecrets;
    // The autosave may write over temptasks.dat / tempitems.dat: this run of the program loaded
    // it, kept it aside, or found it empty or missing.
    bool m_ownsSavedTasks = false;
    bool m_ownsSavedResults = false;
};

} // namespace ferrovane
