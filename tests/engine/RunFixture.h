#pragma once

#include "common/RunState.h"
#include "common/RunView.h"
#include "common/SessionLists.h"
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
    QStringList searched; // "category|place text" of every task run, in order
    SearchTask lastTask;
    QStringList failures;      // what each task run tells as its failure, by call; empty: none
    QString noConnection;      // by call: 'c' when that call's failure got no answer at all
    QList<PostProblems> posts; // by call: the posts the import script did not take

    void runTask(const SearchTask& task) override {
        lastTask = task;
        searched.append(task.category + QStringLiteral("|") + task.placeText());
        if (onTask)
            onTask(int(searched.size()));
    }
    QString lastTaskFailure() const override { return failures.value(searched.size() - 1); }
    PostProblems lastTaskPostProblems() const override { return posts.value(searched.size() - 1); }
    TaskFailureKind lastTaskFailureKind() const override {
        return noConnection.mid(searched.size() - 1, 1) == QLatin1String("c")
                   ? TaskFailureKind::NoConnection
                   : TaskFailureKind::Answer;
    }
};

struct RunFixture {
    RunState state;
    SessionLists lists;
    RunView view;
    ScriptedMessageBoxes boxes; // answers the pending-tasks question
    // What a database entry expands to; a test may set it at any time.
    TaskPreparation::DatabaseExpansion expansion;
    TaskPreparation preparation{lists.categories, lists.locations, lists.tasks, state,
                                [this](const QString& category, const QString& entry) {
                                    if (expansion)
                                        expansion(category, entry);
                                }};
    ScriptedRunner runner;
    RunHooks hooks; // may be replaced by a test at any time; the controller calls through
    RunController run{state, lists.tasks, view, preparation, runner, forwardingHooks()};
    QStringList calls; // what the hooks were asked to do, in order

    RunFixture() {
        hooks.cutRequests = [this] { calls.append(QStringLiteral("disconnect")); };
        hooks.autosave = [this] { calls.append(QStringLiteral("autosave")); };
        hooks.loadTasks = [this](const QString& f) {
            calls.append(QStringLiteral("loadTasks ") + f);
        };
        hooks.loadResults = [this](const QString& f) {
            calls.append(QStringLiteral("loadResults ") + f);
        };
        hooks.checkForUpdates = [this](bool silent) {
            calls.append(silent ? QStringLiteral("update silent") : QStringLiteral("update"));
        };
        hooks.keepPendingTasks = [this] { return boxes.confirm(PendingQuestion); };
    }

    static inline const QString PendingQuestion = QStringLiteral("Keep the pending tasks?");

    RunHooks forwardingHooks() {
        RunHooks forward;
        forward.cutRequests = [this] {
            if (hooks.cutRequests)
                hooks.cutRequests();
        };
        forward.autosave = [this] {
            if (hooks.autosave)
                hooks.autosave();
        };
        forward.loadTasks = [this](const QString& path) {
            if (hooks.loadTasks)
                hooks.loadTasks(path);
        };
        forward.loadResults = [this](const QString& path) {
            if (hooks.loadResults)
                hooks.loadResults(path);
        };
        forward.checkForUpdates = [this](bool silent) {
            if (hooks.checkForUpdates)
                hooks.checkForUpdates(silent);
        };
        forward.keepPendingTasks = [this] {
            return !hooks.keepPendingTasks || hooks.keepPendingTasks();
        };
        return forward;
    }

    void check(CheckListModel& list, const QStringList& lines, const QList<int>& checked) {
        for (const QString& line : lines)
            list.append(line);
        for (int row : checked)
            list.setChecked(row, true);
    }

    void addPending(const SearchTask& task) { lists.tasks.addNew(task); }

    QStringList pendingCategories() const {
        QStringList list;
        for (int r = 0; r < lists.tasks.count(); ++r)
            list.append(lists.tasks.task(r).category);
        return list;
    }
};

} // namespace ferrovane::test
