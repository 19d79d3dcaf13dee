#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>

namespace ferrovane {

struct HostLookupResult {
    enum class End { Answered, NotFound, TimedOut, Interrupted };
    End end = End::NotFound;
    QList<QHostAddress> addresses; // only when Answered
};

// Looks a host name up as a connection would, waiting in a local event loop so the window
// stays alive. endEarly is asked every few milliseconds (a Stop ends the wait at once); when
// the waiting loop is told to quit from outside the lookup ends Interrupted as well.
// timeoutMs 0 waits as long as the resolver takes.
[[nodiscard]] HostLookupResult LookUpHost(const QString& name,
                                          const std::function<bool()>& endEarly, int timeoutMs);

// A resolver that has not answered a name in this time is taken to be silent: the name's
// addresses stay unknown.
inline constexpr int HostLookupLimitMs = 15000;

// How the HTTP layer learns the addresses of a name: waits at most waitMs, ends early when
// endEarly says so, and gives no addresses when they are not known. Tests answer with their
// own table.
using HostResolver = std::function<QList<QHostAddress>(const QString& name, int waitMs,
                                                       const std::function<bool()>& endEarly)>;

} // namespace ferrovane
