#pragma once

#include "app/AppSession.h"
#include "engine/TaskRunner.h"
#include "support/ScriptedFileDialogs.h"
#include "support/ScriptedLauncher.h"
#include "support/ScriptedListDialogs.h"
#include "support/ScriptedMessageBoxes.h"

#include <functional>

namespace ferrovane::test {

// Runs each task through a script instead of the places search; no script does nothing.
class LambdaRunner final : public TaskRunner {
public:
    std::function<void(const SearchTask&)> onTask;
    void runTask(const SearchTask& task) override {
        if (onTask)
            onTask(task);
    }
};

// A session without a window, its questions answered by scripts.
struct SessionFixture {
    ScriptedMessageBoxes boxes;
    ScriptedFileDialogs dialogs;
    ScriptedListDialogs listDialogs;
    ScriptedLauncher launcher;
    AppSession session;

    explicit SessionFixture(const QStringList& arguments = {}, TaskRunner* runner = nullptr)
        : session(arguments, Seams{boxes, dialogs, listDialogs, launcher, runner}) {}
};

} // namespace ferrovane::test
