/*
 * Holds the fixed table of the four countries that location entries know, and gives the path of
 * the location database beside the executable.
 */
#include "common/LocationDatabase.h"

#include <QCoreApplication>

namespace ferrovane {

const std::array<LocationCountry, 4>& LocationCountries() {
    // Built once, on the first call, as a function-local static and returned by reference. Each
    // row lists code, picker name, cities table and states table, in LocationCountry's field
    // order.
    static const std::array<LocationCountry, 4> countries = {{
        {QStringLiteral("US"), QStringLiteral("United States"), QStringLiteral("uscities"),
         QStringLiteral("usstates")},
        {QStringLiteral("UK"), QStringLiteral("United Kingdom"), QStringLiteral("ukcities"),
         QStringLiteral("ukstates")},
        {QStringLiteral("CAN"), QStringLiteral("Canada"), QStringLiteral("cancities"),
         QStringLiteral("canstates")},
        {QStringLiteral("IT"), QStringLiteral("Italy"), QStringLiteral("itcities"),
         QStringLiteral("itstates")},
    }};
    return countries;
}

QString LocationDatabasePath() {
    // Built from the executable's folder, not the working directory, so it does not depend on
    // where the program was started.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/DB/maindb.db");
}

} // namespace ferrovane
