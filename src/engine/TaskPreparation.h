#pragma once

#include <QString>

#include <functional>

namespace ferrovane {

struct MainLists;
struct RunState;

// Turns every checked category paired with every checked location into tasks: free-text
// locations here, location-database entries through the expansion.
class TaskPreparation final {
public:
    // Adds the database tasks of one bracketed entry (rows and keys together).
    using DatabaseExpansion = std::function<void(const QString& category, const QString& entry)>;

    TaskPreparation(MainLists& lists, RunState& state);

    void setDatabaseExpansion(DatabaseExpansion expansion) {
        m_GenerateTask = std::move(expansion);
    }

    void prepareTasks();

private:
    void expand(const QString& category, const QString& entry);

    MainLists& m_lists;
    RunState& m_state;
    DatabaseExpansion m_GenerateTask;
};

} // namespace ferrovane
