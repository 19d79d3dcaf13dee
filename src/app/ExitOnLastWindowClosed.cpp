#include "app/ExitOnLastWindowClosed.h"

#include <QGuiApplication>

namespace ferrovane {

ExitOnLastWindowClosed::ExitOnLastWindowClosed(QGuiApplication& app)
    : m_app(app)
    , m_quitOnLastWindowClosed(app.quitOnLastWindowClosed())
    , m_connection(QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app,
                                    [] { QCoreApplication::exit(0); })) {
    // Qt's own, posted quit is not wanted on top: it could outlive the loop it was meant for.
    app.setQuitOnLastWindowClosed(false);
}

ExitOnLastWindowClosed::~ExitOnLastWindowClosed() {
    QObject::disconnect(m_connection);
    m_app.setQuitOnLastWindowClosed(m_quitOnLastWindowClosed);
}

} // namespace ferrovane
