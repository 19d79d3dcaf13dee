#pragma once

#include <QWidget>

class QGridLayout;
class QTreeView;

namespace ferrovane {

class AppSession;
class CommandGuard;

// The pending tasks: their caption, the list and the buttons of its commands.
class TaskListPanel final : public QWidget {
    Q_OBJECT

public:
    TaskListPanel(AppSession& session, CommandGuard& guard, QWidget* parent = nullptr);

    QTreeView* list() const { return m_list; }

private:
    AppSession& m_session;
    CommandGuard& m_guard;
    QTreeView* m_list = nullptr;
    QGridLayout* m_buttons = nullptr;
};

} // namespace ferrovane
