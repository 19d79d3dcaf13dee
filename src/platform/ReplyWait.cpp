/*
 * Blocks on a QNetworkReply in a local event loop guarded by two single-shot timers. The idle
 * timer is restarted by every sign of traffic, and the total timer runs from the start regardless
 * of traffic. Either timer aborts the reply, which then finishes and quits the loop. Flags record
 * which timer fired, so the outcomes can be told apart afterwards.
 */
#include "platform/ReplyWait.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QTimer>

namespace ferrovane {

ReplyWaitEnd WaitForReply(QNetworkReply& reply, const ReplyWaitLimits& limits) {
    // An already finished reply would not emit finished again, so the loop would never be quit.
    if (reply.isFinished())
        return ReplyWaitEnd::Finished;

    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    bool timedOut = false;
    QTimer total;
    total.setSingleShot(true);
    bool deadlinePassed = false;

    // Restarts the idle window on each traffic signal. With no idle limit it stops the timer,
    // which also ends a running first-activity window.
    const auto activity = [&] {
        if (limits.idleMs > 0)
            limit.start(limits.idleMs);
        else
            limit.stop();
    };
    // A finished reply stays finished: a nested loop run by a dialog while we wait may keep
    // this loop from returning long after the reply arrived, and the timer must not fire then.
    QObject::connect(&reply, &QNetworkReply::finished, &loop, [&] {
        limit.stop();
        loop.quit();
    });
    QObject::connect(&reply, &QNetworkReply::readyRead, &loop, activity);
    QObject::connect(&reply, &QNetworkReply::downloadProgress, &loop, activity);
    QObject::connect(&reply, &QNetworkReply::uploadProgress, &loop, activity);
    QObject::connect(&reply, &QNetworkReply::metaDataChanged, &loop, activity);
    QObject::connect(&reply, &QNetworkReply::encrypted, &loop, activity);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        // A timeout that is delivered after the reply has finished is ignored.
        if (reply.isFinished())
            return;
        timedOut = true;
        reply.abort();
    });

    QObject::connect(&total, &QTimer::timeout, &loop, [&] {
        deadlinePassed = true;
        reply.abort();
    });
    if (limits.totalMs > 0)
        total.start(limits.totalMs);

    // The first window can differ from later ones: e.g. firstActivityMs 30000 with idleMs 10000
    // allows 30 s until the first bytes move, then 10 s between them.
    const int first = limits.firstActivityMs > 0 ? limits.firstActivityMs : limits.idleMs;
    if (first > 0)
        limit.start(first);
    loop.exec(QEventLoop::AllEvents);

    // The loop ended with the reply still running, so something other than the reply quit it.
    if (!reply.isFinished()) {
        reply.abort();
        return ReplyWaitEnd::Interrupted;
    }
    // The total limit is checked first, so it wins even when the idle timer also fired.
    if (deadlinePassed)
        return ReplyWaitEnd::DeadlinePassed;
    return timedOut ? ReplyWaitEnd::TimedOut : ReplyWaitEnd::Finished;
}

} // namespace ferrovane
