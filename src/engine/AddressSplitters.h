#pragma once

#include <QString>

namespace ferrovane {

// The parts an address splitter writes. A splitter writes only the parts its steps reach; the
// others keep the caller's values.
struct AddressParts {
    QString street; // written by the Italian splitter only
    QString city;
    QString state;
    QString zip;
};

// Each splits one address line of a country's usual form into city, state and postal code.
// Removals are of every occurrence and case-sensitive; trimming drops characters up to U+0020.
// currentState is the state of the task being run: the German, Argentinian and British
// splitters give it as the state when the line leaves a city.
void splitUsAddress(const QString& address, AddressParts& parts);
void splitCanadianAddress(const QString& address, AddressParts& parts);
void splitGermanAddress(const QString& address, const QString& currentState, AddressParts& parts);
void splitArgentinianAddress(const QString& address, const QString& currentState,
                             AddressParts& parts);
void splitBritishAddress(const QString& address, const QString& currentState, AddressParts& parts);
// Street, city, state and postal code of an Italian address line.
void splitItalianAddress(const QString& address, AddressParts& parts);

// The text without the nine characters that file names may not hold: \ / : ? * " < > |
QString withoutFileNameCharacters(const QString& text);

} // namespace ferrovane
