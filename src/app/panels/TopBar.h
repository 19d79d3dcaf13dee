#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace ferrovane {

class AppSession;
class CommandGuard;
class ResultListPanel;

// The bar above the lists: Start and Stop, the exports of the results panel, and the commands
// of the program as a whole (settings, updates, help).
class TopBar final : public QWidget {
    Q_OBJECT

public:
    TopBar(AppSession& session, CommandGuard& guard, ResultListPanel& results,
           QWidget* parent = nullptr);

    QPushButton* startButton() const { return m_start; }
    QPushButton* stopButton() const { return m_stop; }
    QPushButton* helpButton() const { return m_help; }
    QPushButton* makeMoneyButton() const { return m_makeMoney; }

public Q_SLOTS:
    void start();
    void stop();
    // Edits the settings; after Ok they are taken over at once and the settings file written.
    void editSettings();
    // Looks for a newer version; the window closes when the updater has been started.
    void getUpdates();
    void openHelp();
    void openMakeMoney();

private:
    // Start is disabled while the start-up step runs, and Qt then moves the focus on to Stop;
    // it comes back to Start when Start is enabled again, unless the user moved it meanwhile.
    void enableStart(bool enabled);

    AppSession& m_session;
    CommandGuard& m_guard;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_help = nullptr;
    QPushButton* m_makeMoney = nullptr;
    QPointer<QWidget> m_focusTakenFromStart;
    bool m_startHadFocus = false;
};

} // namespace ferrovane
