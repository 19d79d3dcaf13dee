#pragma once

#include <QString>

#include <stdexcept>

namespace ferrovane {

// An error that the program's own behaviour raises to a command. The command guard shows its
// text in the standard error box; it must never cross Qt's event loop.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message) {}

    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

} // namespace ferrovane
