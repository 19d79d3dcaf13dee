#include "BenchSupport.h"
#include "app/panels/CategoryListPanel.h"
#include "common/MessagePump.h"

#include <benchmark/benchmark.h>

#include <memory>

// Uploading lines into the category list of the shown main window, through the command a
// click on its upload button runs: the duplicate test must not grow with list times upload.
//   build/bin/bench_ListUpload
// The list holds N entries and the upload brings N new lines, half of them repeated in
// another letter case (so each is compared with the lines added before it).

using namespace ferrovane;

static void BM_UploadCategories(benchmark::State& state) {
    static bench::ThrowawayHome home; // the upload writes the category file
    const int n = int(state.range(0));
    QStringList lines;
    for (int i = 0; i < n; ++i)
        lines.append(i % 2 == 0 ? QStringLiteral("Upload %1").arg(i / 2)
                                : QStringLiteral("UPLOAD %1").arg(i / 2));
    int count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto shown = std::make_unique<bench::ShownWindow>();
        CheckListModel& categories = shown->session.categories();
        categories.clear();
        for (int i = 0; i < n; ++i)
            categories.append(QStringLiteral("Category %1").arg(i), true);
        shown->listDialogs.categoryLines = lines;
        ProcessMessages();
        state.ResumeTiming();

        shown->window.categoryPanel().uploadCategories();
        ProcessMessages();

        state.PauseTiming();
        count = categories.count();
        shown.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = count;
}
BENCHMARK(BM_UploadCategories)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
