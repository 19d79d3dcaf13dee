/*
 * Times how long prepareTasks takes to turn 100 checked categories and N checked locations into
 * one task per pair. It runs once on bare lists and once through the shown main window. Each
 * iteration builds fresh lists with timing paused, so only the preparation is timed; in the shown
 * case the message processing that follows is timed too. After each run the task count is checked
 * against categories times locations, and the lists or window are torn down with timing paused.
 */
#include "BenchSupport.h"
#include "PeakMemory.h"

#include "app/TfrmMain.h"
#include "common/MainLists.h"
#include "common/MessagePump.h"
#include "common/RunState.h"
#include "engine/TaskPreparation.h"

#include <benchmark/benchmark.h>

using namespace ferrovane;

// 100 checked categories times N checked free-text locations, prepared into an empty task list.
static void BM_PrepareTasks(benchmark::State& state) {
    const int categories = 100;
    // Arg(100) gives 100 × 100 = 10,000 tasks and Arg(1000) gives 100,000.
    const int locations = int(state.range(0));
    // Only the last iteration's growth survives the loop into the counter.
    long growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto lists = std::make_unique<MainLists>();
        RunState run;
        for (int c = 0; c < categories; ++c)
            lists->categories.append(QStringLiteral("Category %1").arg(c), true);
        for (int l = 0; l < locations; ++l)
            lists->locations.append(QStringLiteral("Town %1, Region").arg(l), true);
        TaskPreparation preparation(*lists, run);
        // Sampled after the lists are filled, so the growth covers only what prepareTasks adds.
        const long before = bench::residentKiB();
        state.ResumeTiming();

        preparation.prepareTasks();

        state.PauseTiming();
        growth = bench::residentKiB() - before;
        if (lists->tasks.count() != categories * locations)
            state.SkipWithError("wrong number of tasks");
        // Freed here, with timing paused, so destroying the tasks is not timed.
        lists.reset();
        state.ResumeTiming();
    }
    state.counters["tasks"] = double(categories) * locations;
    state.counters["rss_growth_KiB"] = double(growth);
    state.counters["peak_rss_KiB"] = double(bench::peakResidentKiB());
    // Gives a rate in tasks per second across all iterations.
    state.SetItemsProcessed(state.iterations() * categories * locations);
}
BENCHMARK(BM_PrepareTasks)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same preparation with the task list shown in the main window, as a user runs it.
static void BM_PrepareTasksShown(benchmark::State& state) {
    const int categories = 100;
    const int locations = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        bench::SilentBoxes boxes;
        auto window = std::make_unique<TfrmMain>(QStringList{}, boxes);
        window->show();
        for (int c = 0; c < categories; ++c)
            window->lists().categories.append(QStringLiteral("Category %1").arg(c), true);
        for (int l = 0; l < locations; ++l)
            window->lists().locations.append(QStringLiteral("Town %1, Region").arg(l), true);
        // Drains the work queued by show() and the appends before timing starts.
        ProcessMessages();
        state.ResumeTiming();

        window->preparation().prepareTasks();
        // Timed on purpose, so the view's handling of the new rows counts as part of preparation.
        ProcessMessages();

        state.PauseTiming();
        if (window->lists().tasks.count() != categories * locations)
            state.SkipWithError("wrong number of tasks");
        window.reset();
        state.ResumeTiming();
    }
    state.counters["tasks"] = double(categories) * locations;
    state.counters["peak_rss_KiB"] = double(bench::peakResidentKiB());
}
BENCHMARK(BM_PrepareTasksShown)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
