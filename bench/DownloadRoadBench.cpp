#include "PeakMemory.h"
#include "common/RunState.h"
#include "common/RunView.h"
#include "common/Settings.h"
#include "engine/Downloader.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/FakeProxy.h"
#include "fakes/TestPki.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>

// The road of a request through the download routine:
//   build/bin/bench_DownloadRoad --benchmark_counters_tabular=true
// BM_RequestMemory: the resident size after 1,000 and after 10,000 requests of one run. The
// run waits in nested event loops and never returns to the main one while tasks are left, so
// whatever a request leaves for a later delete piles up there. Argument 1 sends every request
// through a proxy drawn from a random list of two (a fresh access manager at every change).
// BM_StopToReturn: the time from a Stop to the return of the download it interrupts.

using namespace ferrovane;
using namespace ferrovane::fakes;

namespace {

// Runs work as the program runs a command: from inside the event loop, one level down.
void runNested(const std::function<void()>& work) {
    QEventLoop outer;
    QTimer::singleShot(0, &outer, [&] {
        work();
        outer.quit();
    });
    outer.exec();
}

struct Engine {
    Settings settings;
    RunState state;
    RunView view;
    Downloader downloader{settings, state, view};

    Engine() { settings.RandomDelay = QString(); }
};

} // namespace

static void BM_RequestMemory(benchmark::State& state) {
    FakeHttpServer server;
    server.route("/page", FakeResponse::ok(QByteArray(2000, 'p')));
    FakeProxy first;
    FakeProxy second;
    if (!server.start() || !first.start() || !second.start()) {
        state.SkipWithError("the stand-ins did not start");
        return;
    }
    Engine engine;
    if (state.range(0) == 1) {
        engine.settings.NoProxy = false;
        engine.settings.UseRandomProxy = true;
        engine.settings.RandomProxyList = {QStringLiteral("127.0.0.1:%1").arg(first.port()),
                                           QStringLiteral("127.0.0.1:%1").arg(second.port())};
    }
    const QString url = server.url(QStringLiteral("/page"));
    long after1000 = 0;
    long after10000 = 0;
    int failures = 0;
    for (auto _ : state) {
        runNested([&] {
            for (int i = 1; i <= 10000; ++i) {
                QString page;
                if (!engine.downloader.download(url, page, false))
                    ++failures;
                // The stand-ins keep a record of every request; it is not the program's.
                if (i % 100 == 0) {
                    server.clearRecords();
                    first.clearRecords();
                    second.clearRecords();
                }
                if (i == 1000)
                    after1000 = bench::residentKiB();
            }
            after10000 = bench::residentKiB();
        });
    }
    if (failures > 0)
        state.SkipWithError("a request failed");
    state.counters["rss_1000_KiB"] = double(after1000);
    state.counters["rss_10000_KiB"] = double(after10000);
    state.counters["growth_KiB"] = double(after10000 - after1000);
}
BENCHMARK(BM_RequestMemory)
    ->ArgName("via_random_proxy")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Argument: 0 the main client waits for a server that accepted and stays silent; 1 the
// second attempt does (the plain request to a TLS port fails first); 2 the random wait runs.
static void BM_StopToReturn(benchmark::State& state) {
    FakeHttpServer plain;
    FakeHttpServer silentTls;
    FakeResponse silent = FakeResponse::ok("late");
    silent.delayMs = 10 * 60 * 1000;
    plain.route("/silent", silent);
    QTemporaryDir folder;
    TestAuthority authority("Bench CA");
    silentTls.useTls(authority.issue({"IP:127.0.0.1"}));
    silentTls.route("/silent", silent);
    if (!authority.trustFrom(folder.path(), QStringLiteral("bench-ca.pem")) || !plain.start() ||
        !silentTls.start()) {
        state.SkipWithError("the stand-ins did not start");
        return;
    }
    const int where = int(state.range(0));
    for (auto _ : state) {
        Engine engine;
        engine.settings.RandomDelay = where == 2 ? QStringLiteral("1000") : QString();
        const QString url = where == 1
                                ? QStringLiteral("http://127.0.0.1:%1/silent").arg(silentTls.port())
                                : plain.url(QStringLiteral("/silent"));
        QObject context;
        QElapsedTimer sinceStop;
        const auto stopSoon = [&] {
            QTimer::singleShot(20, &context, [&] {
                engine.state.stopRequested = true;
                engine.downloader.cutRequests();
                sinceStop.start();
            });
        };
        if (where == 2)
            QObject::connect(&engine.view, &RunView::statusTextChanged, &context,
                             [&](int, const QString& text) {
                                 if (text == QStringLiteral("Waiting random time..."))
                                     stopSoon();
                             });
        else
            QObject::connect(where == 1 ? &silentTls : &plain, &FakeHttpServer::requestReceived,
                             &context, stopSoon);
        runNested([&] {
            QString page;
            engine.downloader.download(url, page, false);
        });
        state.SetIterationTime(double(sinceStop.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_StopToReturn)
    ->ArgName("main_second_wait")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
