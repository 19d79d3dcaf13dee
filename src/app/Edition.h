#pragma once

#include <QString>

namespace ferrovane {

// What this build of the program is: its name, version, reseller number and the addresses it
// points its users at.
struct Edition {
    int resellerId = 0;
    QString productName;
    QString appVersion;
    QString updateUrl;
    QString helpUrl;
    QString makeMoneyUrl;
    bool showHelpAndMakeMoney = true;
};

Edition currentEdition();

// The name of the single-instance guard.
inline constexpr char InstanceGuid[] = "6466B0F2-BEAE-438B-BAFE-10031958750D";

} // namespace ferrovane
