#pragma once

#include "common/MainLists.h"
#include "common/RunState.h"
#include "common/RunView.h"
#include "engine/RunController.h"
#include "engine/TaskPreparation.h"
#include "engine/TaskRunner.h"
#include "support/ScriptedMessageBoxes.h"

#include <QStringList>

#include <functional>

namespace ferrovane::test {

// Runs each task through a script, so the loop can be driven without any network.
class ScriptedRunner final : public TaskRunner {
public:
    std::function<void(int call)> onTask;
    QStringList searched; // CurrentLoc of every task run, in order
    RunState* state = nullptr;

    void runTask() override {
        searched.append(state->CurrentCateg + QStringLiteral("|") + state->CurrentLoc);
        if (onTask)
            onTask(int(searched.size()));
    }
};

struct RunFixture {
    RunState state;
    MainLists lists;
    RunView view;
    ScriptedMessageBoxes boxes;
    TaskPreparation preparation{lists, state};
    ScriptedRunner runner;
    RunHooks hooks;
    RunController run{state, lists, view, boxes, preparation, runner, hooks};
    QStringList calls; // what the hooks were asked to do, in order

    RunFixture() {
        runner.state = &state;
        hooks.disconnectMainClient = [this] { calls.append(QStringLiteral("disconnect")); };
        hooks.autosave = [this] { calls.append(QStringLiteral("SaveStatus")); };
        hooks.loadTasks = [this](const QString& f) {
            calls.append(QStringLiteral("LoadTaks ") + f);
        };
        hooks.loadResults = [this](const QString& f) {
            calls.append(QStringLiteral("LoadItems ") + f);
        };
        hooks.checkForUpdates = [this](bool silent) {
            calls.append(silent ? QStringLiteral("update silent") : QStringLiteral("update"));
        };
    }

    void check(CheckListModel& list, const QStringList& lines, const QList<int>& checked) {
        for (const QString& line : lines)
            list.append(line);
        for (int row : checked)
            list.setChecked(row, true);
    }

    void addPending(const SearchTask& task) {
        lists.TaskDupList.insert(TaskKey(task));
        lists.tasks.append(task);
    }

    QStringList pendingCategories() const {
        QStringList list;
        for (int r = 0; r < lists.tasks.count(); ++r)
            list.append(lists.tasks.task(r).category);
        return list;
    }
};

} // namespace ferrovane::test
