#include "BenchSupport.h"
#include "app/panels/ResultListPanel.h"
#include "common/MessagePump.h"

#include <QTableView>

#include <benchmark/benchmark.h>

#include <memory>

// Appending 100,000 records one by one into the results list of the shown main window, with
// the window's messages processed after each record, as a run does. Argument 1 publishes
// every row to the view at once (what a plain model does); argument 0 is the list as it is,
// publishing in batches.
//   build/bin/bench_ResultsList

using namespace ferrovane;

static void BM_AppendResultsShown(benchmark::State& state) {
    static bench::ThrowawayHome home;
    const bool perRow = state.range(0) == 1;
    const int rows = int(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        auto shown = std::make_unique<bench::ShownWindow>();
        AppSession& session = shown->session;
        ResultsModel& results = session.results().model();
        state.ResumeTiming();

        for (int i = 0; i < rows; ++i) {
            results.append(bench::SampleRecord(i));
            if (perRow)
                results.publishPending();
            ProcessMessages();
        }
        results.publishPending();
        ProcessMessages();

        state.PauseTiming();
        if (shown->window.resultPanel().list()->model()->rowCount() != rows)
            state.SkipWithError("the view does not show every row");
        shown.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_AppendResultsShown)
    ->ArgNames({"per_row", "rows"})
    ->Args({0, 100000})
    ->Args({1, 10000}) // 100,000 rows would take minutes
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
