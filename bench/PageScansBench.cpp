// The scans over one downloaded page, fed the hostile pages that made them quadratic: a home
// page full of double-quoted links and no single-quoted one (the contact-link scan), a places
// page whose items carry neither "href" nor "id" (the places walk), and one whose links are
// full of escapes and long runs of backslashes (the quoted cuts). Every scan is to be linear
// in the page's size: time per KiB stays flat as the page grows.
//
//   build/bin/bench_PageScans --benchmark_counters_tabular=true

#include "common/ResultList.h"
#include "common/RunState.h"
#include "common/RunView.h"
#include "common/SearchTask.h"
#include "common/Settings.h"
#include "engine/EmailHarvester.h"
#include "engine/ImportScriptPoster.h"
#include "engine/PageDownloader.h"
#include "engine/PlacesSearch.h"

#include <QHash>

#include <benchmark/benchmark.h>

using namespace ferrovane;

namespace {

// Answers from a table; an address not listed fails.
class TableDownloader final : public PageDownloader {
public:
    QHash<QString, QString> pages;
    bool download(const QString& url, QString& source, bool) override {
        const auto found = pages.constFind(url);
        if (found == pages.constEnd())
            return false;
        source = *found;
        return true;
    }
    bool directDownload(const QString& url, QString& source, bool useUtf8) override {
        return download(url, source, useUtf8);
    }
};

// A home page of about `bytes`: links in double quotes, none carrying a keyword, and no
// single-quoted link anywhere.
QString linkPage(qsizetype bytes) {
    QString page = QStringLiteral("<html><body>");
    for (int i = 0; page.size() < bytes; ++i)
        page += QStringLiteral("<a href=\"/menu/item-%1.html\">Item %1</a>\n").arg(i);
    return page + QStringLiteral("</body></html>");
}

// A places page of about `bytes` whose items lack "href" and "id".
QString placesPage(qsizetype bytes) {
    QString page = QStringLiteral("xyz({\"results\":{\"items\":[");
    for (int i = 0; page.size() < bytes; ++i)
        page += QStringLiteral("{\"type\":\"urn:nlp-types:place\",\"title\":\"Place %1\"},").arg(i);
    return page + QStringLiteral("]}})");
}

// A places page of about `bytes` whose items all name one place, by links written with escaped
// slashes and quotes after long runs of backslashes.
QString escapedPlacesPage(qsizetype bytes) {
    const QString backslashes(64, QLatin1Char('\\'));
    QString page = QStringLiteral("xyz({\"results\":{\"items\":[");
    for (int i = 0; page.size() < bytes; ++i)
        page += QStringLiteral("{\"type\":\"urn:nlp-types:place\",\"href\":\"https:\\/\\/"
                               "places.test\\/p\\/%1")
                    .arg(i) +
                backslashes + QStringLiteral("\\\"x\",\"id\":\"p\"},");
    return page + QStringLiteral("]}})");
}

void reportSize(benchmark::State& state, qsizetype characters) {
    state.counters["page_KiB"] = double(characters) / 1024;
    // Throughput: flat across sizes when the scan is linear.
    state.counters["KiB_per_s"] = benchmark::Counter(
        double(state.iterations()) * double(characters) / 1024, benchmark::Counter::kIsRate);
}

} // namespace

static void BM_FindContactPages(benchmark::State& state) {
    const QString page = linkPage(state.range(0) * 1024);
    Settings settings;
    RunState run;
    TableDownloader downloader;
    EmailHarvester harvester(downloader, settings, run, HarvestConfig{});
    harvester.fillKeywords();
    for (auto _ : state) {
        harvester.findContactPages(page);
        benchmark::DoNotOptimize(harvester.contactPages().size());
    }
    reportSize(state, page.size());
}
BENCHMARK(BM_FindContactPages)->Arg(350)->Arg(1400)->Unit(benchmark::kMillisecond);

static void BM_PlacesWalk(benchmark::State& state) {
    const QString page = state.range(1) == 0 ? placesPage(state.range(0) * 1024)
                                             : escapedPlacesPage(state.range(0) * 1024);
    state.SetLabel(state.range(1) == 0 ? "no href or id" : "escaped links");
    Settings settings;
    RunState run;
    const SearchTask task{QStringLiteral("Bakery"), QStringLiteral("Boston, MA"), {}, {}, {}};
    qsizetype met = 0;
    RunView view;
    TableDownloader downloader;
    EmailHarvester harvester(downloader, settings, run, HarvestConfig{});
    ImportScriptPoster poster(settings, 0);
    const PlacesEndpoints endpoints{QStringLiteral("https://keys.test/k"),
                                    QStringLiteral("geo.test"), QStringLiteral("places.test")};
    downloader.pages[endpoints.keyServiceUrl] = QStringLiteral("id,code");
    downloader.pages[QStringLiteral("https://geo.test/6.2/geocode.json?app_id=id&app_code=code"
                                    "&searchtext=Boston%2C%20MA")] =
        QStringLiteral("{\"DisplayPosition\":{\"Latitude\":42.3,\"Longitude\":-71.0},"
                       "\"TopLeft\":{\"Latitude\":42.4,\"Longitude\":-71.1},"
                       "\"BottomRight\":{\"Latitude\":42.2,\"Longitude\":-70.9}}");
    downloader.pages[QStringLiteral("https://places.test/places/v1/browse?app_id=id&app_code=code"
                                    "&in=42.3,-71.0;r=") +
                     settings.SearchRadius + QStringLiteral("&q=Bakery") + PlacesSearch::Callback] =
        page;
    for (auto _ : state) {
        ResultList results;
        PlacesSearch search(downloader, settings, run, results, view, harvester, poster, endpoints);
        search.runTask(task);
        met = results.metCount();
        benchmark::DoNotOptimize(met);
    }
    if (met != 1)
        state.SkipWithError("the walk did not reach the page's places");
    reportSize(state, page.size());
}
BENCHMARK(BM_PlacesWalk)
    ->Args({464, 0})
    ->Args({1860, 0})
    ->Args({464, 1})
    ->Args({1860, 1})
    ->Unit(benchmark::kMillisecond);
