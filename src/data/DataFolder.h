#pragma once

#include <QString>

namespace ferrovane {

// The names of the data files in the per-user data folder.
namespace datafile {
inline constexpr char Settings[] = "settings.dat";
inline constexpr char Categories[] = "categories.dat";
inline constexpr char Locations[] = "locations.dat";
inline constexpr char CheckMarks[] = "sett.dat";
inline constexpr char TempItems[] = "tempitems.dat";
inline constexpr char TempTasks[] = "temptasks.dat";
} // namespace datafile

// The data folder below the application-data folder, every doubled separator made single. It
// is formed before it is created, so the folder created and the folder used are the same one.
QString DataFolderPath(const QString& appDataPath);

// The data folder with every missing folder above it created; a failure is not reported (the
// loads then find nothing and the first save reports its error).
QString PrepareDataFolder(const QString& appDataPath);

// True for the version codes 7, 8 and 9.
bool appDataUsable(int windowsVersion);

} // namespace ferrovane
