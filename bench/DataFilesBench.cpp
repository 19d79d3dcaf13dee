/*
 * Benchmarks saving and loading the results file, CSV export of a fully selected list, and KML
 * export, all over rows built from bench::SampleRecord. Save and CSV fill one SessionLists once
 * and then time repeated writes into a temporary directory. Load writes the file once, then times
 * only readResultsFile into fresh lists, with the clock paused for setup, the row check and
 * teardown. The memory counters compare resident size with a reading taken just before each timed
 * loop.
 */
#include "BenchSupport.h"
#include "PeakMemory.h"

#include "common/KeySet.h"
#include "common/RunView.h"
#include "common/SessionLists.h"
#include "common/Settings.h"
#include "data/CsvExport.h"
#include "data/KmlExport.h"
#include "data/ResultsFile.h"
#include "data/Selection.h"
#include "platform/FileDialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace ferrovane;

namespace {

// The row count for save, load and CSV; the load benchmark also checks for exactly this many rows.
constexpr int Rows = 100000;

// Rows as a load from a results file gives them: no place id.
std::vector<BusinessRecord> sampleRecords() {
    std::vector<BusinessRecord> rows;
    // Reserving up front keeps the 100,000 records from being moved on each reallocation while
    // they are built.
    rows.reserve(Rows);
    for (int i = 0; i < Rows; ++i) {
        BusinessRecord r = bench::SampleRecord(i);
        r.placeId.clear();
        r.hasPlaceId = false;
        rows.push_back(std::move(r));
    }
    return rows;
}

// The growth is current VmRSS minus the reading in before, so it can be negative if pages were
// returned. The peak is VmHWM for the whole process, so it also covers benchmarks run earlier in
// the same process.
void reportMemory(benchmark::State& state, long before) {
    state.counters["rows"] = Rows;
    state.counters["rss_growth_KiB"] = double(bench::residentKiB() - before);
    state.counters["peak_rss_KiB"] = double(bench::peakResidentKiB());
}

} // namespace

static void BM_SaveItems(benchmark::State& state) {
    QTemporaryDir dir;
    SessionLists lists;
    lists.results.model().appendMany(sampleRecords());
    const QString path = dir.filePath(QStringLiteral("tempitems.dat"));
    const long before = bench::residentKiB();
    // Every iteration overwrites the same path, so file_KiB reports the size of the last write.
    for (auto _ : state)
        writeResultsFile(path, lists.results.model());
    reportMemory(state, before);
    state.counters["file_KiB"] = double(QFile(path).size()) / 1024;
}
BENCHMARK(BM_SaveItems)->Unit(benchmark::kMillisecond);

static void BM_LoadItems(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tempitems.dat"));
    {
        SessionLists lists;
        lists.results.model().appendMany(sampleRecords());
        writeResultsFile(path, lists.results.model());
    }
    const long before = bench::residentKiB();
    for (auto _ : state) {
        state.PauseTiming();
        // Fresh lists each iteration give every load an empty start, so the count check can expect
        // exactly Rows.
        auto lists = std::make_unique<SessionLists>();
        RunView view;
        state.ResumeTiming();

        readResultsFile(path, lists->results, view);

        state.PauseTiming();
        if (lists->results.count() != Rows)
            state.SkipWithError("wrong number of rows");
        // The reset happens while the clock is paused, so freeing 100,000 rows is not timed.
        lists.reset();
        state.ResumeTiming();
    }
    reportMemory(state, before);
}
BENCHMARK(BM_LoadItems)->Unit(benchmark::kMillisecond);

static void BM_CsvExportAllSelected(benchmark::State& state) {
    QTemporaryDir dir;
    SessionLists lists;
    ResultsModel& results = lists.results.model();
    results.appendMany(sampleRecords());
    // The range runs from cell (0, 0) to (Rows - 1, FieldCount - 1), so every row counts as
    // selected.
    lists.results.selection().select(
        QItemSelection(results.index(0, 0),
                       results.index(Rows - 1, BusinessRecord::FieldCount - 1)),
        QItemSelectionModel::Select);
    Settings settings;
    const QString path = dir.filePath(QStringLiteral("export.csv"));
    const long before = bench::residentKiB();
    for (auto _ : state) {
        // This call sits inside the loop, so turning the selection into row flags is timed
        // together with the export.
        const std::vector<bool> rows = SelectedRows(lists.results.selection(), results.count());
        if (!saveCsvFile(path, results, rows, settings.ExportFields, settings.Delimiter).ok())
            state.SkipWithError("export failed");
    }
    reportMemory(state, before);
    state.counters["file_KiB"] = double(QFile(path).size()) / 1024;
}
BENCHMARK(BM_CsvExportAllSelected)->Unit(benchmark::kMillisecond);

// 8,000 rows into one folder: every row at an address of its own, all at one address (which
// numbers the names " (2)" to " (8000)"), or all with an empty address. The three should take
// about as long: numbering a shared name must not grow with the rows before it.
static void BM_KmlExport(benchmark::State& state) {
    constexpr int KmlRows = 8000;
    // The kind comes from Arg(0), Arg(1) or Arg(2): distinct addresses, one shared address, or
    // empty addresses.
    const int kind = int(state.range(0));
    state.SetLabel(kind == 0   ? "distinct addresses"
                   : kind == 1 ? "one address"
                               : "empty addresses");
    SessionLists lists;
    std::vector<BusinessRecord> rows;
    rows.reserve(KmlRows);
    for (int i = 0; i < KmlRows; ++i) {
        BusinessRecord r = bench::SampleRecord(i);
        r[BusinessRecord::FullAddress] = kind == 0   ? QStringLiteral("%1 Main St").arg(i)
                                         : kind == 1 ? QStringLiteral("1 Main St")
                                                     : QString();
        rows.push_back(std::move(r));
    }
    ResultsModel& results = lists.results.model();
    results.appendMany(std::move(rows));
    // Every one of the 8,000 rows is marked for export.
    const std::vector<bool> chosen(size_t(KmlRows), true);
    QTemporaryDir dir;
    for (auto _ : state) {
        if (!writeKmlFiles(dir.path(), results, chosen).ok())
            state.SkipWithError("a KML file could not be written");
    }
    state.counters["rows"] = KmlRows;
    // Hidden files are counted too, so the count shows every file the export leaves in the folder.
    state.counters["files"] = double(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size());
}
BENCHMARK(BM_KmlExport)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
