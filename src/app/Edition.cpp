#include "app/Edition.h"

#include "common/Config.h"

namespace ferrovane {

Edition CurrentEdition() {
    Edition edition;
    edition.ResellerId = 0;
    edition.ProductName = QStringLiteral("Ferrovane");
    edition.AppVersion = QStringLiteral("4.21");
    edition.UpdateURL = config::value(config::Setting::UpdateUrl);
    edition.HelpURL = config::value(config::Setting::HelpUrl);
    edition.MakeMoneyURL = config::value(config::Setting::MakeMoneyUrl);
    edition.showHelpAndMakeMoney = true;
    return edition;
}

} // namespace ferrovane
