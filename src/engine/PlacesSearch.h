#pragma once

#include "common/BusinessRecord.h"
#include "engine/TaskRunner.h"

#include <QString>
#include <QUrl>

namespace ferrovane {

class EmailHarvester;
class ImportScriptPoster;
class PageDownloader;
class ResultList;
class RunView;
class WorkingText;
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
    QString displayLatitude, displayLongitude;
    QString topLeftLatitude, topLeftLongitude;
    QString bottomRightLatitude, bottomRightLongitude;
};

// The search of one task: credentials from the key service, the location geocoded, the
// category browsed around it page by page, and one record listed for every place not met
// before whose details carry contact data and a name. Values are cut out of the replies
// with ExtractTagValue, so the results follow the replies' text as it comes, not their
// structure.
//
// A place counts as met once its details are requested. A stop is the exception: a place
// whose details, harvest or post a stop interrupted (the request cut, never sent, or still
// answered) is neither listed nor met, so the interrupted task, when it is continued, lists it
// whole. So is a place whose details request got no answer at all: its task is kept for a
// later try (TaskFailureKind::NoConnection), which asks again. With posting on, a record is
// posted before it is listed (a nameless one is posted and not listed): every listed row has
// had its post.
//
// The links the places service hands over (result pages, details, the websites it names) follow
// the harvester's rule: from a public service never into the user's own network, by any
// address a name has, redirects included; a place whose website is refused is listed without
// harvested addresses. A task reads at most MaxResultPages result pages. Every value listed is
// cut to BusinessRecord::MaxValueLength.
class PlacesSearch final : public TaskRunner {
public:
    PlacesSearch(PageDownloader& downloader, const Settings& settings, RunState& state,
                 ResultList& results, RunView& view, EmailHarvester& harvester,
                 ImportScriptPoster& poster,
                 PlacesEndpoints endpoints = PlacesEndpoints::fromConfig());

    void runTask(const SearchTask& task) override;
    QString lastTaskFailure() const override { return m_failure; }
    TaskFailureKind lastTaskFailureKind() const override { return m_failureKind; }
    PostProblems lastTaskPostProblems() const override { return m_postProblems; }

    static void extractPositions(const QString& reply, GeocodePositions& positions);

    static const QString Callback;
    // Generous: a places search gives far fewer pages; a "next" link that changes on every
    // page would otherwise be followed for ever.
    static constexpr int MaxResultPages = 500;

private:
    enum class WalkStep { Next, EndWalk };
    WalkStep takePlace(WorkingText& working);
    // Reads a details reply into the record; false when the reply has no contact block.
    bool readDetails(const QString& reply, BusinessRecord& record);
    // Lists the record when it has a name and shows the count.
    void listRecord(const BusinessRecord& record);
    QUrl serviceUrl() const;
    // Downloads a link of the places service under its link rule.
    bool downloadServiceLink(const QString& url, QString& page);
    // Keeps the first failed download of the task: the service and the download's reason; a
    // later one that left the task without a connection replaces one that did not. Returns
    // whether this one did: its proxy could not be reached, or it got no answer from the
    // service itself (url on the key service, the geocoder or the places service as
    // configured). A link to another host that gets no answer is that place's failure only.
    bool noteFailure(const char* service, const QString& url);
    bool noteTaskFailure(const QString& where, const QString& reason, bool noConnection);
    bool isConfiguredService(const QUrl& url) const;
    bool connectionLost() const {
        return !m_failure.isEmpty() && m_failureKind == TaskFailureKind::NoConnection;
    }

    PageDownloader& m_downloader;
    const Settings& m_settings;
    RunState& m_state;
    ResultList& m_results;
    RunView& m_view;
    EmailHarvester& m_harvester;
    ImportScriptPoster& m_poster;
    PlacesEndpoints m_endpoints;
    // The task in hand, for the length of one runTask.
    QString m_category;
    QString m_placeText;
    QString m_failure;
    TaskFailureKind m_failureKind = TaskFailureKind::Answer;
    bool m_linkRefused = false;    // the last service link was refused by the link rule
    QString m_harvestProxyFailure; // the place in hand's harvest could not reach the proxy
    PostProblems m_postProblems;
};

} // namespace ferrovane
