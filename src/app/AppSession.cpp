#include "app/AppSession.h"

#include "app/UpdateCheck.h"

#include "common/LocationDatabase.h"
#include "platform/OsVersion.h"

#include <QCoreApplication>

namespace ferrovane {

AppSession::AppSession(const QStringList& arguments, const Seams& seams)
    : m_seams(seams)
    , m_locationExpansion(LocationDatabasePath(), m_lists.tasks, m_state, m_view)
    , m_preparation(m_lists.categories, m_lists.locations, m_lists.tasks, m_state,
                    [this](const QString& category, const QString& entry) {
                        m_locationExpansion.expand(category, entry);
                    })
    , m_run(m_state, m_lists.tasks, m_view, m_seams.boxes, m_preparation,
            m_seams.taskRunner != nullptr ? *m_seams.taskRunner : m_places, makeHooks()) {
    m_state.currentPage = -1;
    m_state.resumeRequested = RunController::resumeRequestedBy(arguments);
    m_files.prepareFolder(appDataLocation(), osVersionCode());
    loadDataFiles();
    m_harvester.fillKeywords();
}

AppSession::~AppSession() = default;

RunHooks AppSession::makeHooks() {
    RunHooks hooks;
    hooks.disconnectMainClient = [this] { m_downloader.disconnectMainClient(); };
    hooks.autosave = [this] { m_files.autosave(); };
    hooks.loadTasks = [this](const QString& path) { m_files.loadTasks(path); };
    hooks.loadResults = [this](const QString& path) { m_files.loadResults(path); };
    hooks.checkForUpdates = [this](bool silent) { (void)checkForUpdates(silent); };
    return hooks;
}

bool AppSession::checkForUpdates(bool silent) {
    UpdateCheck check(
        m_downloader, m_seams.boxes, m_seams.launcher,
        {m_edition.updateUrl, m_edition.appVersion, QCoreApplication::applicationDirPath()});
    if (!check.run(silent))
        return false;
    Q_EMIT m_events.closeForUpdateRequested();
    return true;
}

void AppSession::loadDataFiles() {
    // Each load on its own: a failing one ends where it failed, without a message, and the
    // next still runs.
    const auto quietly = [](auto load) {
        try {
            (void)load();
        } catch (...) {
        }
    };
    quietly([this] { return m_files.loadLocations(); });
    quietly([this] { return m_files.loadCategories(); });
    quietly([this] { return m_files.loadSettings(); });
    quietly([this] { return m_files.loadCheckMarks(); });
}

} // namespace ferrovane
