#pragma once

#include <QString>

namespace ferrovane::config {

// Every outside address the program talks to, and the limits of its requests. Each has a build-time
// default and can be overridden by the environment variable that envName() gives, so tests and a
// local demo can point the program at loopback without rebuilding.
enum class Setting {
    KeyServiceUrl,
    GeocoderHost,
    PlacesHost,
    UpdateUrl,
    HelpUrl,
    MakeMoneyUrl,
    PrivacyUrl,
    HarvestSkipText,
    PlaceholderEmail,
    CollectionServiceUrl,
    MapServiceHost,
    ExtraCaCertificates,
    MaxResponseBytes,       // a whole number of bytes
    RequestDeadlineSeconds, // a whole number of seconds
    HarvestBudgetSeconds,   // a whole number of seconds
};

QString value(Setting setting);
const char* envName(Setting setting);
// The value as a whole number above 0; the build-time default when it is not one.
qint64 positiveNumber(Setting setting);

} // namespace ferrovane::config
