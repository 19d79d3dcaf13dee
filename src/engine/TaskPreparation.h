#pragma once

#include <QString>

#include <functional>

namespace ferrovane {

class CheckListModel;
class TaskQueue;
struct RunState;

// Turns every checked category paired with every checked location into tasks: free-text
// locations here, location-database entries through the expansion.
class TaskPreparation final {
public:
    // Adds the database tasks of one bracketed entry.
    using DatabaseExpansion = std::function<void(const QString& category, const QString& entry)>;

    // ended: called when a preparation is over, however it ended.
    TaskPreparation(const CheckListModel& categories, const CheckListModel& locations,
                    TaskQueue& tasks, const RunState& state, DatabaseExpansion expansion = {},
                    std::function<void()> ended = {});

    void prepareTasks();
    // True while prepareTasks walks the lists; the list commands that add, change or remove
    // items wait for it to end.
    bool preparing() const { return m_preparing; }

private:
    const CheckListModel& m_categories;
    const CheckListModel& m_locations;
    TaskQueue& m_tasks;
    const RunState& m_state;
    DatabaseExpansion m_expandDatabaseEntry;
    std::function<void()> m_ended;
    bool m_preparing = false;
};

} // namespace ferrovane
