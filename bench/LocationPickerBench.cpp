/*
 * Benchmarks the location picker dialog on the database at LocationDatabasePath(): opening it,
 * choosing a state, choosing a city, and clicking Select All. ShownPicker keeps one
 * LocationPickerData for every open in a benchmark. Each choice goes through choose(), and
 * ProcessMessages then lets the dialog fill the dependent boxes before their counts are read.
 */
#include "BenchSupport.h"

#include "app/dialogs/LocationPickerDialog.h"
#include "common/LocationDatabase.h"
#include "common/MessagePump.h"
#include "engine/LocationPickerData.h"

#include <QComboBox>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <memory>

// The picker shown, on the shipped database: opening it for the United States, choosing the
// state with the most cities, the city with the most zip codes, and Select All.

using namespace ferrovane;

namespace {

// Qt emits textActivated only for a user's choice, not for setCurrentIndex, so the signal is
// emitted by hand after the index is set.
void choose(QComboBox* box, const QString& text) {
    box->setCurrentIndex(box->findText(text));
    Q_EMIT box->textActivated(text);
}

struct ShownPicker {
    bench::SilentBoxes boxes;
    LocationPickerData data{LocationDatabasePath()};
    std::unique_ptr<LocationPickerDialog> dialog;

    void open() {
        dialog = std::make_unique<LocationPickerDialog>(data, boxes);
        dialog->show();
        ProcessMessages();
    }
    QComboBox* box(const char* name) { return dialog->findChild<QComboBox*>(name); }
};

} // namespace

static void BM_PickerOpen(benchmark::State& state) {
    ShownPicker p;
    for (auto _ : state) {
        p.open();
        state.PauseTiming();
        // Only the dialog is destroyed, and only while the clock is paused; the data object
        // carries over to the next open.
        p.dialog.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PickerOpen)->Unit(benchmark::kMillisecond);

static void BM_PickerChoosePennsylvania(benchmark::State& state) {
    ShownPicker p;
    p.open();
    int cities = 0;
    for (auto _ : state) {
        choose(p.box("state"), QStringLiteral("Pennsylvania (PA)"));
        ProcessMessages();
        // The city count leaves one entry of the box out of the total.
        cities = p.box("city")->count() - 1;
    }
    if (cities != 1786)
        state.SkipWithError("Pennsylvania should list 1,786 city rows");
    state.counters["cities"] = cities;
}
BENCHMARK(BM_PickerChoosePennsylvania)->Unit(benchmark::kMillisecond);

static void BM_PickerChoosePhiladelphia(benchmark::State& state) {
    ShownPicker p;
    p.open();
    // The state is chosen once before the loop, so each iteration times only the city choice and
    // the filling of the zip box.
    choose(p.box("state"), QStringLiteral("Pennsylvania (PA)"));
    int zips = 0;
    for (auto _ : state) {
        choose(p.box("city"), QStringLiteral("Philadelphia"));
        ProcessMessages();
        zips = p.box("zip")->count() - 1;
    }
    state.counters["zips"] = zips;
}
BENCHMARK(BM_PickerChoosePhiladelphia)->Unit(benchmark::kMillisecond);

static void BM_PickerSelectAll(benchmark::State& state) {
    ShownPicker p;
    p.open();
    QPushButton* selectAll = nullptr;
    // The button is found by its label; if more than one matches, the last one wins.
    for (auto* b : p.dialog->findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("Select All"))
            selectAll = b;
    }
    for (auto _ : state) {
        selectAll->click();
        ProcessMessages();
    }
}
BENCHMARK(BM_PickerSelectAll)->Unit(benchmark::kMillisecond);
