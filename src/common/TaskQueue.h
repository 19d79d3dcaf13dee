#pragma once

#include "common/TaskKeySet.h"
#include "common/TaskListModel.h"

#include <QItemSelectionModel>

#include <vector>

namespace ferrovane {

// The pending tasks and their keys. Every change goes through here, so a row and its key
// come and go together.
class TaskQueue final {
public:
    // hash: how keys are hashed; tests pass a poor one to make keys collide.
    explicit TaskQueue(TaskKeySet::KeyHash hash = &TaskKeySet::defaultHash)
        : m_keys(m_model, hash) {}

    TaskListModel& model() { return m_model; }
    const TaskListModel& model() const { return m_model; }
    // The rows highlighted in the list; commands that act on a selection read it.
    QItemSelectionModel& selection() { return m_selection; }
    const QItemSelectionModel& selection() const { return m_selection; }

    int count() const { return m_model.count(); }
    const SearchTask& task(int row) const { return m_model.task(row); }
    bool isPending(const SearchTask& task) const { return m_keys.contains(task); }
    qsizetype keyCount() const { return m_keys.size(); }
    // True once rows were added, loaded or removed in this run of the program: until then the
    // list holds nothing of its own, and the autosave leaves the saved tasks as they are.
    bool changed() const { return m_changed; }

    // Adds the task unless one with its key is pending; true when it was added.
    bool addNew(const SearchTask& task);
    // Makes room for that many more rows and keys, so a long expansion does not grow the
    // storage (and hash every key again) step by step.
    void reserve(qsizetype more) {
        m_keys.reserve(m_keys.size() + more);
        m_model.reserve(more);
    }
    // Rows of a task file: every line becomes a row, each key is recorded once.
    void addLoaded(const std::vector<SearchTask>& tasks);
    // Removes the row and its key.
    void removeAt(int row);
    // Removes the rows (any order, strays ignored) in one pass, each with its key. Two rows
    // with one key (a file loaded twice) share it: the first removed takes it.
    void removeRows(const QList<int>& rows);
    void clear();

private:
    TaskListModel m_model;
    QItemSelectionModel m_selection{&m_model};
    TaskKeySet m_keys;
    bool m_changed = false;
};

} // namespace ferrovane
