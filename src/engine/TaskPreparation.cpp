#include "engine/TaskPreparation.h"

#include "common/MainLists.h"
#include "common/MessagePump.h"
#include "common/RunState.h"
#include "common/SearchTask.h"

namespace ferrovane {

TaskPreparation::TaskPreparation(MainLists& lists, RunState& state)
    : m_lists(lists)
    , m_state(state) {}

void TaskPreparation::expand(const QString& category, const QString& entry) {
    if (m_GenerateTask)
        m_GenerateTask(category, entry);
}

void TaskPreparation::prepareTasks() {
    CheckListModel& categories = m_lists.categories;
    CheckListModel& locations = m_lists.locations;
    // The lists stay editable while messages are processed, so the bounds are read again
    // after every message pump: only lines that exist are read.
    for (int c = 0; c < categories.count(); ++c) {
        if (m_state.stopRequested)
            return;
        ProcessMessages();
        if (c >= categories.count() || !categories.isChecked(c))
            continue;
        const QString category = categories.text(c);
        for (int l = 0; l < locations.count(); ++l) {
            if (m_state.stopRequested)
                break;
            ProcessMessages();
            if (l >= locations.count() || !locations.isChecked(l))
                continue;
            const QString entry = locations.text(l);
            if (IsDatabaseEntry(entry)) {
                expand(category, entry);
                continue;
            }
            const SearchTask task = FreeTextTask(category, entry);
            if (m_lists.TaskDupList.insert(TaskKey(task)))
                m_lists.tasks.append(task);
        }
    }
}

} // namespace ferrovane
