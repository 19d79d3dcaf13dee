#pragma once

#include "common/SortClickState.h"

#include <QWidget>

class QGridLayout;
class QPushButton;
class QTableView;

namespace ferrovane {

class AppSession;
class CommandGuard;

// The pending tasks: their caption, the list and the buttons of its commands.
class TaskListPanel final : public QWidget {
    Q_OBJECT

public:
    TaskListPanel(AppSession& session, CommandGuard& guard, QWidget* parent = nullptr);

    QTableView* list() const { return m_list; }
    QPushButton* deleteButton() const { return m_delete; }
    // Never shown: no road leads to it from the window.
    QPushButton* loadResultsButton() const { return m_loadResults; }

public Q_SLOTS:
    void selectAll();
    void clearSelection();
    // Asks, then removes the highlighted rows with their keys and autosaves.
    void deleteSelected();
    // Writes the highlighted rows to a task file the user names.
    void saveTasks();
    // Appends the tasks of a task file the user picks; autosaves even after a cancel.
    void loadTasks();
    // Appends the records of a results file the user picks; autosaves even after a cancel.
    void loadResults();
    // A header click: sorts by the column, or flips the order of the sort column.
    void sortByColumn(int column);

private:
    void deleteSelectedCommand();

    AppSession& m_session;
    CommandGuard& m_guard;
    QTableView* m_list = nullptr;
    QGridLayout* m_buttons = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_loadResults = nullptr;
    SortClickState m_sort;
};

} // namespace ferrovane
