#pragma once

#include <QWidget>

class QGridLayout;
class QListView;
class QPushButton;

namespace ferrovane {

class AppSession;
class CommandGuard;

// The category list: its caption, the check list and the buttons of its commands.
class CategoryListPanel final : public QWidget {
    Q_OBJECT

public:
    CategoryListPanel(AppSession& session, CommandGuard& guard, QWidget* parent = nullptr);

    QListView* list() const { return m_list; }

public Q_SLOTS:
    // Asks for a category and appends it, checked, unless present; writes the list and the
    // check marks also after a cancel.
    void addCategory();
    // Replaces the highlighted category's text in place unless the new text is present.
    void editCategory();
    // Asks, then removes the checked categories.
    void deleteChecked();
    // Appends the lines of the upload dialog, trimmed; writes the list only.
    void uploadCategories();
    void selectAll();
    void clearSelection();

private:
    void saveListAndCheckMarks();
    bool listsBusy() const;

    AppSession& m_session;
    CommandGuard& m_guard;
    QListView* m_list = nullptr;
    QGridLayout* m_buttons = nullptr;
};

} // namespace ferrovane
