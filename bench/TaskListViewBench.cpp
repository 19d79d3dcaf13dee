#include "common/MessagePump.h"
#include "common/TaskListModel.h"

#include <QHeaderView>
#include <QTableView>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <memory>

using namespace ferrovane;

namespace {

std::vector<SearchTask> sampleTasks(int n) {
    std::vector<SearchTask> tasks;
    tasks.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        SearchTask t;
        t.category = QStringLiteral("Dentist");
        t.location = QStringLiteral("Boston ") + QString::number(i);
        tasks.push_back(t);
    }
    return tasks;
}

} // namespace

static void BM_RemoveFirstShownTask(benchmark::State& state) {
    const bool table = state.range(0) == 1;
    const int rows = int(state.range(1));
    TaskListModel model;
    model.appendMany(sampleTasks(rows));
    std::unique_ptr<QAbstractItemView> view;
    if (table) {
        auto* t = new QTableView;
        t->verticalHeader()->hide();
        t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        t->verticalHeader()->setDefaultSectionSize(20);
        view.reset(t);
    } else {
        auto* t = new QTreeView;
        t->setUniformRowHeights(true);
        t->setRootIsDecorated(false);
        view.reset(t);
    }
    view->setModel(&model);
    view->resize(800, 400);
    view->show();
    ProcessMessages();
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
