#pragma once

#include <QString>

#include <functional>

namespace ferrovane {

// Whether an HTTP proxy answers at all: connects to it and asks "OPTIONS *"; any HTTP status
// line that comes back counts, whatever the status. A request through a proxy that failed
// without an answer is then told apart: the proxy is down (it refused, closed or stayed
// silent), or it is up and could not reach the server. The wait runs a local event loop, so
// the window stays alive; it ends early when endEarly answers true (a Stop, a cut request).
[[nodiscard]] bool ProxyAnswers(const QString& host, int port, int timeoutMs,
                                const std::function<bool()>& endEarly);

} // namespace ferrovane
