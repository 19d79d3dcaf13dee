#include "BenchSupport.h"
#include "PeakMemory.h"

#include "app/TfrmMain.h"
#include "common/LocationDatabase.h"
#include "common/MainLists.h"
#include "common/MessagePump.h"
#include "common/RunState.h"
#include "common/RunView.h"
#include "engine/LocationExpansion.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>
#include <memory>

// Run one at a time for a clean peak (VmHWM only grows within a process), for example:
//   build/bin/bench_LocationExpansion --benchmark_filter=BM_ExpandAllUs/3

using namespace ferrovane;

namespace {

const QString kAllUs = QStringLiteral("[US Location: All States-All Cities-All Zips]");
constexpr int kCategories = 3;

} // namespace

// The whole of the US for N categories (3 is the target case), one entry per category, into
// empty lists. 1 and 9 show that the time grows in line with the tasks.
static void BM_ExpandAllUs(benchmark::State& state) {
    const int categories = int(state.range(0));
    static const long baseline = bench::residentKiB(); // before the first run in this process
    int tasks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto lists = std::make_unique<MainLists>();
        RunState run;
        RunView view;
        LocationExpansion expansion(LocationDatabasePath(), *lists, run, view);
        state.ResumeTiming();

        for (int c = 0; c < categories; ++c)
            expansion.expand(QStringLiteral("Category %1").arg(c), kAllUs);

        state.PauseTiming();
        tasks = lists->tasks.count();
        lists.reset();
        state.ResumeTiming();
    }
    if (tasks < categories * 40000)
        state.SkipWithError("too few tasks: is DB/maindb.db beside the benchmark?");
    state.counters["tasks"] = tasks;
    state.counters["peak_rss_KiB"] = double(bench::peakResidentKiB());
    // The peak above what the process held before: task rows, keys and one query's rows.
    state.counters["peak_growth_KiB"] = double(bench::peakResidentKiB() - baseline);
    state.SetItemsProcessed(state.iterations() * tasks);
}
BENCHMARK(BM_ExpandAllUs)->Arg(1)->Arg(3)->Arg(9)->Unit(benchmark::kMillisecond);

// The same through Start's preparation in the shown main window: progress bar, status bar
// and task view take part as a user sees them.
static void BM_ExpandAllUsShown(benchmark::State& state) {
    int tasks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::SilentBoxes boxes;
        auto window = std::make_unique<TfrmMain>(QStringList{}, boxes);
        window->show();
        for (int c = 0; c < kCategories; ++c)
            window->lists().categories.append(QStringLiteral("Category %1").arg(c), true);
        window->lists().locations.append(kAllUs, true);
        ProcessMessages();
        state.ResumeTiming();

        window->preparation().prepareTasks();
        ProcessMessages();

        state.PauseTiming();
        tasks = window->lists().tasks.count();
        window.reset();
        state.ResumeTiming();
    }
    if (tasks < 120000)
        state.SkipWithError("too few tasks");
    state.counters["tasks"] = tasks;
    state.counters["peak_rss_KiB"] = double(bench::peakResidentKiB());
}
BENCHMARK(BM_ExpandAllUsShown)->Unit(benchmark::kMillisecond);

// The reference: a bare SQLite scan of the same rows in the same order, three times (one
// query per category), reading the three columns and splitting the zip lists.
static void BM_SqliteScanReference(benchmark::State& state) {
    const QByteArray path = LocationDatabasePath().toUtf8();
    long zips = 0;
    for (auto _ : state) {
        zips = 0;
        for (int c = 0; c < kCategories; ++c) {
            sqlite3* db = nullptr;
            sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, "SELECT * FROM uscities ORDER BY statecod, citydesc", -1,
                               &statement, nullptr);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                const unsigned char* statecod = sqlite3_column_text(statement, 0);
                const unsigned char* citydesc = sqlite3_column_text(statement, 1);
                const char* zipcodes =
                    reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
                benchmark::DoNotOptimize(statecod);
                benchmark::DoNotOptimize(citydesc);
                for (const char* piece = zipcodes;; ++zips) {
                    const char* comma = std::strchr(piece, ',');
                    if (comma == nullptr)
                        break;
                    piece = comma + 1;
                }
                ++zips;
            }
            sqlite3_finalize(statement);
            sqlite3_close(db);
        }
    }
    if (zips < 120000)
        state.SkipWithError("too few zips");
    state.counters["zips"] = double(zips);
    state.counters["peak_rss_KiB"] = double(bench::peakResidentKiB());
}
BENCHMARK(BM_SqliteScanReference)->Unit(benchmark::kMillisecond);

// What the expansion spends on processing messages alone: once per row and once per zip,
// 3 x (29,542 + 40,979) calls.
static void BM_ProcessMessagesOnly(benchmark::State& state) {
    const int calls = kCategories * (29542 + 40979);
    for (auto _ : state) {
        for (int i = 0; i < calls; ++i)
            ProcessMessages();
    }
    state.counters["calls"] = calls;
}
BENCHMARK(BM_ProcessMessagesOnly)->Unit(benchmark::kMillisecond);
