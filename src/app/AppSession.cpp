/*
 * Builds the session's engine parts, wires them to each other and to the session through
 * callbacks, then loads the data files. Task preparation reaches location expansion through two
 * lambdas. The run controller reaches back through RunHooks to cut requests, autosave, load files,
 * check for updates and ask about pending tasks. Problems with the data files are collected during
 * construction and shown later by tellLoadProblems, once a window exists. Autosave reports any
 * earlier saved run it kept aside.
 */
#include "app/AppSession.h"

#include "app/UpdateCheck.h"

#include "common/AppError.h"
#include "common/LocationDatabase.h"
#include "data/DataFolder.h"
#include "data/SettingsFile.h"
#include "platform/MessageBoxes.h"
#include "platform/OsVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <functional>

namespace ferrovane {

// Members are built in their declaration order, so m_places and m_preparation exist before m_run
// takes them. A task runner supplied in seams takes the place of m_places.
AppSession::AppSession(const QStringList& arguments, const Seams& seams)
    : m_seams(seams)
    , m_locationExpansion(LocationDatabasePath(), m_lists.tasks, m_state, m_view)
    , m_preparation(
          m_lists.categories, m_lists.locations, m_lists.tasks, m_state,
          [this](const QString& category, const QString& entry) {
              m_locationExpansion.expand(category, entry);
          },
          [this] { m_locationExpansion.forgetTexts(); })
    , m_run(m_state, m_lists.tasks, m_view, m_preparation,
            m_seams.taskRunner != nullptr ? *m_seams.taskRunner : m_places, makeHooks()) {
    // The run state, including whether resume was asked for on the command line, is set before the
    // data folder is prepared and the files are loaded.
    m_state.currentPage = -1;
    m_state.resumeRequested = RunController::resumeRequestedBy(arguments);
    m_state.resumeLoadPending = m_state.resumeRequested;
    m_files.prepareFolder(appDataLocation(), osVersionCode());
    loadDataFiles();
    m_harvester.fillKeywords();
}

AppSession::~AppSession() = default;

// Every hook captures this. The run controller they are given to is itself a member of this
// session, so it cannot outlive them. The update hook drops checkForUpdates' answer.
RunHooks AppSession::makeHooks() {
    RunHooks hooks;
    hooks.cutRequests = [this] {
        m_downloader.cutRequests();
        m_poster.abort();
    };
    hooks.autosave = [this] { autosave(); };
    hooks.loadTasks = [this](const QString& path) { m_files.loadTasks(path); };
    hooks.loadResults = [this](const QString& path) { m_files.loadResults(path); };
    hooks.checkForUpdates = [this](bool silent) { (void)checkForUpdates(silent); };
    hooks.keepPendingTasks = [this] { return m_seams.boxes.confirm(pendingTasksQuestion()); };
    return hooks;
}

QString AppSession::pendingTasksQuestion() {
    return QStringLiteral("There are some pending tasks. Do you want continue from this point or "
                          "delete all pending tasks?\r\nPress Ok to continue or press Cancel to "
                          "cancel pending tasks.");
}

// The window is asked to close only when run answers true.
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
    // Each load on its own: a failing one ends where it failed and the next still runs. A file
    // that did not load cleanly is kept aside before any save can overwrite what it still
    // holds, and the user is told once, when the window shows.
    const auto load = [this](const char* name, const std::function<Status()>& read,
                             const std::function<QString()>& afterKeptAside = {}) {
        QString error;
        try {
            // A read that returns a failing Status and one that throws are handled alike: both
            // leave error text.
            const Status loaded = read();
            if (loaded.ok())
                return;
            error = loaded.errorText();
        } catch (const std::exception& e) {
            error = QString::fromLocal8Bit(e.what());
        }
        const QString path = QDir::toNativeSeparators(m_files.filePath(name));
        // A file that does not exist is not a problem: nothing is kept aside or reported.
        if (!QFileInfo::exists(m_files.filePath(name)))
            return;
        // An empty answer means the file could not be kept aside, and the message then says so.
        const QString keptAs = m_files.keepAside(name);
        if (keptAs.isEmpty()) {
            m_loadProblems.append(
                QStringLiteral("\"%1\" could not be read (%2), and it could not be kept aside "
                               "either: its folder may be read-only. What it did not give is at "
                               "its defaults.")
                    .arg(path, error));
            return;
        }
        QString problem =
            QStringLiteral("\"%1\" could not be read (%2). It was kept as \"%3\"; what it did "
                           "not give is back at its defaults.")
                .arg(path, error, QDir::toNativeSeparators(keptAs));
        // afterKeptAside runs only after a successful keep-aside, and any text it returns is
        // appended to the same problem.
        if (afterKeptAside) {
            if (const QString failed = afterKeptAside(); !failed.isEmpty())
                problem += QLatin1Char(' ') + failed;
        }
        m_loadProblems.append(problem);
    };
    load(datafile::Locations, [this] { return m_files.loadLocations(); });
    load(datafile::Categories, [this] { return m_files.loadCategories(); });
    // What was read before the fault is written at once, so the next start has it too.
    load(
        datafile::Settings, [this] { return m_files.loadSettings(); },
        [this]() -> QString {
            try {
                m_files.saveSettings();
                return QString();
            } catch (const AppError& e) {
                return e.message();
            }
        });
    // Unreadable secrets are noted right after settings load, since they are read from the
    // settings file.
    noteUnreadableSecrets();
    load(datafile::CheckMarks, [this] { return m_files.loadCheckMarks(); });
}

// Names each unreadable protected setting in one sentence: three names A, B and C become "A, B and
// C", and a single name stays as it is.
void AppSession::noteUnreadableSecrets() {
    const StoredSecrets& unreadable = m_files.unreadableSecrets();
    if (unreadable.isEmpty())
        return;
    QStringList names;
    for (const QString& key : unreadable.keys())
        names.append(protectedSettingName(key));
    const QString last = names.takeLast();
    const QString listed =
        names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    m_loadProblems.append(
        QStringLiteral("In \"%1\", %2 could not be read here (protected by another user or on "
                       "another machine, or the protection key is gone). What is stored stays as "
                       "it is until you enter new values in Settings.")
            .arg(QDir::toNativeSeparators(m_files.filePath(datafile::Settings)), listed));
}

// When autosave fails, what it did keep aside is still reported before the error is rethrown for
// the caller to show.
void AppSession::autosave() {
    try {
        tellKeptAside(m_files.autosave());
    } catch (const AutosaveError& failed) {
        tellKeptAside(failed.kept());
        throw;
    }
}

// Nothing is shown when neither tasks nor results were kept; otherwise one box lists whichever
// paths are set.
void AppSession::tellKeptAside(const KeptSavedRun& kept) {
    if (kept.isEmpty())
        return;
    QString text = QStringLiteral("The run saved earlier was not loaded in this session, so it "
                                  "was kept aside before this session saved its own:\n");
    if (!kept.tasks.isEmpty())
        text += QStringLiteral("\nPending tasks: \"%1\" (\"Load Tasks\" opens it)")
                    .arg(QDir::toNativeSeparators(kept.tasks));
    if (!kept.results.isEmpty())
        text += QStringLiteral("\nResults: \"%1\"").arg(QDir::toNativeSeparators(kept.results));
    m_seams.boxes.information(text);
}

// The list is cleared after joining, so a second call shows nothing.
void AppSession::tellLoadProblems() {
    if (m_loadProblems.isEmpty())
        return;
    const QString text = m_loadProblems.join(QStringLiteral("\n\n"));
    m_loadProblems.clear();
    m_seams.boxes.warning(text);
}

} // namespace ferrovane
