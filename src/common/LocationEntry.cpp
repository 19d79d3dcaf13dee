/*
 * Converts between the picker's choices and bracketed location entries, "[CC States: ...]" and
 * "[CC Location: state-city-zip]", and turns upload lines into entries. textAfter takes the text
 * after a marker, and cutPlace splits a place into state, city and zip. The public functions build
 * on these two, and country codes and names come only from LocationCountries().
 */
#include "common/LocationEntry.h"

#include "common/LocationDatabase.h"
#include "common/Utilities.h"

namespace ferrovane {

namespace {

// The one state text allowed to end at the first dash without a closing parenthesis.
const QString kAllStates = QStringLiteral("All States");

// The text after the first occurrence of marker up to, not including, the entry's last
// character (its closing bracket), trimmed; empty when the marker is missing.
QString textAfter(const QString& entry, const QString& marker) {
    const qsizetype at = entry.indexOf(marker);
    if (at < 0)
        return QString();
    const qsizetype from = at + marker.size();
    // The last character is dropped as the closing bracket: "[US States: CA,TX]" gives "CA,TX".
    const qsizetype to = entry.size() - 1;
    // A marker at the end, or followed only by the last character, gives empty text instead of a
    // negative length.
    if (to <= from)
        return QString();
    return TrimControls(entry.mid(from, to - from));
}

// Cuts the place text; pieces that are missing stay empty. Returns how many there were.
int cutPlace(const QString& text, LocationPlace& place) {
    const QChar dash = QLatin1Char('-');
    qsizetype stateEnd = -1;
    if (text.startsWith(kAllStates + dash)) {
        stateEnd = kAllStates.size();
    } else {
        // A state name may hold "-" ("Forli-Cesena (FC)"); its code in parentheses ends it.
        const qsizetype close = text.indexOf(QLatin1Char(')'));
        // The dash search starts at the first ")", so "Forli-Cesena (FC)-Forli-47121" gives the
        // state "Forli-Cesena (FC)". With no ")" it starts at 0.
        stateEnd = text.indexOf(dash, close < 0 ? 0 : close);
    }
    // No dash: the whole text is the state, one piece.
    if (stateEnd < 0) {
        place.state = text;
        return 1;
    }
    place.state = text.left(stateEnd);
    const QString rest = text.mid(stateEnd + 1);
    // Zip codes hold no "-", so the last one ends a city name such as "Winston-Salem".
    const qsizetype zipStart = rest.lastIndexOf(dash);
    if (zipStart < 0) {
        place.city = rest;
        return 2;
    }
    place.city = rest.left(zipStart);
    place.zip = rest.mid(zipStart + 1);
    return 3;
}

} // namespace

std::optional<LocationPlace> splitLocationPlace(const QString& text) {
    LocationPlace place;
    // Three pieces are required, but the zip may still be empty: "Texas (TX)-Austin-" gives the
    // zip "".
    if (cutPlace(text, place) < 3)
        return std::nullopt;
    return place;
}

QString locationFormStates(const QString& entry) {
    return textAfter(entry, QStringLiteral("States: "));
}

std::optional<LocationPlace> locationFormPlace(const QString& entry) {
    return splitLocationPlace(textAfter(entry, QStringLiteral("Location: ")));
}

QString locationStateCode(const QString& statePiece) {
    QString code = statePiece;
    const qsizetype open = code.indexOf(QLatin1Char('('));
    if (open >= 0)
        code.remove(0, open + 1);
    const qsizetype close = code.indexOf(QLatin1Char(')'));
    if (close >= 0)
        code.remove(close, 1);
    return code;
}

QString buildLocationEntry(const LocationChoice& choice) {
    // Any non-empty custom text wins. Without "[" it reads back through parseLocationEntry as
    // custom text.
    if (!choice.customText.isEmpty()) {
        QString text = choice.customText;
        text.remove(QLatin1Char('['));
        text.remove(QLatin1Char(']'));
        return text;
    }
    for (const LocationCountry& country : LocationCountries()) {
        // The choice must carry the exact picker name; the entry then carries the short code
        // instead.
        if (country.pickerName != choice.country)
            continue;
        if (!choice.stateList.isEmpty())
            return QLatin1Char('[') + country.code + QStringLiteral(" States: ") +
                   choice.stateList + QLatin1Char(']');
        // Without a place the Location form still comes out, with empty pieces: "[US Location:
        // --]".
        const LocationPlace place = choice.place.value_or(LocationPlace{});
        return QLatin1Char('[') + country.code + QStringLiteral(" Location: ") + place.state +
               QLatin1Char('-') + place.city + QLatin1Char('-') + place.zip + QLatin1Char(']');
    }
    return QString();
}

LocationChoice parseLocationEntry(const QString& entry) {
    LocationChoice choice;
    if (!entry.contains(QLatin1Char('['))) {
        choice.customText = entry;
        return choice;
    }
    for (const LocationCountry& country : LocationCountries()) {
        // Every country is tested and a later match overwrites an earlier one, so among the
        // countries whose marker appears, the last in LocationCountries() order wins.
        if (entry.contains(country.code + QStringLiteral(" States:")) ||
            entry.contains(country.code + QStringLiteral(" Location:")))
            choice.country = country.pickerName;
    }
    if (entry.contains(QStringLiteral("States: ")))
        choice.stateList = textAfter(entry, QStringLiteral("States: "));
    if (entry.contains(QStringLiteral("Location"))) {
        LocationPlace place;
        // cutPlace rather than splitLocationPlace, so "[US Location: Texas (TX)]" still fills the
        // state, with city and zip empty.
        cutPlace(textAfter(entry, QStringLiteral("Location: ")), place);
        choice.place = place;
    }
    return choice;
}

QString uploadedLocationEntry(const QString& line, const QString& country) {
    const QString trimmedLine = TrimControls(line);
    if (trimmedLine.isEmpty())
        return QString();
    const QString trimmedCountry = TrimControls(country);
    // Without a country, the trimmed line alone; with one, " Paris " and "France" give
    // "(Paris),France".
    if (trimmedCountry.isEmpty())
        return trimmedLine;
    return QLatin1Char('(') + trimmedLine + QStringLiteral("),") + trimmedCountry;
}

} // namespace ferrovane
