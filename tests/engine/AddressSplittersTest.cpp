/*
 * Table-driven tests for the country address splitters and for the file-name character filter.
 * Each country row starts from the same pre-filled parts, so the expected list shows both what a
 * splitter wrote and what it left alone. linesSplitByCountry picks the splitter from the row's
 * country code and hands a fixed state to the splitters that take one. The Italian rows start from
 * empty parts, showing which parts that splitter fills on its own.
 */
#include "engine/AddressSplitters.h"

#include "support/TestMain.h"

#include <QTest>

using namespace ferrovane;

namespace {

// Parts the caller had before: a splitter overwrites only what its steps reach.
AddressParts before() {
    // Four distinct values, in the same order as asList, so any field a splitter never reached
    // still reads "old ...".
    return AddressParts{"old street", "old city", "old state", "old zip"};
}

// The order here must match the order of the expected lists in every row, or the comparison checks
// the wrong parts.
QStringList asList(const AddressParts& p) {
    return {p.street, p.city, p.state, p.zip};
}

} // namespace

class AddressSplittersTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows: splitter, address, the state of the task, then street, city, state, zip after.
    void linesSplitByCountry_data() {
        // The country is only a code for picking the splitter; the splitters never see it.
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("parts");
        // Traced: "Worcester, MA 01609" gives city Worcester, state MA and zip 01609, while the
        // street keeps "old street".
        QTest::newRow("US: city, state and zip")
            << "US"
            << "Worcester, MA 01609" << QStringList{"old street", "Worcester", "MA", "01609"};
        QTest::newRow("US: no comma writes state and zip only")
            << "US"
            << "MA  01609" << QStringList{"old street", "old city", "MA", "01609"};
        QTest::newRow("US: no blank after the comma writes the city only")
            << "US"
            << "Worcester,MA" << QStringList{"old street", "Worcester", "old state", "old zip"};
        QTest::newRow("Canada: city, province, postal code, country")
            << "CA"
            << "Toronto, ON M5V 2T6 Canada"
            << QStringList{"old street", "Toronto", "ON", "M5V 2T6"};
        // Without the trailing country, the rows expect the whole text as the city, with state and
        // zip untouched.
        QTest::newRow("Canada: without the country the whole text is the city")
            << "CA"
            << "Toronto, ON M5V 2T6"
            << QStringList{"old street", "Toronto, ON M5V 2T6", "old state", "old zip"};
        // For DE, AR and UK rows the expected state is the "Hesse" handed in at the call, not a
        // value read from the address.
        QTest::newRow("Germany: postal code and city, the comma left over")
            << "DE"
            << "10115 Berlin" << QStringList{"old street", "Berlin,", "Hesse", "10115"};
        QTest::newRow("Germany: with the country")
            << "DE"
            << "80331 Munich Germany" << QStringList{"old street", "Munich", "Hesse", "80331"};
        QTest::newRow("Argentina: numeric postal code")
            << "AR"
            << "5000 Cordoba Argentina" << QStringList{"old street", "Cordoba", "Hesse", "5000"};
        QTest::newRow("Argentina: postal code with a letter")
            << "AR"
            << "C1425 Buenos Aires, Argentina"
            << QStringList{"old street", "Buenos Aires,", "Hesse", "C1425"};
        QTest::newRow("Argentina: no postal code")
            << "AR"
            << "Rosario, Santa Fe" << QStringList{"old street", "Rosario", "Hesse", ""};
        QTest::newRow("United Kingdom: postal code before the country")
            << "UK"
            << "Camden, London NW1 8AB, United Kingdom"
            << QStringList{"old street", "London", "Hesse", "NW1 8AB"};
        QTest::newRow("United Kingdom: the country appended")
            << "UK"
            << "London SW1A 1AA" << QStringList{"old street", "London S", "Hesse", "W1A 1AA"};
        QTest::newRow("Italy: a house number piece ends the line")
            << "IT"
            << "Via Roma 1, 00184 Roma RM, Italy"
            << QStringList{"Via Roma 1,00184", "Roma RM", "old state", "old zip"};
    }
    void linesSplitByCountry() {
        QFETCH(QString, country);
        QFETCH(QString, address);
        QFETCH(QStringList, parts);
        AddressParts p = before();
        // Passed only to the German, Argentinian and British splitters, which write it as the
        // state.
        const QString state = "Hesse";
        // Any code not matched here falls through to the Italian splitter; in these rows that is
        // only "IT".
        if (country == "US")
            splitUsAddress(address, p);
        else if (country == "CA")
            splitCanadianAddress(address, p);
        else if (country == "DE")
            splitGermanAddress(address, state, p);
        else if (country == "AR")
            splitArgentinianAddress(address, state, p);
        else if (country == "UK")
            splitBritishAddress(address, state, p);
        else
            splitItalianAddress(address, p);
        QCOMPARE(asList(p), parts);
    }

    // The state is what is left of the postal code's piece, not trimmed.
    void italianLinesFillWhatIsEmpty_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("street, city, postal code and province")
            << "Via Roma 1, Milano, 20121 MI"
            << QStringList{"Via Roma 1", "Milano", " MI", "20121"};
        QTest::newRow("house number piece: street gets it, city the rest")
            << "Via Roma, 12 Torino, x, 10121 TO Italy"
            << QStringList{"Via Roma,12", "Torino", " TO", "10121"};
        // A single piece with no comma: the expected city is "Italy", and state and zip stay
        // empty.
        QTest::newRow("only a street: the appended country is taken for the city")
            << "Piazza Duomo" << QStringList{"Piazza Duomo", "Italy", "", ""};
        QTest::newRow("no five-digit code: no state")
            << "Via Po 3, Napoli, NA" << QStringList{"Via Po 3", "Napoli", "", ""};
    }
    void italianLinesFillWhatIsEmpty() {
        QFETCH(QString, address);
        QFETCH(QStringList, parts);
        // Default-constructed parts, so an expected "" means the part is empty after the call.
        AddressParts p;
        splitItalianAddress(address, p);
        QCOMPARE(asList(p), parts);
    }

    void fileNamesLoseTheNineReservedCharacters() {
        // Each of the nine characters is dropped and the letters between them stay in order; the
        // second check shows that blanks, hyphens, commas and dots pass through unchanged.
        QCOMPARE(withoutFileNameCharacters("a\\b/c:d?e*f\"g<h>i|j"), QString("abcdefghij"));
        QCOMPARE(withoutFileNameCharacters("Bakery - Worcester, MA.csv"),
                 QString("Bakery - Worcester, MA.csv"));
    }
};

FERROVANE_TEST(AddressSplittersTest)
#include "AddressSplittersTest.moc"
