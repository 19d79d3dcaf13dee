#include "BenchSupport.h"
#include "common/MessagePump.h"
#include "common/RunState.h"
#include "common/RunView.h"
#include "common/SessionLists.h"
#include "common/Settings.h"
#include "engine/Downloader.h"
#include "engine/EmailHarvester.h"
#include "engine/ImportScriptPoster.h"
#include "engine/PlacesSearch.h"
#include "engine/RunController.h"
#include "engine/TaskPreparation.h"
#include "fakes/PlacesWorld.h"
#include "fakes/SampleWorlds.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

// A whole run of 20 tasks (4 categories x 5 locations) of 50 places each against the
// stand-ins, and the same requests sent back to back by a minimal Qt client as the reference.
// The stand-ins run in a process of their own (ferrovane_demo_services), the same for both:
//   build/bin/bench_PlacesRun --benchmark_counters_tabular=true

using namespace ferrovane;
using namespace ferrovane::fakes;

namespace {

constexpr int Categories = 4;
constexpr int Locations = 5;
constexpr int PlacesPerTask = 50;

// The stand-ins' process, started once; it ends with the application.
struct StandIns {
    QProcess* process = nullptr;
    QString error;
    SampleSearch search;
    QString caFile;

    StandIns() {
        process = new QProcess;
        process->setProgram(QCoreApplication::applicationDirPath() +
                            QStringLiteral("/ferrovane_demo_services"));
        process->setArguments({"--world", "bench", "--categories", QString::number(Categories),
                               "--locations", QString::number(Locations), "--places",
                               QString::number(PlacesPerTask)});
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start();
        QByteArray out;
        while (!out.contains("# ready\n") && process->waitForReadyRead(10000))
            out += process->readAllStandardOutput();
        if (!out.contains("# ready\n")) {
            error = QStringLiteral("the stand-ins did not start: ") + process->program();
            return;
        }
        // "export NAME='value'" lines point this process at the stand-ins.
        for (const QByteArray& line : out.split('\n')) {
            if (!line.startsWith("export "))
                continue;
            const qsizetype equals = line.indexOf('=');
            const QByteArray name = line.mid(7, equals - 7);
            const QByteArray value = line.mid(equals + 2).chopped(1);
            qputenv(name.constData(), value);
            if (name == "FERROVANE_EXTRA_CA_CERTS")
                caFile = QString::fromUtf8(value);
        }
        PlacesWorld names; // the same world as the stand-ins', for its category and place names
        search = FillBenchWorld(names, Categories, Locations, PlacesPerTask);
        qAddPostRoutine([] { standIns().stop(); });
    }

    void stop() {
        if (process == nullptr)
            return;
        process->terminate();
        process->waitForFinished(5000);
        delete process;
        process = nullptr;
    }

    static StandIns& standIns() {
        static StandIns instance;
        return instance;
    }
};

// Passes every request on and keeps its address.
class RecordingDownloader final : public PageDownloader {
public:
    explicit RecordingDownloader(PageDownloader& inner)
        : m_inner(inner) {}
    bool download(const QString& url, QString& source, bool useUtf8) override {
        urls << url;
        return m_inner.download(url, source, useUtf8);
    }
    bool directDownload(const QString& url, QString& source, bool useUtf8) override {
        return m_inner.directDownload(url, source, useUtf8);
    }
    QStringList urls;

private:
    PageDownloader& m_inner;
};

// The engine as the window wires it, without the window.
struct Engine {
    Settings settings;
    RunState state;
    SessionLists lists;
    RunView view;
    TaskPreparation preparation{lists.categories, lists.locations, lists.tasks, state};
    Downloader downloader{settings, state, view};
    RecordingDownloader recorder{downloader};
    EmailHarvester harvester{recorder, settings, state};
    ImportScriptPoster poster{settings, 0};
    PlacesSearch search{recorder, settings, state, lists.results, view, harvester, poster};
    RunController run{state, lists.tasks, view, preparation, search, RunHooks{}};

