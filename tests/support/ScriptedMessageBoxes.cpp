/*
 * Each box is logged, may run one queued action, then takes the next scripted answer.
 */
#include "support/ScriptedMessageBoxes.h"

namespace ferrovane::test {

bool ScriptedMessageBoxes::show(Kind kind, const QString& text, bool withCancel) {
    m_shown.append(Shown{kind, text, withCancel});
    if (m_whileOpen) {
        auto action = std::move(m_whileOpen);
        m_whileOpen = nullptr;
        action();
    }
    // With no answer left the box counts as OK, so tests that only check texts need no script.
    if (m_answers.isEmpty())
        return true;
    return m_answers.takeFirst();
}

QStringList ScriptedMessageBoxes::texts() const {
    QStringList list;
    for (const Shown& s : m_shown)
        list.append(s.text);
    return list;
}

} // namespace ferrovane::test
