#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace ferrovane {

struct LocationCountry;

// One state of a country's states table.
struct PickerState {
    QString code;
    QString name;
    // "Texas (TX)", as the state box lists it.
    QString label() const;
    friend bool operator==(const PickerState&, const PickerState&) = default;
};

// The rows of one read; on failure none, and error holds why.
struct [[nodiscard]] PickerStatesRead {
    QList<PickerState> states;
    QString error;
    bool failed() const { return !error.isEmpty(); }
};

struct [[nodiscard]] PickerNamesRead {
    QStringList names;
    QString error;
    bool failed() const { return !error.isEmpty(); }
};

// The location picker's reads of the location database. Each read opens the file, runs one
// query with its values bound, and closes it again; nothing is cached. A database without
// the table (or a file missing from its folder) gives no rows and no error.
class LocationPickerData final {
public:
    explicit LocationPickerData(QString databasePath);

    const QString& databasePath() const { return m_databasePath; }

    // Every state of the country, in the database's order.
    PickerStatesRead states(const LocationCountry& country) const;

    // The city names of one state, ordered by name; a city with several rows comes as often.
    PickerNamesRead cities(const LocationCountry& country, const QString& stateCode) const;

    // The zip codes of one city as the zip box lists them: row after row in the database's
    // order, each row's codes sorted as text in the user's locale without regard to case,
    // then padded with "0" in front to five characters. Nothing is merged or dropped.
    PickerNamesRead zipCodes(const LocationCountry& country, const QString& stateCode,
                             const QString& city) const;

    // The padding and order of one row's zip list ("501, 10001" gives 10001, 00501).
    static QStringList zipCodesOfRow(const QString& zipcodes);

private:
    QString m_databasePath;
};

} // namespace ferrovane
