#pragma once

namespace ferrovane {

struct SearchTask;

// Runs one whole task. Returns when the task is done, has failed or a stop was requested; it
// never touches the task list.
class TaskRunner {
public:
    virtual ~TaskRunner() = default;
    virtual void runTask(const SearchTask& task) = 0;
};

} // namespace ferrovane
