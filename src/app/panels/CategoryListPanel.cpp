#include "app/panels/CategoryListPanel.h"

#include "app/AppSession.h"
#include "app/CommandGuard.h"
#include "app/panels/PanelParts.h"

#include <QListView>

namespace ferrovane {

CategoryListPanel::CategoryListPanel(AppSession& session, CommandGuard& guard, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_guard(guard) {
    m_list = panelparts::checkList(QStringLiteral("categoryList"), &m_session.categories(), this);
    m_buttons =
        panelparts::stack(this, panelparts::header(QStringLiteral("Categories"), this), m_list);
}

} // namespace ferrovane
