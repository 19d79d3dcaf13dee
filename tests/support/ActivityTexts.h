#pragma once

#include "common/RunView.h"

#include <QEvent>
#include <QObject>
#include <QSignalSpy>
#include <QStringList>

#include <functional>

namespace ferrovane::test {

// The texts status panel 0 showed, in order, from a spy on RunView::statusTextChanged.
inline QStringList activityTexts(const QSignalSpy& spy) {
    QStringList texts;
    for (const QList<QVariant>& call : spy) {
        if (call.at(0).toInt() == RunView::ActivityPanel)
            texts.append(call.at(1).toString());
    }
    return texts;
}

// The texts a widget really drew: what text() answers whenever a paint event reaches it.
// Set only, never drawn, is not recorded.
class PaintedTexts final : public QObject {
public:
    PaintedTexts(QObject* widget, std::function<QString()> text)
        : m_text(std::move(text)) {
        widget->installEventFilter(this);
    }

    QStringList texts;

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && (texts.isEmpty() || texts.last() != m_text()))
            texts.append(m_text());
        return false;
    }

private:
    std::function<QString()> m_text;
};

} // namespace ferrovane::test
