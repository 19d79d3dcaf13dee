#pragma once

#include <QString>

#include <optional>

namespace ferrovane {

// What the operating-system version query reports.
struct OsVersionInfo {
    int platformId = 0; // 1: the 9x family, 2: the NT family
    int major = 0;
    int minor = 0;
    QString servicePack;
};

// The version query. There is no Windows version to report here, so it always fails.
std::optional<OsVersionInfo> queryOsVersion();

// The code of the version table: 1 to 9 for the known Windows versions, 0 for anything else
// and for a failed query.
int osVersionCode(const std::optional<OsVersionInfo>& info);
int osVersionCode();

// The per-user application-data folder, without a trailing separator; empty when the system
// cannot tell. It is not created here.
QString appDataLocation();

} // namespace ferrovane
