#pragma once

#include "common/BusinessRecord.h"
#include "engine/TaskRunner.h"

#include <QString>

namespace ferrovane {

class EmailHarvester;
class ImportScriptPoster;
class PageDownloader;
class RunView;
class WorkingText;
struct MainLists;
struct RunState;
struct Settings;

// Where the places search sends its requests. The geocoder and the places service are asked
// over HTTPS on their hosts (host or host:port).
struct PlacesEndpoints {
    QString keyServiceUrl;
    QString geocoderHost;
    QString placesHost;

    static PlacesEndpoints fromConfig();
};

// The six coordinates of a geocoder reply: the display position and the two corners of the
// map view. A pair stays as it was when its block is not found.
struct GeocodePositions {
    QString displayLatitude, displayLongitude; // display position
    QString topLeftLatitude, topLeftLongitude; // top-left corner
    QString bottomRightLatitude, bottomRightLongitude; // bottom-right corner
};

// The search of one task: credentials from the key service, the location geocoded, the
// category browsed around it page by page, and one record listed for every place not met
// before whose details carry contact data and a name. Values are cut out of the replies
// with ExtractTagValue, so the results follow the replies' text as it comes, not their
// structure.
//
// A place counts as met once its details are requested. A stop is the exception: a place
// whose details a stop kept from arriving (the request cut, or never sent) is not met, so the
// interrupted task, when it is continued, lists it.
class PlacesSearch final : public TaskRunner {
public:
    PlacesSearch(PageDownloader& downloader, const Settings& settings, RunState& state,
                 MainLists& lists, RunView& view, EmailHarvester& harvester,
                 ImportScriptPoster& poster,
                 PlacesEndpoints endpoints = PlacesEndpoints::fromConfig());

    void runTask() override;

    static void extractPositions(const QString& page, QString& ALatitude1, QString& ALongitude1,
                               QString& ALatitude2, QString& ALongitude2, QString& ALatitude3,
                               QString& ALongitude3);
    static void extractPositions(const QString& page, GeocodePositions& positions);

    static const QString Callback;

private:
    enum class WalkStep { Next, EndWalk };
    WalkStep takePlace(WorkingText& working);
    // Reads a details reply into the record; false when the reply has no contact block.
    bool readDetails(const QString& reply, BusinessRecord& record);
    void listRecord(const BusinessRecord& record);

    PageDownloader& m_downloader;
    const Settings& m_settings;
    RunState& m_state;
    MainLists& m_lists;
    RunView& m_view;
    EmailHarvester& m_harvester;
    ImportScriptPoster& m_poster;
    PlacesEndpoints m_endpoints;
};

} // namespace ferrovane
