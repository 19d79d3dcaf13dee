#pragma once

#include "platform/MessageBoxes.h"

#include <QList>
#include <QString>

#include <functional>

namespace ferrovane::test {

// Answers message boxes from a script and records every box shown.
class ScriptedMessageBoxes final : public MessageBoxes {
public:
    struct Shown {
        Kind kind;
        QString text;
        bool withCancel;
    };

    // Answers for the next boxes, in order; when they run out every box is answered OK.
    void answer(std::initializer_list<bool> answers) { m_answers.append(answers); }
    // Runs while the box is "open", as a command run from inside the modal loop would.
    void whileOpen(std::function<void()> action) { m_whileOpen = std::move(action); }

    bool show(Kind kind, const QString& text, bool withCancel) override;

    const QList<Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    void clear() { m_shown.clear(); }

private:
    QList<bool> m_answers;
    QList<Shown> m_shown;
    std::function<void()> m_whileOpen;
};

} // namespace ferrovane::test
