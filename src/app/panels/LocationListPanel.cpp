#include "app/panels/LocationListPanel.h"

#include "app/AppSession.h"
#include "app/CommandGuard.h"
#include "app/panels/PanelParts.h"

#include <QListView>

namespace ferrovane {

LocationListPanel::LocationListPanel(AppSession& session, CommandGuard& guard, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_guard(guard) {
    m_list = panelparts::checkList(QStringLiteral("locationList"), &m_session.locations(), this);
    m_buttons =
        panelparts::stack(this, panelparts::header(QStringLiteral("Locations"), this), m_list);
}

} // namespace ferrovane
