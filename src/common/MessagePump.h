#pragma once

#include <QtGlobal>

#include <functional>

namespace ferrovane {

// The one place that processes pending window messages. Long work calls it between steps so
// Stop, closing the window and every other command can run nested inside it.
void ProcessMessages();

// Runs its function at the start of every ProcessMessages() while it lives. Work that returns
// to the window only through ProcessMessages() still gets what the window owes the screen
// drawn there, with the messages that follow.
class MessagePointHook final {
public:
    explicit MessagePointHook(std::function<void()> atMessagePoint);
    ~MessagePointHook();
    MessagePointHook(const MessagePointHook&) = delete;
    MessagePointHook& operator=(const MessagePointHook&) = delete;

private:
    friend void ProcessMessages();
    std::function<void()> m_atMessagePoint;
};

// Milliseconds since an arbitrary start, as an unsigned 32-bit count that wraps.
quint32 TickCount();

using TickSource = quint32 (*)();

// Waits Milliseconds while processing messages (at least once, also for 0 or less). Time is
// the tick difference taken modulo 2^32, so a wrapping counter still gives the full wait.
void Delay(qint32 milliseconds);
void Delay(qint32 milliseconds, TickSource ticks);

// Delay that also ends as soon as endEarly answers true; it is asked after every round of
// messages, so a Stop clicked during the wait ends it at once.
void DelayUnless(qint32 milliseconds, const std::function<bool()>& endEarly);

// Processes pending messages at most once per interval, for tight loops whose steps cost far
// less than a look at the message queue: the window stays live and Stop still gets through,
// within the interval. The first call always processes them.
class ThrottledMessagePump final {
public:
    static constexpr quint32 DefaultInterval = 5; // milliseconds

    explicit ThrottledMessagePump(quint32 intervalMs = DefaultInterval,
                                  TickSource ticks = &TickCount);

    // True when it processed messages this time.
    bool processMessages();

private:
    TickSource m_ticks;
    quint32 m_interval;
    quint32 m_last = 0;
    bool m_started = false;
};

} // namespace ferrovane
