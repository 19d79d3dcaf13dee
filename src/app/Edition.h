#pragma once

#include <QString>

namespace ferrovane {

// The values of the edition this program runs as (edition 0).
struct Edition {
    int ResellerId = 0;
    QString ProductName;
    QString AppVersion;
    QString UpdateURL;
    QString HelpURL;
    QString MakeMoneyURL;
    bool showHelpAndMakeMoney = true;
};

Edition CurrentEdition();

// The GUID that names the single-instance guard.
inline constexpr char InstanceGuid[] = "6466B0F2-BEAE-438B-BAFE-10031958750D";

} // namespace ferrovane
