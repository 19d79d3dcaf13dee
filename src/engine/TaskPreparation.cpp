#include "engine/TaskPreparation.h"

#include "common/CheckListModel.h"
#include "common/MessagePump.h"
#include "common/RunState.h"
#include "common/SearchTask.h"
#include "common/TaskQueue.h"

#include <QScopeGuard>

namespace ferrovane {

TaskPreparation::TaskPreparation(const CheckListModel& categories, const CheckListModel& locations,
                                 TaskQueue& tasks, const RunState& state,
                                 DatabaseExpansion expansion, std::function<void()> ended)
    : m_categories(categories)
    , m_locations(locations)
    , m_tasks(tasks)
    , m_state(state)
    , m_expandDatabaseEntry(std::move(expansion))
    , m_ended(std::move(ended)) {}

void TaskPreparation::prepareTasks() {
    const bool outer = !m_preparing;
    m_preparing = true;
    const auto done = qScopeGuard([this, outer] {
        if (!outer)
            return;
        m_preparing = false;
        if (m_ended)
            m_ended();
    });
    const CheckListModel& categories = m_categories;
    const CheckListModel& locations = m_locations;
    // A look at the message queue costs more than a free-text task, so messages are processed
    // at most every few milliseconds; the stop request is still tested at every line.
    ThrottledMessagePump pump;
    // The lists stay editable while messages are processed, so the bounds are read again
    // after every message pump: only lines that exist are read.
    for (int c = 0; c < categories.count(); ++c) {
        if (m_state.stopRequested)
            return;
        pump.processMessages();
        if (c >= categories.count() || !categories.isChecked(c))
            continue;
        const QString category = categories.text(c);
        for (int l = 0; l < locations.count(); ++l) {
            if (m_state.stopRequested)
                break;
            pump.processMessages();
            if (l >= locations.count() || !locations.isChecked(l))
                continue;
            const QString entry = locations.text(l);
            if (IsDatabaseEntry(entry)) {
                if (m_expandDatabaseEntry)
                    m_expandDatabaseEntry(category, entry);
                continue;
            }
            m_tasks.addNew(FreeTextTask(category, entry));
        }
    }
}

} // namespace ferrovane
