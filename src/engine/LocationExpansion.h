#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace ferrovane {

class RunView;
class SqliteStatement;
class TaskQueue;
struct RunState;

// Expands a bracketed location entry ("[US States: CA,NV]", "[US Location: Texas (TX)-All
// Cities-All Zips]", ...) into one database task per zip code of every matching city of the
// location database, or into the single task that the entry names.
class LocationExpansion final {
public:
    // databasePath: the location database file; it is only ever read.
    LocationExpansion(QString databasePath, TaskQueue& tasks, RunState& state, RunView& view);

    // Adds the entry's tasks whose keys are not pending yet, rows and keys together. Raises
    // AppError when the database cannot be read, a cities table lacks a column, or a location
    // entry has fewer than three pieces; tasks added before that stay.
    void expand(const QString& category, const QString& entry);

    static QString waitText();

    // Drops the texts kept from the last query read; task preparation calls it when it ends.
    void forgetTexts();

private:
    enum class Query { States, AllStates, City };

    void readCities(const QString& category, const QString& table, Query query,
                    const QStringList& parameters);
    // One row's values in CityRows::text, one after the other.
    struct CityRow {
        qsizetype stateFrom;
        qsizetype cityFrom;
        qsizetype zipsFrom;
        qsizetype zipsTo;
        friend bool operator==(const CityRow&, const CityRow&) = default;
    };
    struct CityRows {
        std::vector<CityRow> rows;
        std::string text;
        qsizetype zipCount = 0;
        int zipColumn = -1;
        int stateColumn = -1;
        int cityColumn = -1;
    };

    // sizeLike: rows of about the size to expect, if any.
    static CityRows readRows(SqliteStatement& statement, const CityRows& sizeLike);
    void expandRows(const QString& category, const QString& table, CityRows rows);
    void addTask(const QString& category, const QString& state, const QString& city,
                 const QString& zip);

    // The city and zip texts made for the last query that was expanded to its end, in the
    // order they were made, with the rows they were made from.
    struct MadeTexts {
        CityRows rows;
        std::vector<QString> texts;
    };

    QString m_databasePath;
    MadeTexts m_madeTexts;
    TaskQueue& m_tasks;
    RunState& m_state;
    RunView& m_view;
};

} // namespace ferrovane
