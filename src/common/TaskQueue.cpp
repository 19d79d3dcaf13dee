#include "common/TaskQueue.h"

namespace ferrovane {

bool TaskQueue::addNew(const SearchTask& task) {
    if (!m_keys.insertFolded(FoldedTaskKey(task)))
        return false;
    m_model.append(task);
    return true;
}

void TaskQueue::addLoaded(const std::vector<SearchTask>& tasks) {
    for (const SearchTask& task : tasks)
        m_keys.insert(TaskKey(task));
    m_model.appendMany(tasks);
}

void TaskQueue::removeAt(int row) {
    m_keys.remove(TaskKey(m_model.task(row)));
    m_model.removeAt(row);
}

void TaskQueue::removeRows(const QList<int>& rows) {
    for (int row : rows) {
        if (row >= 0 && row < m_model.count())
            m_keys.remove(TaskKey(m_model.task(row)));
    }
    m_model.removeRows(rows);
}

void TaskQueue::clear() {
    m_keys.clear();
    m_model.clear();
}

} // namespace ferrovane
