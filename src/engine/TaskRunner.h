#pragma once

#include <QString>

namespace ferrovane {

struct SearchTask;

// How the task last run failed: on an answer (an error status, a reply without the expected
// parts), or because a service could not be reached at all.
enum class TaskFailureKind { Answer, NoConnection };

// Posts of a task that the import script did not take although it answered (an error
// status), or that could not be sent (an unusable address). Their records count as posted.
struct PostProblems {
    int count = 0;
    QString first; // what the first of them got ("HTTP 404 Not Found")
};

// Runs one whole task. Returns when the task is done, has failed or a stop was requested; it
// never touches the task list.
class TaskRunner {
public:
    virtual ~TaskRunner() = default;
    virtual void runTask(const SearchTask& task) = 0;
    // Why the task last run failed: the service and the reason of its first failed download
    // ("geocoder: connection refused"), or of its first that got no answer when one did not.
    // Empty when nothing failed; a stop is no failure.
    virtual QString lastTaskFailure() const { return QString(); }
    // Meaningful when lastTaskFailure is not empty.
    virtual TaskFailureKind lastTaskFailureKind() const { return TaskFailureKind::Answer; }
    // The posts of the task last run that the import script did not take.
    virtual PostProblems lastTaskPostProblems() const { return {}; }
};

} // namespace ferrovane
