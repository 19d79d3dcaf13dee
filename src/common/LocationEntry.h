#pragma once

#include <QString>

#include <optional>

namespace ferrovane {

// The state, city and zip of a location-form entry ("[US Location: Texas (TX)-Austin-73301]"),
// each as the picker's boxes showed it.
struct LocationPlace {
    QString state;
    QString city;
    QString zip;
    friend bool operator==(const LocationPlace&, const LocationPlace&) = default;
};

// What the picker's choices describe, or what an entry tells the picker to show.
struct LocationChoice {
    QString customText; // a location typed by the user; wins over everything else
    QString country;    // a country name of the picker ("United States"); empty: not named
    QString stateList;  // checked state codes joined by ","
    std::optional<LocationPlace> place;
    friend bool operator==(const LocationChoice&, const LocationChoice&) = default;
};

// Cuts the text between "Location: " and the closing bracket into state, city and zip. Names
// may hold "-": the state ends at the first "-" after its ")" (or is "All States"; a state
// without ")" ends at the first "-"), the zip follows the last "-", the city is between.
// Nothing when the text has fewer than three pieces.
std::optional<LocationPlace> splitLocationPlace(const QString& text);

// The place of a location-form entry: the text after "Location: " up to the entry's last
// character, trimmed, then cut as splitLocationPlace does.
// The state codes of a "[CC States: ...]" entry as written, joined by ",".
QString locationFormStates(const QString& entry);

std::optional<LocationPlace> locationFormPlace(const QString& entry);

// "Texas (TX)" gives "TX": everything up to and including the first "(" goes, then the first
// ")"; text after the ")" stays.
QString locationStateCode(const QString& statePiece);

// The entry the choices describe: the custom text without "[" and "]" when there is any text
// (blanks count); else, for a country the picker knows, the States form when states are
// listed, else the Location form. Empty for any other country.
QString buildLocationEntry(const LocationChoice& choice);

// The reverse: an entry without "[" is custom text. Otherwise the country of the last marker
// it holds ("US Location:", "CAN States:", ...), the state codes after "States: ", and the
// place after "Location: " when the entry holds "Location" (missing pieces empty, so an entry
// that is not well formed still shows).
LocationChoice parseLocationEntry(const QString& entry);

// A line of a location upload: trimmed; with a country, "(line),country". Empty for a blank
// line.
QString uploadedLocationEntry(const QString& line, const QString& country);

} // namespace ferrovane
