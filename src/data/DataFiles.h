#pragma once

#include "data/TextCodec.h"

#include <QString>

#include <optional>

namespace ferrovane {

class DataProtection;
class RunView;
struct MainLists;
struct RunState;
struct Settings;

// The data files of the per-user data folder, for the window that owns the lists: where they
// are, the encodings the two list files were read in, and the operations that read and write
// them. Loads report errors as values (their callers swallow them); saves raise AppError.
class DataFiles final {
public:
    DataFiles(MainLists& lists, Settings& settings, RunState& state, RunView& view,
              DataProtection& protection);

    // Forms and creates the data folder and puts the autosave file names into the run state.
    void prepareFolder(const QString& appDataPath, int windowsVersion);
    const QString& AppDataFolder() const { return m_folder; }
    bool HaveAppData() const { return m_haveAppData; }
    QString filePath(const char* name) const;

    std::optional<QString> LoadLocations();
    std::optional<QString> LoadCategories();
    std::optional<QString> LoadSettings();
    std::optional<QString> LoadSett();

    void SaveCategories();
    void SaveLocations();
    void SaveSettings();
    void SaveSett();

    void SaveItems(const QString& AFileName);
    void LoadItems(const QString& AFileName);
    bool SaveTaks(const QString& AFileName, bool All);
    void LoadTaks(const QString& AFileName);

    // The autosave: results, every task, the check marks and both lists, in this order; a
    // failing file ends it there and its error goes to the caller.
    void SaveStatus();

    // Appends the last result row to a delimited file (header first when the file is new).
    void SaveLastItem(const QString& AFileName);
    QString GetTempFile(const QString& Extension) const;

private:
    MainLists& m_lists;
    Settings& m_settings;
    RunState& m_state;
    RunView& m_view;
    DataProtection& m_protection;
    QString m_folder;
    bool m_haveAppData = false;
    TextEncoding m_categoriesEncoding = TextEncoding::SystemCodePage;
    TextEncoding m_locationsEncoding = TextEncoding::SystemCodePage;
};

} // namespace ferrovane
