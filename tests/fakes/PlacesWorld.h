#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ferrovane::fakes {

// A street address as the places service and the geocoder describe one.
struct FakeAddress {
    QString house;
    QString street;
    QString postalCode;
    QString district;
    QString city;
    QString county;
    QString stateCode;
    QString state;
    QString country = QStringLiteral("United States");
    QString countryCode = QStringLiteral("USA");

    // The address as one text, its lines joined by "<br/>" ("120 N Example Ave<br/>Chicago,
    // IL 60602<br/>USA").
    QString text() const;
};

struct FakeCategory {
    QString id;    // "bakery-store"
    QString title; // "Bakery"
};

// A business of the places service.
struct FakePlace {
    QString id; // "840dp3wh-4c2f1a7e..."
    QString name;
    QString latitude;
    QString longitude;
    int distance = 0; // metres from the centre, shown on the result page
    QList<FakeCategory> categories;
    std::optional<FakeAddress> address;
    bool hasContacts = true; // false: the details carry no contact block at all
    QStringList phones;
    QStringList faxes;
    QStringList emails;
    QStringList websites;
    // When set, the details reply (without the callback wrapper) is this text as it stands.
    QByteArray detailsOverride;
};

// A place the geocoder knows.
struct FakeLocation {
    QString searchText; // what the geocoder is asked for (compared without regard to case)
    QString latitude;   // display position
    QString longitude;
    QString topLatitude; // map view
    QString leftLongitude;
    QString bottomLatitude;
    QString rightLongitude;
    FakeAddress address; // city, county, state, postal code of the centre
    QString locationId = QStringLiteral("NT_dGVzdC1sb2NhdGlvbg");
    // When set, the geocoder answers with this text as it stands.
    QByteArray replyOverride;
};

// What the stand-ins of the geocoder and the places service know: locations, the places listed
// when a location is browsed for a category, and every place's details. Tests and the demo fill
// it; the stand-ins read it at every request, so it may change between requests.
class PlacesWorld final {
public:
    // The credentials the key service hands out and the other two services accept.
    QString appId = QStringLiteral("Xq3vPb7LtN2cW8mZa1Kd");
    QString appCode = QStringLiteral("hT5rUe9yWq2oPj6sLk4Gbn");
    int pageSize = 20; // places per result page

    void addLocation(const FakeLocation& location);
    // Lists the place on the result pages of the location (its search text) browsed for the
    // category (the query as sent; compared without regard to case). The same place may be
    // listed by several searches; its details are kept once.
    void addPlace(const QString& searchText, const QString& query, const FakePlace& place);

    const FakeLocation* locationByText(const QString& searchText) const;
    // The location whose display position is latitude,longitude exactly as the geocoder gave it.
    const FakeLocation* locationByPosition(const QString& latitude, const QString& longitude) const;
    QStringList placesFor(const QString& searchText, const QString& query) const;
    const FakePlace* place(const QString& id) const;
    FakePlace* place(const QString& id);
    const QList<FakeLocation>& locations() const { return m_locations; }

private:
    static QString listKey(const QString& searchText, const QString& query);
    QList<FakeLocation> m_locations;
    QHash<QString, FakePlace> m_places;
    QHash<QString, QStringList> m_lists;
};

} // namespace ferrovane::fakes
