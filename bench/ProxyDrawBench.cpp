#include "engine/ProxyChoice.h"
#include "engine/RandomProxyDraw.h"

#include <QRandomGenerator>
#include <QStringList>

#include <benchmark/benchmark.h>

// Drawing the proxy of a request from a long random list:
//   build/bin/bench_ProxyDraw --benchmark_counters_tabular=true
// Argument 0: 100,000 unusable lines and one usable line at the end; 1: 100,000 usable lines.
// BM_DrawFromAnUnchangedList: the draw of every request of a run, the list as it was at the
// last draw. BM_DrawFromAChangedList: the first draw after the settings dialog changed the
// list, which reads it whole. BM_DrawAfterAnOkThatKeptTheList: two draws after the dialog
// handed back an equal list. BM_DrawLeavingOutRefusedLines: 100,000 usable lines of which all
// but one have been refused in the run.

using namespace ferrovane;

namespace {

constexpr int Lines = 100000;

QStringList proxyList(bool usable) {
    QStringList lines;
    lines.reserve(Lines + 1);
    for (int i = 0; i < Lines; ++i) {
        const QString host =
            QStringLiteral("10.%1.%2.%3").arg(i >> 16).arg((i >> 8) & 255).arg(i & 255);
        lines.append(usable ? host + QStringLiteral(":3128:user:pw") : host);
    }
    if (!usable)
        lines.append(QStringLiteral("10.255.255.255:3128"));
    return lines;
}

quint32 randomBelow(quint32 bound) {
    return QRandomGenerator::global()->bounded(bound);
}

} // namespace

static void BM_DrawFromAnUnchangedList(benchmark::State& state) {
    const QStringList lines = proxyList(state.range(0) == 1);
    RandomProxyDraw draw;
    draw.draw(lines, randomBelow);
    for (auto _ : state)
        benchmark::DoNotOptimize(draw.draw(lines, randomBelow));
}
BENCHMARK(BM_DrawFromAnUnchangedList)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

static void BM_DrawFromAChangedList(benchmark::State& state) {
    // Two lists that differ in their first line, drawn from in turn: every draw reads one whole.
    QStringList lists[2] = {proxyList(state.range(0) == 1), {}};
    lists[1] = lists[0];
    lists[1][0] = QStringLiteral("10.255.255.254:3128");
    RandomProxyDraw draw;
    int turn = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(draw.draw(lists[turn++ % 2], randomBelow));
}
BENCHMARK(BM_DrawFromAChangedList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_DrawAfterAnOkThatKeptTheList(benchmark::State& state) {
    // The dialog hands back an equal list in new storage: compared once, then kept.
    const QStringList lines = proxyList(state.range(0) == 1);
    RandomProxyDraw draw;
    draw.draw(lines, randomBelow);
    for (auto _ : state) {
        state.PauseTiming();
        QStringList handedBack;
        handedBack.reserve(lines.size());
        for (const QString& line : lines)
            handedBack.append(QString(line.constData(), line.size()));
        state.ResumeTiming();
        benchmark::DoNotOptimize(draw.draw(handedBack, randomBelow));
        benchmark::DoNotOptimize(draw.draw(handedBack, randomBelow));
    }
}
BENCHMARK(BM_DrawAfterAnOkThatKeptTheList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_DrawLeavingOutRefusedLines(benchmark::State& state) {
    const QStringList lines = proxyList(true);
    RandomProxyDraw draw;
    for (const QString& line : lines.mid(1))
        draw.refuse(*proxyFromRandomLine(line));
    for (auto _ : state)
        benchmark::DoNotOptimize(draw.draw(lines, randomBelow));
}
BENCHMARK(BM_DrawLeavingOutRefusedLines)->Unit(benchmark::kMicrosecond);
