/*
 * Keeps the key set and the list model in step. Each add records the key first, tagged with the
 * slot that the model's next append will fill. Each removal drops the key while the row's task can
 * still be read. m_changed is set only when rows really come or go.
 */
#include "common/TaskQueue.h"

namespace ferrovane {

bool TaskQueue::addNew(const SearchTask& task) {
    // The key goes in before append because nextSlot names the slot that this append is about to
    // take.
    if (!m_keys.insert(task, m_model.nextSlot()))
        return false;
    m_model.append(task);
    m_changed = true;
    return true;
}

void TaskQueue::addLoaded(const std::vector<SearchTask>& tasks) {
    m_keys.reserve(m_keys.size() + qsizetype(tasks.size()));
    m_model.reserve(qsizetype(tasks.size()));
    for (const SearchTask& task : tasks) {
        m_keys.insert(task, m_model.nextSlot());
        m_model.append(task);
    }
    m_model.publishPending();
    m_changed = m_changed || !tasks.empty();
}

void TaskQueue::removeAt(int row) {
    m_keys.remove(m_model.task(row));
    m_model.removeAt(row);
    m_changed = true;
}

void TaskQueue::removeRows(const QList<int>& rows) {
    for (int row : rows) {
        if (row >= 0 && row < m_model.count()) {
            m_keys.remove(m_model.task(row));
            m_changed = true;
        }
    }
    m_model.removeRows(rows);
}

void TaskQueue::clear() {
    m_changed = m_changed || m_model.count() > 0;
    m_keys.clear();
    m_model.clear();
}

} // namespace ferrovane
