#include "BenchSupport.h"
#include "app/ReportView.h"
#include "app/panels/ResultListPanel.h"
#include "app/panels/TaskListPanel.h"
#include "common/MessagePump.h"
#include "common/ResultsModel.h"
#include "common/TaskListModel.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <memory>

// The task and results lists in shown report views: what one change costs as the lists grow.
//   build/bin/bench_TaskListView
// Argument "table" 1 is the report view the panels use, 0 a tree view with uniform rows (the
// window's view before it). The BM_Window benchmarks go through the commands of the shown
// main window, as a user's click does.

using namespace ferrovane;

namespace {

std::unique_ptr<QAbstractItemView> shownView(bool table, QAbstractItemModel* model,
                                             QItemSelectionModel* selection = nullptr) {
    std::unique_ptr<QAbstractItemView> view;
    if (table) {
        view.reset(makeReportView(QStringLiteral("list"), model, selection, nullptr));
    } else {
        auto* tree = new QTreeView;
        tree->setUniformRowHeights(true);
        tree->setRootIsDecorated(false);
        tree->setModel(model);
        if (selection != nullptr)
            tree->setSelectionModel(selection);
        view.reset(tree);
    }
    view->resize(1000, 400);
    view->show();
    ProcessMessages();
    return view;
}

std::vector<SearchTask> sampleTasks(int n) {
    std::vector<SearchTask> tasks(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        tasks[size_t(i)] = SearchTask{
            QStringLiteral("Dentist"), QStringLiteral("Boston ") + QString::number(i), {}, {}, {}};
    return tasks;
}

std::vector<BusinessRecord> sampleRecords(int n) {
    std::vector<BusinessRecord> records;
    records.reserve(size_t(n));
    // Shuffled names, so a sort moves rows.
    for (int i = 0; i < n; ++i)
        records.push_back(bench::SampleRecord(int((qint64(i) * 7919) % n)));
    return records;
}

} // namespace

// The run removes the finished task from the top of the list.
static void BM_RemoveFirstShownTask(benchmark::State& state) {
    const int rows = int(state.range(1));
    TaskListModel model;
    model.appendMany(sampleTasks(rows));
    const auto view = shownView(state.range(0) == 1, &model);
    for (auto _ : state) {
        model.removeAt(0);
        ProcessMessages();
        state.PauseTiming();
        model.append(SearchTask{});
        model.publishPending();
        ProcessMessages();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RemoveFirstShownTask)
    ->ArgNames({"table", "rows"})
    ->Args({0, 10000})
    ->Args({0, 1000000})
    ->Args({1, 10000})
    ->Args({1, 1000000})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(50);

static void BM_SortShownResultsByText(benchmark::State& state) {
    const int rows = int(state.range(0));
    ResultsModel model;
    model.appendMany(sampleRecords(rows));
    const auto view = shownView(true, &model);
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        model.sort(3, order); // Business Name
        ProcessMessages();
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
}
BENCHMARK(BM_SortShownResultsByText)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_DeleteAllSelectedShownResults(benchmark::State& state) {
    const int rows = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        ResultsModel model;
        QItemSelectionModel selection(&model);
        model.appendMany(sampleRecords(rows));
        const auto view = shownView(true, &model, &selection);
        view->selectAll();
        ProcessMessages();
        state.ResumeTiming();

        QList<int> doomed;
        for (const QModelIndex& index : selection.selectedRows())
            doomed.append(index.row());
        model.removeRows(doomed);
        ProcessMessages();

        state.PauseTiming();
        if (model.rowCount() != 0)
            state.SkipWithError("rows left");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteAllSelectedShownResults)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A run lists results one by one, processing messages after each; sorted or not.
static void BM_AppendShownResultsOneByOne(benchmark::State& state) {
    const bool sorted = state.range(0) == 1;
    const int rows = int(state.range(1));
    const std::vector<BusinessRecord> records = sampleRecords(rows);
    for (auto _ : state) {
        state.PauseTiming();
        ResultsModel model;
        const auto view = shownView(true, &model);
        if (sorted)
            model.sort(3, Qt::DescendingOrder);
        state.ResumeTiming();

        for (const BusinessRecord& r : records) {
            model.append(r);
            ProcessMessages();
        }
        model.publishPending();
        ProcessMessages();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_AppendShownResultsOneByOne)
    ->ArgNames({"sorted", "rows"})
    ->Args({0, 100000})
    ->Args({1, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

namespace {

// The shown main window with rows listed and published.
std::unique_ptr<bench::ShownWindow> windowWithResults(int rows) {
    static bench::ThrowawayHome home;
    auto shown = std::make_unique<bench::ShownWindow>();
    shown->session.results().model().appendMany(sampleRecords(rows));
    ProcessMessages();
    return shown;
}

std::unique_ptr<bench::ShownWindow> windowWithTasks(int rows) {
    static bench::ThrowawayHome home;
    auto shown = std::make_unique<bench::ShownWindow>();
    shown->session.tasks().addLoaded(sampleTasks(rows));
    ProcessMessages();
    return shown;
}

} // namespace

// A click on the Business Name header; each click flips the order.
static void BM_WindowSortResultsByHeaderClick(benchmark::State& state) {
    const auto shown = windowWithResults(int(state.range(0)));
    ResultListPanel& panel = shown->window.resultPanel();
    for (auto _ : state) {
        panel.sortByColumn(BusinessRecord::BusinessName);
        ProcessMessages();
    }
}
BENCHMARK(BM_WindowSortResultsByHeaderClick)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Select All, then Delete Selected (answered OK), autosave included.
static void BM_WindowDeleteAllSelectedResults(benchmark::State& state) {
    const int rows = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const auto shown = windowWithResults(rows);
        ResultListPanel& panel = shown->window.resultPanel();
        panel.selectAll();
        ProcessMessages();
        state.ResumeTiming();

        panel.deleteSelected();
        ProcessMessages();

        state.PauseTiming();
        if (shown->session.results().count() != 0)
            state.SkipWithError("rows left");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WindowDeleteAllSelectedResults)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Every other task selected (50,000 ranges), then Delete Selected, autosave of the rest
// included.
static void BM_WindowDeleteScatteredTasks(benchmark::State& state) {
    const int rows = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const auto shown = windowWithTasks(rows);
        TaskQueue& tasks = shown->session.tasks();
        QItemSelection chosen;
        for (int row = 0; row < rows; row += 2)
            chosen.select(tasks.model().index(row, 0), tasks.model().index(row, 0));
        tasks.selection().select(chosen, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ProcessMessages();
        state.ResumeTiming();

        shown->window.taskPanel().deleteSelected();
        ProcessMessages();

        state.PauseTiming();
        if (tasks.count() != rows / 2)
            state.SkipWithError("wrong rows left");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WindowDeleteScatteredTasks)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the run does when a task ends: remove the first row with its key. Should not grow with
// the list, or a long run turns quadratic.
static void BM_WindowRemoveFirstTask(benchmark::State& state) {
    const auto shown = windowWithTasks(int(state.range(0)));
    TaskQueue& tasks = shown->session.tasks();
    for (auto _ : state) {
        tasks.removeAt(0);
        ProcessMessages();
        state.PauseTiming();
        tasks.addNew(
            SearchTask{QStringLiteral("Florist"), QString::number(state.iterations()), {}, {}, {}});
        tasks.model().publishPending();
        ProcessMessages();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WindowRemoveFirstTask)
    ->Arg(10000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(50);

// A run lists results one by one into the window's list, unsorted or after a header click.
static void BM_WindowAppendResultsOneByOne(benchmark::State& state) {
    const bool sorted = state.range(0) == 1;
    const int rows = int(state.range(1));
    const std::vector<BusinessRecord> records = sampleRecords(rows);
    for (auto _ : state) {
        state.PauseTiming();
        const auto shown = windowWithResults(0);
        ResultList& results = shown->session.results();
        if (sorted)
            shown->window.resultPanel().sortByColumn(BusinessRecord::BusinessName);
        state.ResumeTiming();

        for (const BusinessRecord& r : records) {
            results.append(r);
            ProcessMessages();
        }
        results.model().publishPending();
        ProcessMessages();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_WindowAppendResultsOneByOne)
    ->ArgNames({"sorted", "rows"})
    ->Args({0, 100000})
    ->Args({1, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
