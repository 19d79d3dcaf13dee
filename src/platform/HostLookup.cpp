/*
 * Runs one asynchronous Qt host lookup as a blocking call by waiting in a local event loop until
 * the callback quits it, endEarly says stop, or timeoutMs passes. An answer with an error or no
 * addresses leaves End::NotFound.
 */
#include "platform/HostLookup.h"

#include "platform/LoopWait.h"

#include <QEventLoop>
#include <QHostInfo>

namespace ferrovane {

HostLookupResult LookUpHost(const QString& name, const std::function<bool()>& endEarly,
                            int timeoutMs) {
    HostLookupResult result;
    // A stop already requested ends the call before any lookup starts.
    if (endEarly && endEarly()) {
        result.end = HostLookupResult::End::Interrupted;
        return result;
    }
    QEventLoop loop;
    bool answered = false;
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
    LoopWaitEnd end = LoopWaitEnd::Quit;
    if (!answered)
        end = RunLoopWithin(loop, timeoutMs, endEarly);
    if (answered)
        return result;
    // Without an answer the pending lookup is cancelled, and the wait's end decides between
    // TimedOut and Interrupted.
    QHostInfo::abortHostLookup(id);
    result.end = end == LoopWaitEnd::TimedOut ? HostLookupResult::End::TimedOut
                                              : HostLookupResult::End::Interrupted;
    return result;
}

} // namespace ferrovane
