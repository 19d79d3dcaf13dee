#pragma once

#include <QMetaObject>

class QGuiApplication;

namespace ferrovane {

// Ends the application when its last window has closed, at once and for every event loop that
// runs. Qt's own quit on that signal is a posted event, and a local event loop that starts
// before the event is delivered (a request's wait inside a run) removes it: the window was
// gone while the program kept running, holding the single-instance lock.
// QCoreApplication::exit() ends every running loop instead, and a loop started after it
// returns at once, so a run that the close interrupted unwinds and the main loop returns.
class ExitOnLastWindowClosed final {
public:
    explicit ExitOnLastWindowClosed(QGuiApplication& app);
    ~ExitOnLastWindowClosed();
    ExitOnLastWindowClosed(const ExitOnLastWindowClosed&) = delete;
    ExitOnLastWindowClosed& operator=(const ExitOnLastWindowClosed&) = delete;

private:
    QGuiApplication& m_app;
    bool m_quitOnLastWindowClosed;
    QMetaObject::Connection m_connection;
};

} // namespace ferrovane
