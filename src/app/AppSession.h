#pragma once

#include "app/Edition.h"
#include "app/Seams.h"
#include "app/SessionEvents.h"
#include "common/RunState.h"
#include "common/RunView.h"
#include "common/SessionLists.h"
#include "common/Settings.h"
#include "data/DataFiles.h"
#include "engine/Downloader.h"
#include "engine/EmailHarvester.h"
#include "engine/ImportScriptPoster.h"
#include "engine/LocationExpansion.h"
#include "engine/PlacesSearch.h"
#include "engine/RunController.h"
#include "engine/TaskPreparation.h"
#include "platform/DataProtection.h"

#include <QStringList>

namespace ferrovane {

// Everything the program keeps for its life apart from widgets: settings, run state, the four
// lists, the engine parts, the data files and the run controller. Building one loads the data
// files; tests and benchmarks build it without a window.
class AppSession final {
public:
    // arguments: the command line without the program name.
    AppSession(const QStringList& arguments, const Seams& seams);
    ~AppSession();
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    const Seams& seams() const { return m_seams; }
    const Edition& edition() const { return m_edition; }
    Settings& settings() { return m_settings; }
    RunState& state() { return m_state; }
    RunView& view() { return m_view; }
    SessionLists& lists() { return m_lists; }
    CheckListModel& categories() { return m_lists.categories; }
    CheckListModel& locations() { return m_lists.locations; }
    TaskQueue& tasks() { return m_lists.tasks; }
    ResultList& results() { return m_lists.results; }
    DataFiles& dataFiles() { return m_files; }
    Downloader& downloader() { return m_downloader; }
    EmailHarvester& harvester() { return m_harvester; }
    TaskPreparation& preparation() { return m_preparation; }
    RunController& run() { return m_run; }
    SessionEvents& events() { return m_events; }

    // Asks the update folder for a newer version. When the updater has been started, asks the
    // window to close (SessionEvents) and answers true.
    bool checkForUpdates(bool silent);

    // Asked by Start when tasks are pending: OK goes on with them, Cancel discards them.
    static QString pendingTasksQuestion();

    // The autosave of every command that saves the run (Stop, close, a lost connection, the
    // task and result list commands): when it kept an earlier session's saved run aside, the
    // user is told where, also when a file then failed, whose error goes on to the caller.
    void autosave();

    // Tells, once, which data files did not load cleanly and where they were kept.
    void tellLoadProblems();
    const QStringList& loadProblems() const { return m_loadProblems; }

private:
    RunHooks makeHooks();
    void loadDataFiles();
    void noteUnreadableSecrets();
    void tellKeptAside(const KeptSavedRun& kept);

    Seams m_seams;
    SessionEvents m_events;
    Edition m_edition = currentEdition();
    Settings m_settings;
    RunState m_state;
    SessionLists m_lists;
    RunView m_view;
    DataProtection m_protection = DataProtection::forCurrentUser();
    DataFiles m_files{m_lists, m_settings, m_state, m_view, m_protection};
    Downloader m_downloader{m_settings, m_state, m_view};
    LocationExpansion m_locationExpansion;
    TaskPreparation m_preparation;
    EmailHarvester m_harvester{m_downloader, m_settings, m_state};
    ImportScriptPoster m_poster{m_settings, m_edition.resellerId};
    PlacesSearch m_places{m_downloader, m_settings,  m_state, m_lists.results,
                          m_view,       m_harvester, m_poster};
    RunController m_run;
    QStringList m_loadProblems;
};

} // namespace ferrovane
