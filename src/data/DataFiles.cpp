#include "data/DataFiles.h"

#include "common/AppError.h"
#include "common/MessagePump.h"
#include "common/RunState.h"
#include "common/RunView.h"
#include "common/SessionLists.h"
#include "common/Settings.h"
#include "data/DataFolder.h"
#include "data/ExportColumns.h"
#include "data/ListFiles.h"
#include "data/ResultsFile.h"
#include "data/SafeFile.h"
#include "data/SettingsFile.h"
#include "data/TaskFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <functional>

namespace ferrovane {

namespace {

bool sameFile(const QString& a, const QString& b) {
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

// No file (or no plain file), or an empty one: nothing of an earlier run to keep.
bool holdsNothing(const QString& path) {
    const QFileInfo info(path);
    return !info.isFile() || info.size() == 0;
}

} // namespace

DataFiles::DataFiles(SessionLists& lists, Settings& settings, RunState& state, RunView& view,
                     DataProtection& protection)
    : m_lists(lists)
    , m_settings(settings)
    , m_state(state)
    , m_view(view)
    , m_protection(protection) {}

void DataFiles::prepareFolder(const QString& appDataPath, int osVersion) {
    m_hasAppData = appDataUsable(osVersion);
    m_folder = PrepareDataFolder(appDataPath);
    m_state.tempItemsPath = filePath(datafile::TempItems);
    m_state.tempTasksPath = filePath(datafile::TempTasks);
}

QString DataFiles::keepAside(const char* name) const {
    const QString path = filePath(name);
    if (!QFile::exists(path))
        return QString();
    const QString kept = path + QLatin1Char('.') +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")) +
                         QStringLiteral(".unreadable");
    return QFile::rename(path, kept) ? kept : QString();
}

QString DataFiles::filePath(const char* name) const {
    return m_folder + QDir::separator() + QLatin1String(name);
}

Status DataFiles::loadLocations() {
    return readListFile(filePath(datafile::Locations), m_lists.locations, m_locationsEncoding);
}

Status DataFiles::loadCategories() {
    return readListFile(filePath(datafile::Categories), m_lists.categories, m_categoriesEncoding);
}

Status DataFiles::loadSettings() {
    return readSettingsFile(filePath(datafile::Settings), m_settings, m_protection,
                            &m_unreadableSecrets);
}

Status DataFiles::loadCheckMarks() {
    return readCheckMarks(filePath(datafile::CheckMarks), m_lists.categories, m_lists.locations,
                          m_state.currentPage);
}

void DataFiles::saveCategories() {
    writeListFile(filePath(datafile::Categories), m_lists.categories, m_categoriesEncoding);
}

void DataFiles::saveLocations() {
    writeListFile(filePath(datafile::Locations), m_lists.locations, m_locationsEncoding);
}

void DataFiles::saveSettings() {
    writeSettingsFile(filePath(datafile::Settings), m_settings, m_protection, &m_unreadableSecrets);
}

void DataFiles::saveCheckMarks() {
    writeCheckMarks(filePath(datafile::CheckMarks), m_lists.categories, m_lists.locations,
                    m_state.currentPage);
}

void DataFiles::saveResults(const QString& path) {
    writeResultsFile(path, m_lists.results.model());
}

void DataFiles::loadResults(const QString& path) {
    readResultsFile(path, m_lists.results, m_view);
    m_ownsSavedResults = m_ownsSavedResults || sameFile(path, m_state.tempItemsPath);
}

Status DataFiles::saveTasks(const QString& path, bool all) {
    return writeTaskFile(path, m_lists.tasks.model(), m_lists.tasks.selection(), all);
}

void DataFiles::loadTasks(const QString& path) {
    readTaskFile(path, m_lists.tasks, m_view);
    m_ownsSavedTasks = m_ownsSavedTasks || sameFile(path, m_state.tempTasksPath);
}

bool DataFiles::keepSavedRunAside(KeptSavedRun& kept, QString& error) {
    const QString& tasksPath = m_state.tempTasksPath;
    const QString& resultsPath = m_state.tempItemsPath;
    m_ownsSavedTasks = m_ownsSavedTasks || holdsNothing(tasksPath);
    m_ownsSavedResults = m_ownsSavedResults || holdsNothing(resultsPath);
    // The tasks as a task file "Load Tasks" lists, the results under the pattern of the results
    // load's dialog; both under one date-time, numbered on when a name is taken, since a
    // rename must never replace a file.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const auto keptName = [&stamp](const QString& path, const char* extension, int n) -> QString {
        const QFileInfo info(path);
        return info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + stamp +
               (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) + QLatin1String(extension);
    };
    int n = 1;
    while (n < 100 &&
           ((!m_ownsSavedTasks && QFileInfo::exists(keptName(tasksPath, ".tsk", n))) ||
            (!m_ownsSavedResults && QFileInfo::exists(keptName(resultsPath, ".csv", n)))))
        ++n;
    const QString tasksAs = keptName(tasksPath, ".tsk", n);
    const QString resultsAs = keptName(resultsPath, ".csv", n);
    const auto refused = [&](const QString& path, const QString& as, const QString& why) {
        return QStringLiteral("The pending tasks and the results were not saved: the run saved "
                              "earlier in \"%1\" and \"%2\" was not loaded, and \"%3\" could not "
                              "be kept aside as \"%4\" (%5). Both files stay as they were.")
            .arg(QDir::toNativeSeparators(tasksPath), QDir::toNativeSeparators(resultsPath),
                 QDir::toNativeSeparators(path), QDir::toNativeSeparators(as), why);
    };
    // The tasks go first: a resume joins the results to whatever tasks file stands beside them.
    if (!m_ownsSavedTasks) {
        QFile saved(tasksPath);
        if (!saved.rename(tasksAs)) {
            error = refused(tasksPath, tasksAs, saved.errorString());
            return false;
        }
        kept.tasks = tasksAs;
    }
    if (!m_ownsSavedResults) {
        QFile saved(resultsPath);
        if (!saved.rename(resultsAs)) {
            error = refused(resultsPath, resultsAs, saved.errorString());
            if (!kept.tasks.isEmpty()) {
                QFile back(kept.tasks);
                if (back.rename(tasksPath))
                    kept.tasks.clear();
                else
                    error += QStringLiteral(" The pending tasks kept aside just before could "
                                            "not be put back (%1): they are in \"%2\".")
                                 .arg(back.errorString(), QDir::toNativeSeparators(kept.tasks));
            }
            return false;
        }
        kept.results = resultsAs;
    }
    m_ownsSavedTasks = true;
    m_ownsSavedResults = true;
    return true;
}

KeptSavedRun DataFiles::autosave() {
    m_view.setStatusText(RunView::ActivityPanel, QStringLiteral("Saving data automatically..."));
    m_view.showNow(); // the writes that follow keep the window busy
    ProcessMessages();
    // Every file is tried, so one that cannot be written costs no other; each failure is told.
    QStringList errors;
    const auto attempt = [&errors](const std::function<void()>& save) {
        try {
            save();
        } catch (const AppError& error) {
            errors.append(error.message());
        }
    };
    // A list this run of the program has not loaded or changed would write empty text over the
    // saved run (a start without "c", or a close before the resume has loaded): its file stays.
    // A list it did change goes over the saved run only once that run is kept aside, both of
    // its files together, so a later resume does not join its results to other tasks; when
    // they cannot be kept aside, neither is written.
    // A resume that has yet to load the saved run will load it: until then it is written
    // neither over nor aside, whatever the lists hold (a task file loaded in the meantime).
    bool writeResults = m_lists.results.changed() && !m_state.resumeLoadPending;
    bool writeTasks = m_lists.tasks.changed() && !m_state.resumeLoadPending;
    KeptSavedRun kept;
    if ((writeResults && !m_ownsSavedResults) || (writeTasks && !m_ownsSavedTasks)) {
        QString refused;
        if (!keepSavedRunAside(kept, refused)) {
            errors.append(refused);
            writeResults = false;
            writeTasks = false;
        }
    }
    if (writeResults)
        attempt([this] { saveResults(m_state.tempItemsPath); });
    if (writeTasks) {
        attempt([this] {
            if (const Status written = saveTasks(m_state.tempTasksPath, true); !written.ok())
                throw AppError(written.errorText());
        });
    }
    attempt([this] { saveCheckMarks(); });
    attempt([this] { saveCategories(); });
    attempt([this] { saveLocations(); });
    if (!errors.isEmpty())
        throw AutosaveError(errors.join(QLatin1Char('\n')), kept);
    m_view.setStatusText(RunView::ActivityPanel, QStringLiteral("Data saved!"));
    ProcessMessages();
    return kept;
}

void DataFiles::appendLastResult(const QString& path) {
    const ResultsModel& results = m_lists.results.model();
    const QList<int> columns = ChosenColumns(m_settings.ExportFields, ResultsModel::captions());
    // Nothing to write: no row, or no column named.
    if (results.count() == 0 || columns.isEmpty())
        return;
    const QString comma = QStringLiteral(",");
    QStringList values;
    QByteArray bytes;
    if (QFile::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(QStringLiteral("Cannot open file \"%1\". %2")
                               .arg(QDir::toNativeSeparators(path), file.errorString()));
        bytes = file.readAll();
    } else {
        for (int c : columns)
            values.append(ResultsModel::captions().at(c));
        bytes = (QuotedLine(values, comma) + QLatin1String("\r\n")).toUtf8();
    }
    values.clear();
    const BusinessRecord& last = results.record(results.count() - 1);
    for (int c : columns)
        values.append(last.values[size_t(c)]);
    bytes += (QuotedLine(values, comma) + QLatin1String("\r\n")).toUtf8();
    ReplaceFileOrThrow(path, bytes);
}

QString DataFiles::tempFileName(const QString& extension) const {
    if (m_hasAppData)
        return m_folder + QDir::separator() +
               QString::number(QRandomGenerator::global()->bounded(8000)) + extension;
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/TMPXXXXXX.tmp"));
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    const QFileInfo info(file.fileName());
    return QDir::toNativeSeparators(info.path() + QLatin1Char('/') + info.completeBaseName() +
                                    extension);
}

} // namespace ferrovane
