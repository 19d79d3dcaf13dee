#pragma once

#include <QStringList>

namespace ferrovane::fakes {

class FakePlacesServices;
class PlacesWorld;

// What to search for in a sample world: every category with every location.
struct SampleSearch {
    QStringList categories;
    QStringList locations;
};

// A small town for the demo: two categories in two places, businesses with and without
// e-mail addresses, websites with contact pages, a business listed under both categories,
// one without a name and one without contact data. Call after services.start().
SampleSearch FillDemoWorld(PlacesWorld& world, FakePlacesServices& services);

// A world for measuring a run: categories x locations searches, each listing placesPerSearch
// businesses of its own with contact data and no website (so nothing is harvested).
SampleSearch FillBenchWorld(PlacesWorld& world, int categories, int locations, int placesPerSearch);

} // namespace ferrovane::fakes
