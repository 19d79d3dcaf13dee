#pragma once

#include <functional>

class QEventLoop;

namespace ferrovane {

enum class LoopWaitEnd { Quit, TimedOut, EndedEarly };

// Runs a local event loop, which keeps the window alive, until something quits it, timeoutMs
// pass (0: no limit), or endEarly answers true (a Stop, a cut request); endEarly is asked every
// few milliseconds.
LoopWaitEnd RunLoopWithin(QEventLoop& loop, int timeoutMs, const std::function<bool()>& endEarly);

} // namespace ferrovane
