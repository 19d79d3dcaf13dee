#pragma once

#include <QObject>

namespace ferrovane {

// What the session tells the window it cannot reach itself.
class SessionEvents final : public QObject {
    Q_OBJECT

Q_SIGNALS:
    // The updater has been started: the window closes the ordinary way, close question
    // included.
    void closeForUpdateRequested();
};

} // namespace ferrovane
