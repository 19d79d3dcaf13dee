#pragma once

#include <QWidget>

class QGridLayout;
class QListView;

namespace ferrovane {

class AppSession;
class CommandGuard;

// The category list: its caption, the check list and the buttons of its commands.
class CategoryListPanel final : public QWidget {
    Q_OBJECT

public:
    CategoryListPanel(AppSession& session, CommandGuard& guard, QWidget* parent = nullptr);

    QListView* list() const { return m_list; }

private:
    AppSession& m_session;
    CommandGuard& m_guard;
    QListView* m_list = nullptr;
    QGridLayout* m_buttons = nullptr;
};

} // namespace ferrovane
