#include "app/TfrmMain.h"
#include "common/MessagePump.h"
#include "platform/MessageBoxes.h"

#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <memory>

// Appending 100,000 records one by one into the results list of the shown main window, with
// the window's messages processed after each record, as a run does. Argument 1 publishes
// every row to the view at once (what a plain model does); argument 0 is the list as it is,
// publishing in batches.
//   build/bin/bench_ResultsList

using namespace ferrovane;

namespace {

class NoBoxes final : public MessageBoxes {
public:
    bool show(Kind, const QString&, bool) override { return true; }
};

BusinessRecord record(int i) {
    const QString n = QString::number(i);
    BusinessRecord r;
    r.values = {QStringLiteral("Dentist"),
                QStringLiteral("Dental Clinic"),
                QStringLiteral("Boston, MA"),
                QStringLiteral("Business ") + n + QStringLiteral(" Dental Care"),
                n + QStringLiteral(" Main Street, Boston, MA 02108, USA"),
                n + QStringLiteral(" Main Street"),
                QStringLiteral("Boston"),
                QStringLiteral("Massachusetts"),
                QStringLiteral("02108"),
                QStringLiteral("United States"),
                QStringLiteral("+1 617-555-0100"),
                QStringLiteral("info") + n + QStringLiteral("@example.com"),
                QStringLiteral("http://www.example") + n + QStringLiteral(".com"),
                QStringLiteral("42.35843"),
                QStringLiteral("-71.05977"),
                QStringLiteral("https://share.places.example/p/s-") + n,
                QStringLiteral("https://places.example/places/v1/places/840drt2y-") + n};
    r.placeId = QStringLiteral("840drt2y-") + n;
    r.hasPlaceId = true;
    return r;
}

// The window works in a home of its own, never in the user's data folder.
struct ThrowawayHome {
    QTemporaryDir dir;
    ThrowawayHome() {
        for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            qputenv(variable, dir.path().toLocal8Bit());
    }
};

} // namespace

static void BM_AppendResultsShown(benchmark::State& state) {
    static ThrowawayHome home;
    const bool perRow = state.range(0) == 1;
    const int rows = int(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        NoBoxes boxes;
        auto window = std::make_unique<TfrmMain>(QStringList{}, boxes);
        window->show();
        ProcessMessages();
        ResultsModel& results = window->lists().results;
        state.ResumeTiming();

        for (int i = 0; i < rows; ++i) {
            results.append(record(i));
            if (perRow)
                results.publishPending();
            ProcessMessages();
        }
        results.publishPending();
        ProcessMessages();

        state.PauseTiming();
        if (window->lvwResults->model()->rowCount() != rows)
            state.SkipWithError("the view does not show every row");
        window.reset();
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
