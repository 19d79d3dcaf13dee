#pragma once

#include <QString>
#include <QStringList>

namespace ferrovane {

class RunView;
class SqliteDatabase;
class SqliteTable;
struct MainLists;
struct RunState;

// Expands a bracketed location entry ("[US States: CA,NV]", "[US Location: Texas (TX)-All
// Cities-All Zips]", ...) into one database task per zip code of every matching city of the
// location database, or into the single task that the entry names.
class LocationExpansion final {
public:
    // databasePath: the location database file; it is only ever read.
    LocationExpansion(QString databasePath, MainLists& lists, RunState& state, RunView& view);

    // Adds the entry's tasks whose keys are not pending yet, rows and keys together. Raises
    // AppError when the database cannot be read, a cities table lacks a column, or a location
    // entry has fewer than three pieces; tasks added before that stay.
    void expand(const QString& ACateg, const QString& ALoc);

    static QString waitText();

private:
    enum class Query { States, AllStates, City };

    void readCities(const QString& category, const QString& table, Query query,
                    const QStringList& parameters);
    void expandRows(const QString& category, const QString& table, SqliteTable& rows);
    void addTask(const QString& category, const QString& state, const QString& city,
                 const QString& zip);

    QString m_databasePath;
    MainLists& m_lists;
    RunState& m_state;
    RunView& m_view;
};

} // namespace ferrovane
