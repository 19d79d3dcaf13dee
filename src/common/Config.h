#pragma once

#include <QString>

namespace ferrovane::config {

// Every outside address the program talks to. Each has a build-time default and can be
// overridden by the environment variable that envName() gives, so tests and a local demo can
// point the program at loopback without rebuilding.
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
};

QString value(Setting setting);
const char* envName(Setting setting);

} // namespace ferrovane::config
