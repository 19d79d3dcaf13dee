#include "fakes/PlacesWorld.h"

namespace ferrovane::fakes {

// Empty parts drop out, e.g. with no house or street the text starts at the city line.
QString FakeAddress::text() const {
    QStringList lines;
    const QString streetLine = (house + " " + street).trimmed();
    if (!streetLine.isEmpty())
        lines << streetLine;
    QString cityLine = city;
    const QString region = (stateCode + " " + postalCode).trimmed();
    if (!region.isEmpty())
        cityLine += (cityLine.isEmpty() ? "" : ", ") + region;
    if (!cityLine.isEmpty())
        lines << cityLine;
    if (!countryCode.isEmpty())
        lines << countryCode;
    return lines.join("<br/>");
}

QString PlacesWorld::listKey(const QString& searchText, const QString& query) {
    // Case folding makes lookups case-blind; the newline keeps pairs such as "ab"+"c" and "a"+"bc"
    // apart.
    return searchText.toCaseFolded() + '\n' + query.toCaseFolded();
}

void PlacesWorld::addLocation(const FakeLocation& location) {
    m_locations.append(location);
}

void PlacesWorld::addPlace(const QString& searchText, const QString& query,
                           const FakePlace& place) {
    // Re-adding an id replaces its details. Adding it twice to one search lists it twice.
    m_places.insert(place.id, place);
    m_lists[listKey(searchText, query)].append(place.id);
}

const FakeLocation* PlacesWorld::locationByText(const QString& searchText) const {
    // The first location whose search text matches, regardless of case, wins.
    for (const FakeLocation& location : m_locations)
        if (location.searchText.compare(searchText, Qt::CaseInsensitive) == 0)
            return &location;
    return nullptr;
}

const FakeLocation* PlacesWorld::locationByPosition(const QString& latitude,
                                                    const QString& longitude) const {
    for (const FakeLocation& location : m_locations)
        if (location.latitude == latitude && location.longitude == longitude)
            return &location;
    return nullptr;
}

QStringList PlacesWorld::placesFor(const QString& searchText, const QString& query) const {
    // An unknown pair yields an empty list.
    return m_lists.value(listKey(searchText, query));
}

const FakePlace* PlacesWorld::place(const QString& id) const {
    const auto found = m_places.constFind(id);
    return found == m_places.constEnd() ? nullptr : &found.value();
}

FakePlace* PlacesWorld::place(const QString& id) {
    const auto found = m_places.find(id);
    return found == m_places.end() ? nullptr : &found.value();
}

} // namespace ferrovane::fakes