    explicit Engine(const SampleSearch& sample) {
        settings.RandomDelay = QStringLiteral("0");
        harvester.fillKeywords();
        for (const QString& category : sample.categories)
            lists.categories.append(category, true);
        for (const QString& location : sample.locations)
            lists.locations.append(location, true);
    }
};

const QStringList& recordedRequests() {
    static const QStringList urls = [] {
        Engine engine(StandIns::standIns().search);
        engine.run.start();
        return engine.recorder.urls;
    }();
    return urls;
}

} // namespace

static void BM_EngineRun(benchmark::State& state) {
    StandIns& standIns = StandIns::standIns();
    if (!standIns.error.isEmpty()) {
        state.SkipWithError(qPrintable(standIns.error));
        return;
    }
    int places = 0;
    int requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Engine>(standIns.search);
        state.ResumeTiming();

        engine->run.start();

        state.PauseTiming();
        places = engine->lists.results.count();
        requests = int(engine->recorder.urls.size());
        engine.reset();
        state.ResumeTiming();
    }
    if (places != Categories * Locations * PlacesPerTask)
        state.SkipWithError("not every place was listed");
    state.counters["requests"] = requests;
    state.counters["places_per_s"] =
        benchmark::Counter(double(places), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_EngineRun)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);

// The same run started from the shown main window, as a user runs it: the status bar, the
// progress bar and both lists take part. Within 1.3x BM_EngineRun is the aim.
static void BM_ShownRun(benchmark::State& state) {
    StandIns& standIns = StandIns::standIns();
    if (!standIns.error.isEmpty()) {
        state.SkipWithError(qPrintable(standIns.error));
        return;
    }
    static bench::ThrowawayHome home; // Stop and close autosave
    int places = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto shown = std::make_unique<bench::ShownWindow>();
        shown->window.startupTimer()->stop(); // no update check inside the run
        AppSession& session = shown->session;
        session.settings().RandomDelay = QStringLiteral("0");
        for (const QString& category : standIns.search.categories)
            session.categories().append(category, true);
        for (const QString& location : standIns.search.locations)
            session.locations().append(location, true);
        ProcessMessages();
        state.ResumeTiming();

        session.run().start();
        ProcessMessages();

        state.PauseTiming();
        places = session.results().count();
        shown.reset();
        state.ResumeTiming();
    }
    if (places != Categories * Locations * PlacesPerTask)
        state.SkipWithError("not every place was listed");
    state.counters["places_per_s"] =
        benchmark::Counter(double(places), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ShownRun)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);

// The reference: the very requests of a run, one after the other, each waited for in a local
// event loop, through one access manager with Qt's defaults. Argument 0 keeps connections open
// between requests, as Qt does by default; argument 1 drops them after every answer, as the
// download routine does (it disconnects its client after every page).
static void BM_ReferenceClient(benchmark::State& state) {
    StandIns& standIns = StandIns::standIns();
    if (!standIns.error.isEmpty()) {
        state.SkipWithError(qPrintable(standIns.error));
        return;
    }
    const bool reconnect = state.range(0) == 1;
    const QStringList& urls = recordedRequests();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(QSslCertificate::fromPath(standIns.caFile));
    QNetworkAccessManager manager;
    int failures = 0;
    for (auto _ : state) {
        failures = 0;
        for (const QString& url : urls) {
            QNetworkRequest request{QUrl(url)};
            request.setSslConfiguration(tls);
            std::unique_ptr<QNetworkReply> reply(manager.get(request));
            QEventLoop loop;
            QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
            benchmark::DoNotOptimize(reply->readAll());
            failures += reply->error() != QNetworkReply::NoError ? 1 : 0;
            if (reconnect)
                manager.clearConnectionCache();
        }
    }
    if (failures > 0)
        state.SkipWithError("a request of the reference failed");
    state.counters["requests"] = double(urls.size());
    state.counters["places_per_s"] = benchmark::Counter(
        Categories * Locations * PlacesPerTask, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReferenceClient)
    ->ArgName("reconnect")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(5);
