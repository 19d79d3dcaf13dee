#pragma once

namespace ferrovane {

// Runs one whole task from the current-task fields of the run state. Returns when the task is
// done, has failed or a stop was requested; it never touches the task list.
class TaskRunner {
public:
    virtual ~TaskRunner() = default;
    virtual void runTask() = 0;
};

} // namespace ferrovane
