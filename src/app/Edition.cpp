/*
 * Fills in this build's edition: a fixed name, version and reseller number; update, help and
 * makeMoney addresses read from configuration; and help shown.
 */
#include "app/Edition.h"

#include "common/Config.h"

namespace ferrovane {

Edition currentEdition() {
    Edition edition;
    edition.resellerId = 0;
    edition.productName = QStringLiteral("Ferrovane");
    edition.appVersion = QStringLiteral("4.21");
    edition.updateUrl = config::value(config::Setting::UpdateUrl);
    edition.helpUrl = config::value(config::Setting::HelpUrl);
    edition.makeMoneyUrl = config::value(config::Setting::MakeMoneyUrl);
    edition.showHelpAndMakeMoney = true;
    return edition;
}

} // namespace ferrovane
