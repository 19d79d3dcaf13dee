/*
 * Splits one address line into city, state, postal code and, for Italy, street, by cutting at
 * commas and blanks, taking postal codes of fixed length and removing the country name. The
 * Canadian, German, Argentinian and Italian splitters first append ", <country>" when the line
 * lacks it; results go into the caller's AddressParts.
 */
#include "engine/AddressSplitters.h"

#include "common/Utilities.h"

#include <QStringList>

#include <algorithm>

namespace ferrovane {

namespace {

// Cuts the text at the first occurrence of separator: before it, and the trimmed rest.
bool cutAt(const QString& text, qsizetype at, QString& before, QString& after) {
    // Not found: false, and neither output changes; only the text after the separator is trimmed.
    if (at < 0)
        return false;
    before = text.left(at);
    after = TrimControls(text.mid(at + 1));
    return true;
}

// T gets ", <country>" when it lacks " <country>".
QString withCountry(const QString& address, const QString& country) {
    // Blank first and case-sensitive: "... 3L9 Canada" is kept as it is, while "... 3L9 canada"
    // gets ", Canada".
    if (address.contains(QLatin1Char(' ') + country, Qt::CaseSensitive))
        return address;
    return address + QStringLiteral(", ") + country;
}

bool startsWithDigit(const QString& text, char16_t lowest) {
    return !text.isEmpty() && text.front().unicode() >= lowest && text.front() <= u'9';
}

// "ST 12345": the state before the first blank, the trimmed rest as the zip; nothing without
// a blank.
void splitStateAndZip(const QString& t, AddressParts& parts) {
    QString state;
    QString rest;
    // "IL 62701" gives state "IL" and zip "62701"; "IL" alone has no blank and changes neither.
    if (cutAt(t, t.indexOf(QLatin1Char(' ')), state, rest)) {
        parts.state = state;
        parts.zip = rest;
    }
}

} // namespace

void splitUsAddress(const QString& address, AddressParts& parts) {
    QString t = address;
    QString city;
    QString rest;
    // "Springfield, IL 62701" gives city "Springfield" and goes on with "IL 62701"; with no comma
    // the whole line goes to the state and zip step.
    if (cutAt(t, t.indexOf(QLatin1Char(',')), city, rest)) {
        parts.city = city;
        t = rest;
    }
    splitStateAndZip(t, parts);
}

void splitCanadianAddress(const QString& address, AddressParts& parts) {
    QString t = withCountry(address, QStringLiteral("Canada"));
    QString city;
    QString rest;
    // The last comma: "Toronto, ON M5V 3L9 Canada" gives city "Toronto"; the rest's first word
    // "ON" is the state, and the remainder without " Canada" is the zip "M5V 3L9".
    if (cutAt(t, t.lastIndexOf(QLatin1Char(',')), city, rest)) {
        parts.city = city;
        t = rest;
    }
    QString state;
    if (cutAt(t, t.indexOf(QLatin1Char(' ')), state, rest)) {
        parts.state = state;
        rest.remove(QStringLiteral(" Canada"), Qt::CaseSensitive);
        parts.zip = rest;
    }
}

void splitGermanAddress(const QString& address, const QString& currentState, AddressParts& parts) {
    QString t = withCountry(address, QStringLiteral("Germany"));
    // The first five characters, whatever they are: "10115" of "10115 Berlin".
    parts.zip = t.left(5);
    t.remove(QStringLiteral(" Germany"), Qt::CaseSensitive);
    if (!parts.zip.isEmpty())
        t.remove(parts.zip, Qt::CaseSensitive);
    parts.city = TrimControls(t);
    if (!t.isEmpty())
        parts.state = currentState;
}

void splitArgentinianAddress(const QString& address, const QString& currentState,
                             AddressParts& parts) {
    QString t = withCountry(address, QStringLiteral("Argentina"));
    const QString country = QStringLiteral(" Argentina");
    // A digit 1-9 first means a four-digit code such as "1425"; a leading 'C' means a code taken
    // up to the first blank, such as "C1425ABC" of "C1425ABC Buenos Aires".
    QString zip = t.left(4);
    if (startsWithDigit(zip, u'1')) {
        t.remove(country, Qt::CaseSensitive);
        t.remove(zip, Qt::CaseSensitive);
        parts.zip = zip;
        parts.city = TrimControls(t);
    } else if (zip.startsWith(QLatin1Char('C'))) {
        const qsizetype blank = t.indexOf(QLatin1Char(' '));
        zip = TrimControls(blank < 0 ? t : t.left(blank));
        t.remove(country, Qt::CaseSensitive);
        if (!zip.isEmpty())
            t.remove(zip, Qt::CaseSensitive);
        parts.zip = zip;
        parts.city = TrimControls(t);
    } else {
        parts.zip.clear();
        const qsizetype comma = t.indexOf(QLatin1Char(','));
        parts.city = comma < 0 ? QString() : t.left(comma);
    }
    if (!t.isEmpty())
        parts.state = currentState;
}

void splitBritishAddress(const QString& address, const QString& currentState, AddressParts& parts) {
    const QString country = QStringLiteral(" United Kingdom");
    QString t = address;
    qsizetype p = t.indexOf(country);
    if (p < 0) {
        t += QLatin1Char(',') + country;
        p = t.size() - country.size();
    }
    // The seven characters before the country; when they hold a comma, the seven that end one
    // character earlier.
    QString zip = t.mid(std::max<qsizetype>(0, p - 7), std::min<qsizetype>(7, p));
    // In "Leeds LS1 4AP, United Kingdom" p is 14; the first seven, "S1 4AP,", hold the comma, so
    // the zip is "LS1 4AP", and removing country and zip leaves the city "Leeds".
    if (zip.contains(QLatin1Char(',')))
        zip = t.mid(std::max<qsizetype>(0, p - 8), std::clamp<qsizetype>(p - 1, 0, 7));
    parts.zip = zip;
    t.remove(QStringLiteral(", United Kingdom"), Qt::CaseSensitive);
    t.remove(country, Qt::CaseSensitive);
    if (!zip.isEmpty())
        t.remove(zip, Qt::CaseSensitive);
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        parts.state = TrimControls(t.left(comma));
        t = t.mid(comma + 1);
    }
    parts.city = TrimControls(t);
    if (!t.isEmpty())
        parts.state = currentState;
}

