#include "app/panels/TaskListPanel.h"

#include "app/AppSession.h"
#include "app/CommandGuard.h"
#include "app/panels/PanelParts.h"

#include <QTreeView>

namespace ferrovane {

TaskListPanel::TaskListPanel(AppSession& session, CommandGuard& guard, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_guard(guard) {
    TaskQueue& tasks = m_session.tasks();
    m_list = panelparts::reportList(QStringLiteral("taskList"), &tasks.model(), &tasks.selection(),
                                    this);
    m_list->setColumnWidth(TaskListModel::TaskIdColumn, 80);
    for (int c = 1; c < TaskListModel::ColumnCount; ++c)
        m_list->setColumnWidth(c, 100);
    m_buttons =
        panelparts::stack(this, panelparts::header(QStringLiteral("Task to Do"), this), m_list);
}

} // namespace ferrovane
