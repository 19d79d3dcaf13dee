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
#include "platform/SqliteStatement.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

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

// Zips and nearly every city name are plain ASCII, which widens to text without a UTF-8 decode.
QString plainText(QByteArrayView bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return QString::fromUtf8(bytes);
    }
    return QString::fromLatin1(bytes);
}

[[noreturn]] void raiseReadError(const QString& reason) {
    throw AppError(QStringLiteral("Could not read the location database: ") + reason);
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
    m_view.showNow(); // the query reads every row before the window is looked at again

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
        raiseReadError(db.errorText());
    if (!*exists)
        return;
    std::optional<SqliteStatement> statement = db.prepare(querySql(table, int(query)), parameters);
    if (!statement)
        raiseReadError(db.errorText());
    // The same entry for the next category reads as many rows as the last query.
    expandRows(category, table, readRows(*statement, m_madeTexts.rows));
}

LocationExpansion::CityRows LocationExpansion::readRows(SqliteStatement& statement,
                                                        const CityRows& sizeLike) {
    // All rows are read before the first task so the bar knows its length. Only the three
    // columns are kept, as UTF-8 in one buffer: texts are made as their tasks are.
    CityRows rows;
    rows.rows.reserve(sizeLike.rows.size());
    rows.text.reserve(sizeLike.text.size());
    rows.zipColumn = statement.columnIndex(QStringLiteral("zipcodes"));
    rows.stateColumn = statement.columnIndex(QStringLiteral("statecod"));
    rows.cityColumn = statement.columnIndex(QStringLiteral("citydesc"));
    const auto append = [&](int column) {
        if (column < 0)
            return QByteArrayView();
        const QByteArrayView value = statement.columnUtf8(column);
        rows.text.append(value.data(), size_t(value.size()));
        return value;
    };
    for (;;) {
        const std::optional<bool> more = statement.step();
        if (!more)
            raiseReadError(statement.errorText());
        if (!*more)
            break;
        CityRow row;
        row.stateFrom = qsizetype(rows.text.size());
        append(rows.stateColumn);
        row.cityFrom = qsizetype(rows.text.size());
        append(rows.cityColumn);
        row.zipsFrom = qsizetype(rows.text.size());
        rows.zipCount += append(rows.zipColumn).count(',') + 1;
        row.zipsTo = qsizetype(rows.text.size());
        rows.rows.push_back(row);
    }
    return rows;
}

void LocationExpansion::expandRows(const QString& category, const QString& table, CityRows rows) {
    if (rows.rows.empty())
        return;
    m_view.setGaugeMax(int(rows.rows.size()));
    m_view.setGaugePosition(0);

    // A missing column is an error where a row is read, so a stop before that row ends the
    // loop without one.
    const auto requireColumn = [&](int column, const QString& name) {
        if (column < 0)
            throw AppError(QStringLiteral("The location database table \"%1\" has no column "
                                          "\"%2\".")
                               .arg(table, name));
    };
    if (rows.zipColumn >= 0)
        m_tasks.reserve(rows.zipCount);
    // The same entry is expanded once per category and reads the very same rows each time:
    // their city and zip texts are then made once and shared by the tasks of every category.
    const bool reuse = !m_madeTexts.texts.empty() && m_madeTexts.rows.text == rows.text &&
                       m_madeTexts.rows.rows == rows.rows;
    std::vector<QString> made;
    if (!reuse)
        made.reserve(rows.rows.size() + size_t(rows.zipCount));
    size_t nextMade = 0;
    const auto textAt = [&](const char* from, const char* to) -> const QString& {
        if (reuse)
            return m_madeTexts.texts[nextMade++];
        made.push_back(plainText(QByteArrayView(from, to - from)));
        return made.back();
    };
    // One task reused for every zip: its texts are shared with the rows added, never copied.
    SearchTask task{category, QString(), QString(), QString(), QString()};
    const char* const text = rows.text.data();
    QByteArrayView lastState;
    int counter = 0;
    // A row or a zip costs far less than a look at the clock, so the pump is asked every few
    // steps and processes messages at most once per its interval.
    ThrottledMessagePump pump;
    unsigned steps = 0;
    const auto keepAlive = [&] {
        if (steps++ % 8 == 0)
            pump.processMessages();
    };
    bool stopped = false;
    for (const CityRow& row : rows.rows) {
        m_view.setGaugePosition(++counter);
        if (m_state.stopRequested) {
            stopped = true;
            break;
        }
        keepAlive();
        requireColumn(rows.zipColumn, QStringLiteral("zipcodes"));
        requireColumn(rows.stateColumn, QStringLiteral("statecod"));
        requireColumn(rows.cityColumn, QStringLiteral("citydesc"));
        // A state's rows share one text.
        const QByteArrayView state(text + row.stateFrom, row.cityFrom - row.stateFrom);
        if (state != lastState || lastState.data() == nullptr) {
            task.state = plainText(state);
            lastState = state;
        }
        task.city = textAt(text + row.cityFrom, text + row.zipsFrom);
        // The list is split at every ",", and one blank after a comma is dropped: the zips
        // are written "a,b" or "a, b".
        const char* piece = text + row.zipsFrom;
        const char* const end = text + row.zipsTo;
        for (;;) {
            const auto* comma = static_cast<const char*>(std::memchr(piece, ',', end - piece));
            const char* const pieceEnd = comma != nullptr ? comma : end;
            if (m_state.stopRequested) {
                stopped = true;
                break;
            }
            keepAlive();
            task.zip = textAt(piece, pieceEnd);
            m_tasks.addNew(task);
            if (comma == nullptr)
                break;
            piece = comma + 1;
            if (piece != end && *piece == ' ')
                ++piece;
        }
    }
    if (!reuse && !stopped) {
        m_madeTexts.rows = std::move(rows);
        m_madeTexts.texts = std::move(made);
    }
}

void LocationExpansion::forgetTexts() {
    m_madeTexts = MadeTexts();
}

void LocationExpansion::addTask(const QString& category, const QString& state, const QString& city,
                                const QString& zip) {
    const SearchTask task{category, QString(), state, city, zip};
    m_tasks.addNew(task);
}

} // namespace ferrovane
