/*
 * Fills a PlacesWorld with fake places for tests, either a small hand-written demo world or a
 * generated world sized by its arguments. The demo world also registers small websites on
 * FakePlacesServices and links places to them through services.websiteUrl. Two helpers do most of
 * the work: city() builds a location with a bounding box, and place() turns one row of a Business
 * table into a FakePlace whose position and distance depend on its index. Each filler returns a
 * SampleSearch whose category labels and location texts are exactly the keys its addPlace calls
 * used, so searching every pair reaches every stored place.
 */
#include "fakes/SampleWorlds.h"

#include "fakes/FakePlacesServices.h"
#include "fakes/PlacesWorld.h"

namespace ferrovane::fakes {

namespace {

// Centres the location on lat/lng and draws a box 0.13 degrees of latitude and 0.2 degrees of
// longitude to each side, all printed with five decimals. For Chicago's 41.88425, -87.63245 the
// top is 42.01425, the bottom 41.75425, the left -87.83245 and the right -87.43245. The state is
// always Illinois, whatever the arguments are.
FakeLocation city(const QString& text, double lat, double lng, const QString& name,
                  const QString& county, const QString& zip) {
    FakeLocation l;
    l.searchText = text;
    l.latitude = QString::number(lat, 'f', 5);
    l.longitude = QString::number(lng, 'f', 5);
    l.topLatitude = QString::number(lat + 0.13, 'f', 5);
    l.leftLongitude = QString::number(lng - 0.2, 'f', 5);
    l.bottomLatitude = QString::number(lat - 0.13, 'f', 5);
    l.rightLongitude = QString::number(lng + 0.2, 'f', 5);
    l.address.city = name;
    l.address.county = county;
    l.address.stateCode = "IL";
    l.address.state = "Illinois";
    l.address.postalCode = zip;
    return l;
}

// One row per business, kept as plain C strings so each table below can be written as an aggregate
// literal. The trailing comments on the fields hold: place() treats a string whose first character
// is the terminator as absent.
struct Business {
    const char* id;
    const char* name;
    const char* house;
    const char* street;
    const char* zip;
    const char* phone;
    const char* email;   // "" for none
    const char* website; // a site slug served by the stand-ins, "" for none
};

// The index spreads places of one search around the location centre. Each step adds 0.0013 to
// latitude, subtracts 0.0017 from longitude and adds 140 to the distance. Index 0 sits on the
// centre at distance 140, and index 2 sits at +0.0026/-0.0034 at distance 420. The city and county
// come from the location. The name and street go through fromUtf8 because some rows hold non-ASCII
// UTF-8 bytes.
FakePlace place(const Business& b, const FakeLocation& where, const FakeCategory& category,
                int index, FakePlacesServices& services) {
    FakePlace p;
    p.id = b.id;
    p.name = QString::fromUtf8(b.name);
    p.latitude = QString::number(where.latitude.toDouble() + 0.0013 * index, 'f', 5);
    p.longitude = QString::number(where.longitude.toDouble() - 0.0017 * index, 'f', 5);
    p.distance = 140 * (index + 1);
    p.categories = {category};
    FakeAddress a;
    a.house = b.house;
    a.street = QString::fromUtf8(b.street);
    a.postalCode = b.zip;
    a.city = where.address.city;
    a.county = where.address.county;
    a.stateCode = "IL";
    a.state = "Illinois";
    p.address = a;
    p.phones = {b.phone};
    // The check tests only the first character, so "" leaves the list empty rather than holding
    // one empty entry. A website slug is turned into a full URL by the running services, so the
    // stored URL depends on them.
    if (*b.email)
        p.emails = {b.email};
    if (*b.website)
        p.websites = {services.websiteUrl(b.website)};
    return p;
}

} // namespace

// The fill order matters. The Chicago bakeries must be stored before the florists, because the
// corner shop's florist entry is read back from the world by its id.
SampleSearch FillDemoWorld(PlacesWorld& world, FakePlacesServices& services) {
    // Three is fewer than the four Chicago bakeries, so that one search holds more places than
    // this setting.
    world.pageSize = 3;
    const FakeLocation chicago =
        city("Chicago, IL", 41.88425, -87.63245, "Chicago", "Cook", "60602");
    const FakeLocation springfield =
        city("Springfield, IL", 39.80172, -89.64371, "Springfield", "Sangamon", "62701");
    world.addLocation(chicago);
    world.addLocation(springfield);
    // Each category is an id and a label. addPlace keys each search by the label text ("Bakery",
    // "Florist"), which the returned SampleSearch repeats.
    const FakeCategory bakery{"bakery-store", "Bakery"};
    const FakeCategory florist{"florist", "Florist"};

    // The sites give the harvesting code varied ground. One home page links its contact and about
    // pages, one of them single-quoted and carrying a {site} placeholder, and its contact page
    // also holds a form-placeholder address. Another site has a non-ASCII title, a nested help
    // path and an upper-case address. A third has two addresses on one customer-service page, and
    // the last has none.
    services.addWebsite(
        "lakeside-bakery",
        {{"", "<html><head><title>Lakeside Bakery</title></head><body>"
              "<nav><a href=\"menu.html\">Menu</a> <a href=\"contact.html\">Contact us</a> "
              "<a href='{site}about-us.html'>Our story</a></nav>"
              "<p>Fresh bread every morning. Orders: orders@lakeside-bakery.example</p>"
              "</body></html>"},
         {"contact.html", "<p>Write to hello@lakeside-bakery.example or use the form "
                          "(yourname@example.com).</p>"},
         {"about-us.html", "<p>Family owned since 1952. Jobs: jobs@lakeside-bakery.example</p>"},
         {"menu.html", "<p>Rye, sourdough, kolaches.</p>"}});
    services.addWebsite("cafe-umlaut",
                        {{"", "<html><body><h1>Caf\xc3\xa9 \xc3\x9cmlaut</h1>"
                              "<a href=\"kontakt.html\">Kontakt / Contact</a> <a "
                              "href=\"help/faq.html\">Help</a></body></html>"},
                         {"kontakt.html", "<p>info@cafe-umlaut.example</p>"},
                         {"help/faq.html", "<p>Questions? INFO@cafe-umlaut.example</p>"}});
    services.addWebsite(
        "petal-and-stem",
        {{"", "<html><body><a href=\"customer-service.html\">Customer Service</a></body></html>"},
         {"customer-service.html",
          "<p>care@petal-and-stem.example, weddings@petal-and-stem.example</p>"}});
    services.addWebsite("prairie-bread", {{"", "<html><body>No e-mail here.</body></html>"}});

    // The names hold '&', '%' and '=' characters, one row has no house number, and the first two
    // rows carry only a website.
    const Business chicagoBakeries[] = {
        {"840dp3wh-6b1e0a2c", "Lakeside Bakery", "120", "N Example Ave", "60602", "+1 312-555-0142",
         "", "lakeside-bakery"},
        {"840dp3wh-77c0f3d9", "Caf\xc3\xa9 \xc3\x9cmlaut & Sons", "12", "W Lake & Main St", "60601",
         "+1 312-555-0147", "", "cafe-umlaut"},
        {"840dp3wh-1f9a4e57", "Corner Cake & Flower Shop", "", "W Madison St", "60606",
         "+1 312-555-0163", "orders@corner-cake.example", ""},
        {"840dp3wh-c2d8e611", "100% Rye = Good Bread", "77", "S Example Blvd", "60605",
         "+1 312-555-0188", "rye@hundred-rye.example", ""},
    };
    // The array index doubles as the place() offset, so the four bakeries fall at distances 140,
    // 280, 420 and 560.
    for (int i = 0; i < 4; ++i)
        world.addPlace(chicago.searchText, "Bakery",
                       place(chicagoBakeries[i], chicago, bakery, i, services));
    // The second row has an empty name.
    const Business chicagoFlorists[] = {
        {"840dp3wh-5e3b9d02", "Petal and Stem", "300", "S Example Dr", "60604", "+1 312-555-0119",
         "", "petal-and-stem"},
        {"840dp3wh-0a7c6f48", "", "1", "Nowhere St", "60604", "+1 312-555-0120", "", ""},
    };
    // The corner shop is listed under both categories; it is met once.
    world.addPlace(chicago.searchText, "Florist", *world.place("840dp3wh-1f9a4e57"));
    // The offsets start at 1, so the two florists get distances 280 and 420. The shared corner
    // shop keeps its bakery position at index 2.
    for (int i = 0; i < 2; ++i)
        world.addPlace(chicago.searchText, "Florist",
                       place(chicagoFlorists[i], chicago, florist, i + 1, services));

    // One Springfield bakery has only a website, and that site carries no address. The other has
    // only an e-mail.
    const Business springfieldBakeries[] = {
        {"840dp3r8-2d44b7a1", "Prairie Bread Co.", "5", "S 6th St", "62701", "+1 217-555-0101", "",
         "prairie-bread"},
        {"840dp3r8-93e15c0f", "Capitol Kolache Kitchen", "410", "E Adams St", "62701",
         "+1 217-555-0102", "hello@capitol-kolache.example", ""},
    };
    for (int i = 0; i < 2; ++i)
        world.addPlace(springfield.searchText, "Bakery",
                       place(springfieldBakeries[i], springfield, bakery, i, services));
    // This place has no e-mail and no website, and hasContacts is cleared before it is stored.
    FakePlace quiet = place({"840dp3r8-4a6f0e93", "Quiet Blooms", "9", "E Example Ave", "62701",
                             "+1 217-555-0103", "", ""},
                            springfield, florist, 0, services);
    quiet.hasContacts = false;
    world.addPlace(springfield.searchText, "Florist", quiet);

    // These texts match the searchText and label keys used above, so the returned search covers
    // all four category-and-location pairs.
    return SampleSearch{{"Bakery", "Florist"}, {"Chicago, IL", "Springfield, IL"}};
}

// Builds categories × locations searches, each with placesPerSearch generated places. Every place
// has a phone and an e-mail but no website. Zero categories or zero locations gives empty lists
// and no places.
SampleSearch FillBenchWorld(PlacesWorld& world, int categories, int locations,
                            int placesPerSearch) {
    SampleSearch search;
    // The labels are "Trade 1", "Trade 2" and so on, and the category ids are built from the same
    // counter as "trade-1".
    for (int c = 0; c < categories; ++c)
        search.categories << QString("Trade %1").arg(c + 1);
    for (int l = 0; l < locations; ++l) {
        const QString text = QString("Testville %1, IL").arg(l + 1);
        // Each further location moves 0.25 degrees north-west of the last, so the cities' boxes
        // from city() overlap.
        FakeLocation where = city(text, 40.0 + l * 0.25, -88.0 - l * 0.25,
                                  QString("Testville %1").arg(l + 1), "Example", "61801");
        world.addLocation(where);
        search.locations << text;
        for (int c = 0; c < categories; ++c) {
            for (int i = 0; i < placesPerSearch; ++i) {
                // n numbers the places across the whole world in location, then category, then
                // place order. With 2 categories and 3 per search, l=1, c=0, i=2 gives (1·2+0)·3+2
                // = 8, so its id ends in "000008". Ids and e-mails stay distinct.
                const int n = (l * categories + c) * placesPerSearch + i;
                FakePlace p;
                p.id = QString("840bench-%1").arg(n, 6, 10, QChar('0'));
                p.name = QString("%1 Business %2").arg(search.categories.at(c)).arg(n);
                // Places step 0.0001 degrees apart and lie 10·i from the centre, so the first
                // place of each search has distance 0.
                p.latitude = QString::number(where.latitude.toDouble() + 0.0001 * i, 'f', 5);
                p.longitude = QString::number(where.longitude.toDouble() - 0.0001 * i, 'f', 5);
                p.distance = 10 * i;
                p.categories = {{QString("trade-%1").arg(c + 1), search.categories.at(c)}};
                FakeAddress a;
                a.house = QString::number(100 + i);
                a.street = "N Example Ave";
                a.postalCode = "61801";
                a.city = where.address.city;
                a.county = "Example";
                a.stateCode = "IL";
                a.state = "Illinois";
                p.address = a;
                // The phone takes n mod 10000 padded to four digits, so phones repeat once a world
                // holds more than 10000 places, while the e-mails never do.
                p.phones = {QString("+1 217-555-%1").arg(n % 10000, 4, 10, QChar('0'))};
                p.emails = {QString("office%1@business.example").arg(n)};
                world.addPlace(text, search.categories.at(c), p);
            }
        }
    }
    return search;
}

} // namespace ferrovane::fakes
