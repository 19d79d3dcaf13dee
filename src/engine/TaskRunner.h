#pragma once

#include <QString>

namespace ferrovane {

struct SearchTask;

// Runs one whole task. Returns when the task is done, has failed or a stop was requested; it
// never touches the task list.
class TaskRunner {
public:
    virtual ~TaskRunner() = default;
    virtual void runTask(const SearchTask& task) = 0;
    // Why the task last run failed: the service and the reason of its first failed download
    // ("geocoder: connection refused"). Empty when nothing failed; a stop is no failure.
    virtual QString lastTaskFailure() const { return QString(); }
};

} // namespace ferrovane