void splitItalianAddress(const QString& address, AddressParts& parts) {
    const QStringList pieces =
        Split(withCountry(address, QStringLiteral("Italy")), QStringLiteral(","));
    parts.street = TrimControls(pieces.at(0));
    if (pieces.size() < 2)
        return;
    QString s = TrimControls(pieces.at(1));
    qsizetype n = 1;
    // A digit first makes the piece "<code> <city>": "00184 Roma" gives city "Roma", appends
    // "00184" to the street, and sends the province search to the fourth piece rather than the
    // third.
    if (startsWithDigit(s, u'0')) {
        n = 3;
        const qsizetype blank = s.indexOf(QLatin1Char(' '));
        if (blank >= 0) {
            const QString z = s.left(blank);
            QString city = s;
            city.remove(city.indexOf(z), z.size());
            parts.city = TrimControls(city);
            s = z;
        }
        parts.street = parts.street.isEmpty() ? s : parts.street + QLatin1Char(',') + s;
    } else if (!s.isEmpty()) {
        n = 2;
        if (parts.city.isEmpty())
            parts.city = s;
    }
    if (pieces.size() <= n)
        return;
    // Joined with the next piece: "Via Roma 1, Milano, 20121 MI" plus ", Italy" gives "20121 MI
    // Italy", then "20121 MI" once "Italy" is removed and the text trimmed.
    s = TrimControls(pieces.at(n));
    if (pieces.size() > n + 1)
        s += QLatin1Char(' ') + TrimControls(pieces.at(n + 1));
    s.remove(QStringLiteral("Italy"), Qt::CaseSensitive);
    s = TrimControls(s);
    if (s.isEmpty())
        return;
    // The first five-character word starting with a digit; a zip the caller already had is kept,
    // and the search stops there either way.
    for (const QString& word : Split(s, QStringLiteral(" "))) {
        if (!word.isEmpty() && startsWithDigit(word, u'0') && word.size() == 5) {
            if (parts.zip.isEmpty())
                parts.zip = word;
            break;
        }
    }
    // Set only when there is a zip and the caller gave no state.
    if (!parts.zip.isEmpty() && parts.state.isEmpty()) {
        QString state = s;
        state.remove(parts.zip, Qt::CaseSensitive);
        state.remove(QLatin1Char(','));
        state.remove(QStringLiteral("  "), Qt::CaseSensitive);
        parts.state = state;
    }
}

QString withoutFileNameCharacters(const QString& text) {
    QString result = text;
    for (const char c : {'\\', '/', ':', '?', '*', '"', '<', '>', '|'})
        result.remove(QLatin1Char(c));
    return result;
}

} // namespace ferrovane
