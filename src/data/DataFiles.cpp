#include "data/DataFiles.h"

#include "common/AppError.h"
#include "common/MainLists.h"
#include "common/MessagePump.h"
#include "common/RunState.h"
#include "common/RunView.h"
#include "common/Settings.h"
#include "data/DataFolder.h"
#include "data/ExportColumns.h"
#include "data/ListFiles.h"
#include "data/ResultsFile.h"
#include "data/SafeFile.h"
#include "data/SettingsFile.h"
#include "data/TaskFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>

namespace ferrovane {

DataFiles::DataFiles(MainLists& lists, Settings& settings, RunState& state, RunView& view,
                     DataProtection& protection)
    : m_lists(lists)
    , m_settings(settings)
    , m_state(state)
    , m_view(view)
    , m_protection(protection) {}

void DataFiles::prepareFolder(const QString& appDataPath, int windowsVersion) {
    m_haveAppData = HasAppData(windowsVersion);
    m_folder = PrepareDataFolder(appDataPath);
    m_state.TempItemsFileName = filePath(datafile::TempItems);
    m_state.TempTaskFileName = filePath(datafile::TempTasks);
}

QString DataFiles::filePath(const char* name) const {
    return m_folder + QDir::separator() + QLatin1String(name);
}

std::optional<QString> DataFiles::LoadLocations() {
    return LoadList(filePath(datafile::Locations), m_lists.locations, m_locationsEncoding);
}

std::optional<QString> DataFiles::LoadCategories() {
    return LoadList(filePath(datafile::Categories), m_lists.categories, m_categoriesEncoding);
}

std::optional<QString> DataFiles::LoadSettings() {
    return ferrovane::LoadSettings(filePath(datafile::Settings), m_settings, m_protection);
}

std::optional<QString> DataFiles::LoadSett() {
    return ferrovane::LoadSett(filePath(datafile::CheckMarks), m_lists.categories,
                               m_lists.locations, m_state.CurrentPage);
}

void DataFiles::SaveCategories() {
    SaveList(filePath(datafile::Categories), m_lists.categories, m_categoriesEncoding);
}

void DataFiles::SaveLocations() {
    SaveList(filePath(datafile::Locations), m_lists.locations, m_locationsEncoding);
}

void DataFiles::SaveSettings() {
    ferrovane::SaveSettings(filePath(datafile::Settings), m_settings, m_protection);
}

void DataFiles::SaveSett() {
    ferrovane::SaveSett(filePath(datafile::CheckMarks), m_lists.categories, m_lists.locations,
                        m_state.CurrentPage);
}

void DataFiles::SaveItems(const QString& AFileName) {
    ferrovane::SaveItems(AFileName, m_lists.results);
}

void DataFiles::LoadItems(const QString& AFileName) {
    ferrovane::LoadItems(AFileName, m_lists.results, m_lists.DupList, m_view);
}

bool DataFiles::SaveTaks(const QString& AFileName, bool All) {
    return ferrovane::SaveTaks(AFileName, m_lists.tasks, m_lists.taskSelection, All);
}

void DataFiles::LoadTaks(const QString& AFileName) {
    ferrovane::LoadTaks(AFileName, m_lists.tasks, m_lists.TaskDupList, m_view);
}

void DataFiles::SaveStatus() {
    m_view.setStatusText(RunView::ActivityPanel, QStringLiteral("Saving data automatically..."));
    ProcessMessages();
    SaveItems(m_state.TempItemsFileName);
    SaveTaks(m_state.TempTaskFileName, true);
    SaveSett();
    SaveCategories();
    SaveLocations();
    m_view.setStatusText(RunView::ActivityPanel, QStringLiteral("Data saved!"));
    ProcessMessages();
}

void DataFiles::SaveLastItem(const QString& AFileName) {
    const ResultsModel& results = m_lists.results;
    const QList<int> columns = ChosenColumns(m_settings.ExportFields, ResultsModel::captions());
    // Nothing to write: no row, or no column named.
    if (results.count() == 0 || columns.isEmpty())
        return;
    const QString comma = QStringLiteral(",");
    QStringList values;
    QByteArray bytes;
    if (QFile::exists(AFileName)) {
        QFile file(AFileName);
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(QStringLiteral("Cannot open file \"%1\". %2")
                               .arg(QDir::toNativeSeparators(AFileName), file.errorString()));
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
    ReplaceFileOrThrow(AFileName, bytes);
}

QString DataFiles::GetTempFile(const QString& Extension) const {
    if (m_haveAppData)
        return m_folder + QDir::separator() +
               QString::number(QRandomGenerator::global()->bounded(8000)) + Extension;
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/TMPXXXXXX.tmp"));
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    const QFileInfo info(file.fileName());
    return QDir::toNativeSeparators(info.path() + QLatin1Char('/') + info.completeBaseName() +
                                    Extension);
}

} // namespace ferrovane
