#include "platform/HostLookup.h"

#include <QEventLoop>
#include <QHostInfo>
#include <QTimer>

namespace ferrovane {

namespace {

constexpr int StopPollMs = 20;

} // namespace

HostLookupResult LookUpHost(const QString& name, const std::function<bool()>& endEarly,
                            int timeoutMs) {
    HostLookupResult result;
    if (endEarly && endEarly()) {
        result.end = HostLookupResult::End::Interrupted;
        return result;
    }
    QEventLoop loop;
    bool answered = false;
    bool timedOut = false;
    // The lookup answers on this context; once it is gone a late answer is dropped.
    QObject context;
    const int id = QHostInfo::lookupHost(name, &context, [&](const QHostInfo& info) {
        answered = true;
        if (info.error() == QHostInfo::NoError && !info.addresses().isEmpty()) {
            result.end = HostLookupResult::End::Answered;
            result.addresses = info.addresses();
        }
        loop.quit();
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (endEarly && endEarly())
            loop.quit();
    });
    poll.start(StopPollMs);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    if (timeoutMs > 0)
        limit.start(timeoutMs);
    if (!answered)
        loop.exec(QEventLoop::AllEvents);
    if (answered)
        return result;
    QHostInfo::abortHostLookup(id);
    result.end = timedOut ? HostLookupResult::End::TimedOut : HostLookupResult::End::Interrupted;
    return result;
}

} // namespace ferrovane
