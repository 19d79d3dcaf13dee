/*
 * Runs a nested event loop until it is quit, a one-shot limit fires, or a 20 ms poll finds
 * endEarly true, and reports which ended it.
 */
#include "platform/LoopWait.h"

#include <QEventLoop>
#include <QTimer>

namespace ferrovane {

namespace {

constexpr int EndEarlyPollMs = 20;

} // namespace

LoopWaitEnd RunLoopWithin(QEventLoop& loop, int timeoutMs, const std::function<bool()>& endEarly) {
    // Stays Quit unless a timer ends the loop.
    LoopWaitEnd end = LoopWaitEnd::Quit;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (endEarly && endEarly()) {
            end = LoopWaitEnd::EndedEarly;
            loop.quit();
        }
    });
    poll.start(EndEarlyPollMs);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        end = LoopWaitEnd::TimedOut;
        loop.quit();
    });
    if (timeoutMs > 0)
        limit.start(timeoutMs);
    loop.exec(QEventLoop::AllEvents);
    return end;
}

} // namespace ferrovane
