#include "engine/LocationExpansion.h"

#include "common/AppError.h"
#include "common/LocationDatabase.h"
#include "common/LocationEntry.h"
#include "common/MessagePump.h"
#include "common/RunState.h"
#include "common/RunView.h"
#include "common/SearchTask.h"
#include "common/TaskQueue.h"
#include "common/Utilities.h"
#include "platform/SqliteDatabase.h"

#include <QDir>
#include <QFileInfo>

namespace ferrovane {

namespace {

QString querySql(const QString& table, int query) {
    // table is one of the fixed names of the country table, never text from an entry.
    static const char* const shapes[] = {
        "SELECT * FROM %1 WHERE statecod = ?1 ORDER BY statecod, citydesc",
        "SELECT * FROM %1 ORDER BY statecod, citydesc",
        "SELECT * FROM %1 WHERE statecod = ?1 AND citydesc = ?2 "
        "ORDER BY statecod, citydesc, zipcodes",
    };
    return QString::fromLatin1(shapes[query]).arg(table);
}

[[noreturn]] void raiseReadError(const SqliteDatabase& db) {
    throw AppError(QStringLiteral("Could not read the location database: ") + db.errorText());
}

} // namespace

LocationExpansion::LocationExpansion(QString databasePath, TaskQueue& tasks, RunState& state,
                                     RunView& view)
    : m_databasePath(std::move(databasePath))
    , m_tasks(tasks)
    , m_state(state)
    , m_view(view) {}

QString LocationExpansion::waitText() {
    return QStringLiteral("Now just wait... Preparing tasks could take few sec/min depending of "
                          "the location...");
}

void LocationExpansion::expand(const QString& category, const QString& entry) {
    m_view.setStatusText(RunView::ActivityPanel, waitText());

    QString citiesTable;
    for (const LocationCountry& country : LocationCountries()) {
        if (entry.contains(country.code + QStringLiteral(" States:")) ||
            entry.contains(country.code + QStringLiteral(" Location:")))
            citiesTable = country.citiesTable;
    }

    if (!entry.contains(QStringLiteral("Location"))) {
        const QStringList codes = Split(locationFormStates(entry), QStringLiteral(","));
        for (const QString& code : codes)
            readCities(category, citiesTable, Query::States, {code});
    } else {
        const std::optional<LocationPlace> place = locationFormPlace(entry);
        if (!place)
            throw AppError(QStringLiteral("The location \"%1\" does not name a state, a city and "
                                          "a zip code.")
                               .arg(entry));
        const QString& state = place->state;
        const QString& city = place->city;
        const QString& zip = place->zip;
        if (state == QStringLiteral("All States"))
            readCities(category, citiesTable, Query::AllStates, {});
        else if (city == QStringLiteral("All Cities"))
            readCities(category, citiesTable, Query::States, {locationStateCode(state)});
        else if (zip == QStringLiteral("All Zips"))
            readCities(category, citiesTable, Query::City, {locationStateCode(state), city});
        else
            addTask(category, locationStateCode(state), city, zip);
    }

    m_view.setStatusText(RunView::ActivityPanel, QString());
}

void LocationExpansion::readCities(const QString& category, const QString& table, Query query,
                                   const QStringList& parameters) {
    // The database is shipped data and is never created: a file missing from its folder holds
    // no tables, so it yields no tasks and no message. A missing folder, an unreadable file or
    // one that is not a database is an error.
    const QFileInfo file(m_databasePath);
    if (!file.exists() && file.dir().exists())
        return;
    SqliteDatabase db;
    if (!db.open(m_databasePath))
        throw AppError(QStringLiteral("Could not open the location database: ") + db.errorText());
    const std::optional<bool> exists = db.tableExists(table);
    if (!exists)
        raiseReadError(db);
    if (!*exists)
        return;
    std::optional<SqliteTable> rows = db.select(querySql(table, int(query)), parameters);
    if (!rows)
        raiseReadError(db);
    expandRows(category, table, *rows);
}

void LocationExpansion::expandRows(const QString& category, const QString& table,
                                   SqliteTable& rows) {
    if (rows.rowCount() == 0)
        return;
    m_view.setGaugeMax(rows.rowCount());
    m_view.setGaugePosition(0);

    const int zipColumn = rows.fieldIndex(QStringLiteral("zipcodes"));
    const int stateColumn = rows.fieldIndex(QStringLiteral("statecod"));
    const int cityColumn = rows.fieldIndex(QStringLiteral("citydesc"));
    // A missing column is an error where a row is read, so a stop before that row ends the
    // loop without one.
    const auto field = [&](int column, const QString& name) {
        if (column < 0)
            throw AppError(QStringLiteral("The location database table \"%1\" has no column "
                                          "\"%2\".")
                               .arg(table, name));
        return rows.fieldAsString(column);
    };
    if (zipColumn >= 0) {
        qsizetype zipCount = 0;
        for (int row = 0; row < rows.rowCount(); ++row)
            zipCount += rows.value(row, zipColumn).count(QLatin1Char(',')) + 1;
        m_tasks.reserve(zipCount);
    }
    int counter = 0;
    ThrottledMessagePump pump;
    for (; !rows.eof(); rows.next()) {
        m_view.setGaugePosition(++counter);
        if (m_state.stopRequested)
            break;
        pump.processMessages();
        QString zipcodes = field(zipColumn, QStringLiteral("zipcodes"));
        zipcodes.replace(QStringLiteral(", "), QStringLiteral(","));
        const QStringList zips = Split(zipcodes, QStringLiteral(","));
        const QString state = field(stateColumn, QStringLiteral("statecod"));
        const QString city = field(cityColumn, QStringLiteral("citydesc"));
        for (const QString& zip : zips) {
            if (m_state.stopRequested)
                break;
            pump.processMessages();
            addTask(category, state, city, zip);
        }
    }
}

void LocationExpansion::addTask(const QString& category, const QString& state, const QString& city,
                                const QString& zip) {
    const SearchTask task{category, QString(), state, city, zip};
    m_tasks.addNew(task);
}

} // namespace ferrovane
