#pragma once

#include <QWidget>

class QPushButton;

namespace ferrovane {

class AppSession;
class CommandGuard;
class ResultListPanel;

// The bar above the lists: Start and Stop, and the exports of the results panel.
class TopBar final : public QWidget {
    Q_OBJECT

public:
    TopBar(AppSession& session, CommandGuard& guard, ResultListPanel& results,
           QWidget* parent = nullptr);

    QPushButton* startButton() const { return m_start; }
    QPushButton* stopButton() const { return m_stop; }

public Q_SLOTS:
    void start();
    void stop();

private:
    AppSession& m_session;
    CommandGuard& m_guard;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
};

} // namespace ferrovane
