#pragma once

class QNetworkReply;

namespace ferrovane {

struct ReplyWaitLimits {
    int idleMs = 0;          // longest time without any bytes moving; 0 = no limit
    int firstActivityMs = 0; // limit until the first bytes move (connect); 0 = idleMs
    int totalMs = 0;         // longest wait in all, however the bytes move; 0 = no limit
};

enum class ReplyWaitEnd { Finished, TimedOut, Interrupted, DeadlinePassed };

// The one place where a request is waited for: runs a local event loop, which keeps the window
// alive, until the reply has finished. A limit that runs out aborts the reply (TimedOut, or
// DeadlinePassed for the total limit).
// When the loop is told to quit from outside (QCoreApplication::exit quits every loop), the
// reply is aborted too and the wait ends as Interrupted.
ReplyWaitEnd WaitForReply(QNetworkReply& reply, const ReplyWaitLimits& limits);

} // namespace ferrovane
