/*
 * Declares the main window, which builds its panels and status bar from an AppSession and hands
 * them out through accessors; showEvent, closeEvent and the startup timer carry the window's own
 * steps.
 */
#pragma once

#include "app/CommandGuard.h"
#include "common/RunView.h"

#include <QMainWindow>

#include <array>

class QProgressBar;
class QTimer;

namespace ferrovane {

class AppSession;
class CategoryListPanel;
class LocationListPanel;
class ResultListPanel;
class StatusPanel;
class TaskListPanel;
class TopBar;

// The main window: lays the panels out, shows the status bar, and routes show and close.
class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(AppSession& session, QWidget* parent = nullptr);
    ~MainWindow() override;

    AppSession& session() { return m_session; }
    // These accessors dereference pointers that the constructor sets, so they are valid only once
    // construction has finished.
    TopBar& topBar() { return *m_topBar; }
    CategoryListPanel& categoryPanel() { return *m_categories; }
    LocationListPanel& locationPanel() { return *m_locations; }
    TaskListPanel& taskPanel() { return *m_tasks; }
    ResultListPanel& resultPanel() { return *m_results; }
    // The panel array is indexed by the RunView panel value; buildStatusBar fills every entry
    // during construction.
    StatusPanel* statusPanel(RunView::Panel panel) const { return m_statusPanels[size_t(panel)]; }
    QProgressBar* progressBar() const { return m_progress; }
    QTimer* startupTimer() const { return m_startupTimer; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildStatusBar();
    void startUp();
    bool mayClose();

    AppSession& m_session;
    // Built from the session's message boxes and handed to every panel; startUp and closeEvent
    // also run their steps through it.
    CommandGuard m_guard;
    TopBar* m_topBar = nullptr;
    CategoryListPanel* m_categories = nullptr;
    LocationListPanel* m_locations = nullptr;
    TaskListPanel* m_tasks = nullptr;
    ResultListPanel* m_results = nullptr;
    std::array<StatusPanel*, RunView::PanelCount> m_statusPanels{};
    QProgressBar* m_progress = nullptr;
    QTimer* m_startupTimer = nullptr;
    // Set by the first showEvent, so the gauge is moved and the startup timer started only once.
    bool m_shown = false;
};

} // namespace ferrovane
