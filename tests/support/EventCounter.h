#pragma once

#include <QEvent>
#include <QObject>

namespace ferrovane::test {

// Counts the events of one type that the objects it filters receive.
class EventCounter final : public QObject {
public:
    explicit EventCounter(QEvent::Type type)
        : m_type(type) {}

    int count = 0;

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == m_type)
            ++count;
        return false;
    }

private:
    QEvent::Type m_type;
};

} // namespace ferrovane::test
