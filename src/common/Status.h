#pragma once

#include <QString>

#include <utility>

namespace ferrovane {

// The outcome of an operation that can fail inside our layers: success, or the text of what
// went wrong.
class [[nodiscard]] Status final {
public:
    static Status success() { return Status(); }
    static Status failure(QString errorText) { return Status(std::move(errorText)); }

    bool ok() const { return !m_failed; }
    // Empty on success.
    const QString& errorText() const { return m_errorText; }

private:
    Status() = default;
    explicit Status(QString errorText)
        : m_errorText(std::move(errorText))
        , m_failed(true) {}

    QString m_errorText;
    bool m_failed = false;
};

} // namespace ferrovane
