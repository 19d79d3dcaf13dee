/*
 * Reads the states, cities and zip codes that the location picker offers, straight from the
 * location database file. readTable opens the file, checks that the country's table exists and
 * runs one query, and column resolves a column by name. Each public read then copies one column
 * per row into its result. Failures come back as text in the result's error, and a missing file or
 * table yields an empty result with no error.
 */
#include "engine/LocationPickerData.h"

#include "common/LocationDatabase.h"
#include "common/Utilities.h"
#include "platform/SqliteDatabase.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <optional>

namespace ferrovane {

namespace {

// Runs the query on the table when the database holds it. Nothing (and no error) when the
// table or the file is missing; the columns' indexes are checked by the caller.
std::optional<SqliteTable> readTable(const QString& path, const QString& table, const QString& sql,
                                     const QStringList& parameters, QString& error) {
    // A file missing from its folder holds no tables, as the expansion reads it.
    const QFileInfo file(path);
    // Only a file missing from a folder that exists counts as empty; when the folder is missing
    // too, the code goes on to db.open, and a failure there is reported.
    if (!file.exists() && file.dir().exists())
        return std::nullopt;
    SqliteDatabase db;
    if (!db.open(path)) {
        error = QStringLiteral("Could not open the location database: ") + db.errorText();
        return std::nullopt;
    }
    const std::optional<bool> exists = db.tableExists(table);
    // An empty optional means the existence check itself failed, which differs from false, a table
    // that is simply absent.
    if (!exists) {
        error = QStringLiteral("Could not read the location database: ") + db.errorText();
        return std::nullopt;
    }
    if (!*exists)
        return std::nullopt;
    // table is one of the fixed names of the country table, never text from the user.
    std::optional<SqliteTable> rows = db.select(sql.arg(table), parameters);
    if (!rows)
        error = QStringLiteral("Could not read the location database: ") + db.errorText();
    return rows;
}

int column(const SqliteTable& rows, const QString& table, const QString& name, QString& error) {
    const int index = rows.fieldIndex(name);
    // Only the first missing column is recorded, and a later one keeps that message. Every index,
    // including -1, is still returned to the caller.
    if (index < 0 && error.isEmpty())
        error = QStringLiteral("The location database table \"%1\" has no column \"%2\".")
                    .arg(table, name);
    return index;
}

} // namespace

QString PickerState::label() const {
    return name + QStringLiteral(" (") + code + QLatin1Char(')');
}

LocationPickerData::LocationPickerData(QString databasePath)
    : m_databasePath(std::move(databasePath)) {}

PickerStatesRead LocationPickerData::states(const LocationCountry& country) const {
    PickerStatesRead read;
    std::optional<SqliteTable> rows = readTable(m_databasePath, country.statesTable,
                                                QStringLiteral("SELECT * FROM %1"), {}, read.error);
    if (!rows)
        return read;
    const int code = column(*rows, country.statesTable, QStringLiteral("statecod"), read.error);
    const int name = column(*rows, country.statesTable, QStringLiteral("statedesc"), read.error);
    if (read.failed())
        return read;
    read.states.reserve(rows->rowCount());
    // rows is walked as a cursor: eof and next step through the result from its first row.
    for (; !rows->eof(); rows->next())
        read.states.append(PickerState{rows->fieldAsString(code), rows->fieldAsString(name)});
    return read;
}

PickerNamesRead LocationPickerData::cities(const LocationCountry& country,
                                           const QString& stateCode) const {
    PickerNamesRead read;
    std::optional<SqliteTable> rows =
        readTable(m_databasePath, country.citiesTable,
                  QStringLiteral("SELECT * FROM %1 WHERE statecod = ?1 ORDER BY citydesc"),
                  {stateCode}, read.error);
    if (!rows)
        return read;
    const int city = column(*rows, country.citiesTable, QStringLiteral("citydesc"), read.error);
    if (read.failed())
        return read;
    read.names.reserve(rows->rowCount());
    for (; !rows->eof(); rows->next())
        read.names.append(rows->fieldAsString(city));
    return read;
}

PickerNamesRead LocationPickerData::zipCodes(const LocationCountry& country,
                                             const QString& stateCode, const QString& city) const {
    PickerNamesRead read;
    std::optional<SqliteTable> rows =
        readTable(m_databasePath, country.citiesTable,
                  QStringLiteral("SELECT * FROM %1 WHERE statecod = ?1 AND citydesc = ?2"),
                  {stateCode, city}, read.error);
    if (!rows)
        return read;
    const int zips = column(*rows, country.citiesTable, QStringLiteral("zipcodes"), read.error);
    if (read.failed())
        return read;
    // Each matching row contributes its whole zip list in query order; sorting happens only within
    // each row's own list.
    for (; !rows->eof(); rows->next())
        read.names.append(zipCodesOfRow(rows->fieldAsString(zips)));
    return read;
}

QStringList LocationPickerData::zipCodesOfRow(const QString& zipcodes) {
    QString list = zipcodes;
    // ", " becomes "," first, so "10001, 501" and "10001,501" split alike.
    list.replace(QStringLiteral(", "), QStringLiteral(","));
    QStringList codes = Split(list, QStringLiteral(","));
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Sorted before padding, so "10001" comes before "501".
    std::stable_sort(codes.begin(), codes.end(), [&](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    for (QString& code : codes) {
        // Codes shorter than five characters get leading zeros: "501" becomes "00501".
        if (code.size() < 5)
            code.prepend(QString(5 - code.size(), QLatin1Char('0')));
    }
    return codes;
}

} // namespace ferrovane
