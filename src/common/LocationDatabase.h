#pragma once

#include <QString>

#include <array>

namespace ferrovane {

// One country of the location database: the code that location entries carry ("US" in
// "[US States: CA]"), the name the picker lists, and its two tables.
struct LocationCountry {
    QString code;
    QString pickerName;
    QString citiesTable;
    QString statesTable;
};

// The four countries, in the order in which entries are tested for them. Table names in
// queries come from here only, never from an entry.
const std::array<LocationCountry, 4>& LocationCountries();

// DB/maindb.db in the folder of the running executable.
QString LocationDatabasePath();

} // namespace ferrovane
