/*
 * Checks the text form of a location entry in both directions. splitLocationPlace cuts a
 * "state-city-zip" text into its pieces. buildLocationEntry turns a LocationChoice into an entry,
 * and parseLocationEntry reads an entry back. locationStateCode takes a state's code, and
 * uploadedLocationEntry joins an uploaded line with its country. Each check is a Qt data-driven
 * pair: the _data slot adds named rows, and the slot of the same name fetches and checks one row
 * at a time. The helpers below build the three kinds of choice an entry can stand for: a place in
 * a country, a list of states, or custom text.
 */
#include "common/LocationEntry.h"
#include "support/TestMain.h"

#include <QTest>

using namespace ferrovane;

// The addColumn and QFETCH calls with these two types need them registered as metatypes, or the
// test does not compile.
Q_DECLARE_METATYPE(std::optional<LocationPlace>)
Q_DECLARE_METATYPE(LocationChoice)

namespace {

// A choice naming one place: custom text and state list stay empty, so the country and place
// decide the entry.
LocationChoice place(const QString& country, const QString& state, const QString& city,
                     const QString& zip) {
    return LocationChoice{QString(), country, QString(), LocationPlace{state, city, zip}};
}

// A choice of a list of states in a country, with no place.
LocationChoice states(const QString& country, const QString& list) {
    return LocationChoice{QString(), country, list, std::nullopt};
}

// A choice that is only custom text, with country, list and place all empty.
LocationChoice custom(const QString& text) {
    return LocationChoice{text, QString(), QString(), std::nullopt};
}

// A province whose name holds a dash. It is built from UTF-8 so the accented letter survives, and
// it shows that the state cannot simply end at the first dash.
const QString kForli = QString::fromUtf8("Forl\u00EC-Cesena (FC)");

} // namespace

class LocationEntryTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows require this rule. When the state has parentheses, it runs to the first dash after
    // the ")". The zip follows the last dash, and the city is what lies between. For example,
    // "North Carolina (NC)-Winston-Salem-27101" gives state "North Carolina (NC)", zip "27101" and
    // city "Winston-Salem". Without parentheses the state ends at the first dash, as "MA" shows.
    void placeTextIsCutIntoStateCityAndZip_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<LocationPlace>>("expected");
        using P = LocationPlace;
        QTest::newRow("plain") << "Texas (TX)-Austin-73301"
                               << std::optional(P{"Texas (TX)", "Austin", "73301"});
        QTest::newRow("city with dashes")
            << "North Carolina (NC)-Winston-Salem-27101"
            << std::optional(P{"North Carolina (NC)", "Winston-Salem", "27101"});
        QTest::newRow("state with dashes") << kForli + "-Cesenatico-All Zips"
                                           << std::optional(P{kForli, "Cesenatico", "All Zips"});
        QTest::newRow("state and city with dashes")
            << "Stoke-on-Trent (STE)-Stoke-on-Trent-All Zips"
            << std::optional(P{"Stoke-on-Trent (STE)", "Stoke-on-Trent", "All Zips"});
        QTest::newRow("all states") << "All States-All Cities-All Zips"
                                    << std::optional(P{"All States", "All Cities", "All Zips"});
        QTest::newRow("typed state without parentheses")
            << "MA-All Cities-All Zips" << std::optional(P{"MA", "All Cities", "All Zips"});
        // Text between ")" and the next dash is kept as part of the state, not dropped.
        QTest::newRow("text after ) stays with the state")
            << "Texas (TX)x-Austin-73301" << std::optional(P{"Texas (TX)x", "Austin", "73301"});
        // Two dashes right after the state still make three pieces, so an empty city and zip are a
        // valid place, not a failure.
        QTest::newRow("empty pieces") << "Texas (TX)--" << std::optional(P{"Texas (TX)", "", ""});
        // Fewer than three pieces yields no place at all, not a place with blank fields.
        QTest::newRow("two pieces") << "Texas (TX)-Austin" << std::optional<P>();
        QTest::newRow("one piece") << "Texas (TX)" << std::optional<P>();
        QTest::newRow("empty") << "" << std::optional<P>();
    }
    // Each field gets its own QCOMPARE so a failure names the field that differs. The fields are
    // read only when a place is expected, since dereferencing an empty optional is undefined.
    void placeTextIsCutIntoStateCityAndZip() {
        QFETCH(QString, text);
        QFETCH(std::optional<LocationPlace>, expected);
        const std::optional<LocationPlace> place = splitLocationPlace(text);
        QCOMPARE(place.has_value(), expected.has_value());
        if (expected) {
            QCOMPARE(place->state, expected->state);
            QCOMPARE(place->city, expected->city);
            QCOMPARE(place->zip, expected->zip);
        }
    }

    // Every row must hold both ways: building the choice gives the entry, and parsing the entry
    // gives back the same choice. The rows show three forms: "[code Location: state-city-zip]",
    // "[code States: list]", and anything else, kept whole as custom text. They also map the codes
    // US, UK, IT and CAN to full country names.
    void entryAndChoiceTranslateBothWays_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<LocationChoice>("choice");
        QTest::newRow("location form")
            << "[US Location: California (CA)-Los Angeles-90001]"
            << place("United States", "California (CA)", "Los Angeles", "90001");
        QTest::newRow("location form, all of a country")
            << "[UK Location: All States-All Cities-All Zips]"
            << place("United Kingdom", "All States", "All Cities", "All Zips");
        QTest::newRow("city with a dash")
            << "[US Location: North Carolina (NC)-Winston-Salem-27101]"
            << place("United States", "North Carolina (NC)", "Winston-Salem", "27101");
        QTest::newRow("state with a dash") << "[IT Location: " + kForli + "-All Cities-All Zips]"
                                           << place("Italy", kForli, "All Cities", "All Zips");
        QTest::newRow("states form") << "[CAN States: ON,QC]" << states("Canada", "ON,QC");
        // An uploaded line has no brackets, so it round-trips as custom text even though it names
        // a country.
        QTest::newRow("uploaded line with a country")
            << "(90210),United States" << custom("(90210),United States");
        QTest::newRow("free text") << "Boston, MA" << custom("Boston, MA");
    }
    void entryAndChoiceTranslateBothWays() {
        QFETCH(QString, entry);
        QFETCH(LocationChoice, choice);
        QCOMPARE(buildLocationEntry(choice), entry);
        const LocationChoice parsed = parseLocationEntry(entry);
        QCOMPARE(parsed.customText, choice.customText);
        QCOMPARE(parsed.country, choice.country);
        QCOMPARE(parsed.stateList, choice.stateList);
        // The place is compared as a whole optional, so an empty place on one side and a filled
        // one on the other also fails.
        QVERIFY(parsed.place == choice.place);
    }

    // These cases are checked one way only, because parsing their entries cannot give back the
    // same choice.
    void choicesBuildTheirEntry_data() {
        QTest::addColumn<LocationChoice>("choice");
        QTest::addColumn<QString>("entry");
        LocationChoice both = place("United States", "Texas (TX)", "Austin", "73301");
        both.stateList = "AL,TX";
        // When both a state list and a place are set, the list decides the entry and the place is
        // ignored.
        QTest::newRow("checked states win over a chosen place") << both << "[US States: AL,TX]";
        LocationChoice typed = place("Canada", "", "", "");
        typed.customText = "[Paris]";
        // Custom text outranks country and place, and its outer brackets are stripped: "[Paris]"
        // becomes "Paris".
        QTest::newRow("custom text wins, brackets removed") << typed << "Paris";
        // Stripping the brackets from "[]" leaves an empty entry.
        QTest::newRow("custom text of brackets only") << custom("[]") << "";
        // Custom text that is only blanks is written as it is, not trimmed away.
        QTest::newRow("blanks are custom text") << custom("  ") << "  ";
        // The full country name is matched case-sensitively, so a lower-case name finds no code
        // and the entry comes out empty.
        QTest::newRow("country must match with its case")
            << place("united states", "All States", "All Cities", "All Zips") << "";
        // The pieces are joined with dashes exactly as typed. " Roma " keeps its blanks, so two
        // blanks follow "Location:", and the empty city leaves two dashes side by side.
        QTest::newRow("typed texts are taken untrimmed")
            << place("Italy", " Roma ", "", "All Zips") << "[IT Location:  Roma --All Zips]";
    }
    void choicesBuildTheirEntry() {
        QFETCH(LocationChoice, choice);
        QFETCH(QString, entry);
        QCOMPARE(buildLocationEntry(choice), entry);
    }

    // Entries written by hand or by other code. For each row the parse leaves the custom text
    // empty and still fills what it can read.
    void entriesThatThePickerDidNotWrite_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("stateList");
        // An empty list here means the parse must find no place.
        QTest::addColumn<QStringList>("place"); // empty: none
        QTest::newRow("no country marker") << "[Location: Texas (TX)-Austin-1]"
                                           << ""
                                           << "" << QStringList{"Texas (TX)", "Austin", "1"};
        // Without the blank after "Location:" the country code is still read, but the place comes
        // back with three empty fields rather than none.
        QTest::newRow("no \"Location: \"") << "[US Location:TX-Austin-1]"
                                           << "United States"
                                           << "" << QStringList{"", "", ""};
        // splitLocationPlace returns nothing for two pieces, but parsing an entry keeps the state
        // and city and leaves the zip empty.
        QTest::newRow("two pieces: the zip is missing")
            << "[US Location: Texas (TX)-Austin]"
            << "United States"
            << "" << QStringList{"Texas (TX)", "Austin", ""};
        // Bracketed text with no marker gives an entirely empty choice: it does not even count as
        // custom text.
        QTest::newRow("brackets without a marker") << "[Springfield]"
                                                   << ""
                                                   << "" << QStringList{};
        // Only the blanks at the ends of the state list are trimmed; the blank after the comma
        // stays.
        QTest::newRow("states list trimmed, blanks inside kept") << "[US States:  AL, TX ]"
                                                                 << "United States"
                                                                 << "AL, TX" << QStringList{};
    }
    void entriesThatThePickerDidNotWrite() {
        QFETCH(QString, entry);
        QFETCH(QString, country);
        QFETCH(QString, stateList);
        QFETCH(QStringList, place);
        const LocationChoice parsed = parseLocationEntry(entry);
        QCOMPARE(parsed.customText, QString());
        QCOMPARE(parsed.country, country);
        QCOMPARE(parsed.stateList, stateList);
        QCOMPARE(parsed.place.has_value(), !place.isEmpty());
        if (parsed.place)
            QCOMPARE((QStringList{parsed.place->state, parsed.place->city, parsed.place->zip}),
                     place);
    }

    // The code is the text inside the parentheses, with anything after the ")" appended. A piece
    // with no parentheses is its own code.
    void stateCodeComesFromTheParentheses_data() {
        QTest::addColumn<QString>("piece");
        QTest::addColumn<QString>("code");
        QTest::newRow("name and code") << "Texas (TX)"
                                       << "TX";
        // The dash in the province name plays no part here; only the parentheses count.
        QTest::newRow("name with a dash") << kForli << "FC";
        QTest::newRow("no parentheses") << "MA"
                                        << "MA";
        // The blank after ")" is carried into the code, which becomes "TX ".
        QTest::newRow("text after the )") << "Texas (TX) "
                                          << "TX ";
    }
    void stateCodeComesFromTheParentheses() {
        QFETCH(QString, piece);
        QFETCH(QString, code);
        QCOMPARE(locationStateCode(piece), code);
    }

    // The rows require this: the line and country are both trimmed. A non-blank country wraps the
    // line as "(line),country". A blank country gives the trimmed line alone, and a blank line
    // gives an empty entry whatever the country.
    void uploadedLinesTakeTheCountry_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("entry");
        QTest::newRow("zip and country") << "90210"
                                         << "United States"
                                         << "(90210),United States";
        QTest::newRow("both trimmed") << "  00184 \t"
                                      << " Italy "
                                      << "(00184),Italy";
        QTest::newRow("blank country") << " Boston, MA "
                                       << "   "
                                       << "Boston, MA";
        // Unlike custom text in buildLocationEntry, the brackets of an uploaded line are not
        // stripped.
        QTest::newRow("brackets kept") << "[US States: CA]"
                                       << ""
                                       << "[US States: CA]";
        QTest::newRow("empty line") << ""
                                    << "Italy"
                                    << "";
        QTest::newRow("blank line") << "   "
                                    << "Italy"
                                    << "";
    }
    void uploadedLinesTakeTheCountry() {
        QFETCH(QString, line);
        QFETCH(QString, country);
        QFETCH(QString, entry);
        QCOMPARE(uploadedLocationEntry(line, country), entry);
    }
};

FERROVANE_TEST(LocationEntryTest)
#include "LocationEntryTest.moc"
