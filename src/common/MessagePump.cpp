#include "common/MessagePump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <vector>

namespace ferrovane {

namespace {

std::vector<MessagePointHook*>& messagePointHooks() {
    static std::vector<MessagePointHook*> hooks;
    return hooks;
}

} // namespace

MessagePointHook::MessagePointHook(std::function<void()> atMessagePoint)
    : m_atMessagePoint(std::move(atMessagePoint)) {
    messagePointHooks().push_back(this);
}

MessagePointHook::~MessagePointHook() {
    std::vector<MessagePointHook*>& hooks = messagePointHooks();
    hooks.erase(std::remove(hooks.begin(), hooks.end(), this), hooks.end());
}

void ProcessMessages() {
    // By index: a hook may add or remove hooks.
    const std::vector<MessagePointHook*>& hooks = messagePointHooks();
    for (size_t i = 0; i < hooks.size(); ++i)
        hooks[i]->m_atMessagePoint();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

quint32 TickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<quint32>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

namespace {

// Sleeps until a message arrives or the given time has passed, whichever comes first, so a
// wait does not spin the processor.
void restUpTo(qint64 milliseconds) {
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(int(std::clamp<qint64>(milliseconds, 1, 20)));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void delayWith(qint32 milliseconds, TickSource ticks, const std::function<bool()>& endEarly) {
    const quint32 start = ticks();
    for (;;) {
        ProcessMessages();
        if (endEarly && endEarly())
            return;
        const quint32 passed = ticks() - start; // modulo 2^32 by unsigned arithmetic
        const qint64 left = qint64(milliseconds) - qint64(passed);
        if (left <= 0)
            return;
        restUpTo(left);
    }
}

} // namespace

void Delay(qint32 milliseconds, TickSource ticks) {
    delayWith(milliseconds, ticks, {});
}

void Delay(qint32 milliseconds) {
    delayWith(milliseconds, &TickCount, {});
}

void DelayUnless(qint32 milliseconds, const std::function<bool()>& endEarly) {
    delayWith(milliseconds, &TickCount, endEarly);
}

ThrottledMessagePump::ThrottledMessagePump(quint32 intervalMs, TickSource ticks)
    : m_ticks(ticks)
    , m_interval(intervalMs) {}

bool ThrottledMessagePump::processMessages() {
    const quint32 now = m_ticks();
    if (m_started && now - m_last < m_interval)
        return false;
    m_started = true;
    ProcessMessages();
    // Taken after the messages, so time spent in a nested command does not count as work.
    m_last = m_ticks();
    return true;
}

} // namespace ferrovane
