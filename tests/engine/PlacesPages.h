#pragma once

// Replies of the key service, the geocoder and the places service for the places search's
// tests, in the shapes the services send them. (Kept out of the test's source: the meta-object
// compiler misreads some raw strings.)

#include "fakes/PlacesReplies.h"

#include <QString>
#include <QStringList>

namespace ferrovane::test::places {

using namespace ferrovane::fakes;

inline const QString KeyUrl = "https://keys.test/getkeys.php?product=Ferrovane";
inline const QString Host = "places.test";

inline QString geocodeUrl(const QString& searchtext, const QString& id = "AID",
                          const QString& code = "ACODE") {
    return "https://geo.test/6.2/geocode.json?app_id=" + id + "&app_code=" + code +
           "&searchtext=" + searchtext;
}

inline QString browseUrl(const QString& category) {
    return "https://places.test/places/v1/browse?app_id=AID&app_code=ACODE&in=41.88425,-87.63245;"
           "r=1000&q=" +
           category + "&callback=xyz";
}

// The geocoder's reply as it comes: pretty-printed, the display position first.
inline const QString Geocoded = R"({
  "Response": {
    "View": [
      {
        "Result": [
          {
            "Location": {
              "DisplayPosition": {
                "Latitude": 41.88425,
                "Longitude": -87.63245
              },
              "MapView": {
                "TopLeft": {
                  "Latitude": 42.02304,
                  "Longitude": -87.94011
                },
                "BottomRight": {
                  "Latitude": 41.64454,
                  "Longitude": -87.52414
                }
              }
            }
          }
        ]
      }
    ]
  }
})";

inline QString detailsHref(const QString& id) {
    return DetailsHref(Host, id, "AID", "ACODE");
}

// One entry of a result page, with the keys in the order the places service writes them.
inline QString item(const QString& id) {
    return QString(
               R"({"position":[41.88,-87.63],"distance":120,"title":"Title %1","averageRating":0.0,)"
               R"("category":{"id":"shop","title":"Shop","href":"https://places.test/places/v1/categories/places/shop",)"
               R"("type":"urn:nlp-types:category","system":"places"},"icon":"https://icons.test/1.icon",)"
               R"("vicinity":"1 Main St<br/>Chicago, IL 60602","having":[],"type":"urn:nlp-types:place",)"
               R"("href":"%2","id":"%1"})")
        .arg(id, detailsHref(id));
}

inline QString page(const QStringList& items, const QString& next = {}) {
    QString results = next.isEmpty() ? QString() : "\"next\":\"" + next + "\",";
    return R"(xyz({"results":{)" + results + R"("items":[)" + items.join(',') + "]}})";
}

inline FakePlace sample(const QString& id) {
    FakePlace place;
    place.id = id;
    place.name = "Northside Pet Supply";
    place.latitude = "41.88521";
    place.longitude = "-87.62881";
    place.categories = {{"pet-shop", "Pet Shop"}, {"shop", "Shop"}};
    FakeAddress address;
    address.house = "120";
    address.street = "N Example Ave";
    address.postalCode = "60602";
    address.district = "Loop";
    address.city = "Chicago";
    address.county = "Cook";
    address.stateCode = "IL";
    address.state = "Illinois";
    place.address = address;
    place.phones = {"+1 312-555-0142", "+1 312-555-0143"};
    place.faxes = {"+1 312-555-0199"};
    place.emails = {"hello@northside.example"};
    place.websites = {"http://www.northside.example"};
    return place;
}

inline QString details(const FakePlace& place) {
    return WithCallback(DetailsReply(place, Host, "AID", "ACODE"), "xyz");
}

// The place's details with the given contact block and name, everything else as usual.
inline QString detailsWith(const QString& name, const QString& middle) {
    return "xyz({\"name\":\"" + name + "\"," +
           R"("placeId":"p1","view":"https://share.test/p1","location":{"position":[41.8,-87.6],)"
           R"("address":{"text":"1 Main St<br/>Chicago, IL 60602<br/>USA","house":"1","street":"Main St",)"
           R"("postalCode":"60602","city":"Chicago","stateCode":"IL","state":"Illinois","country":"United States"}},)" +
           middle +
           R"("categories":[{"id":"shop","title":"Shop","type":"urn:nlp-types:category"}],"type":"urn:nlp-types:place","id":"p1"}))";
}

} // namespace ferrovane::test::places
