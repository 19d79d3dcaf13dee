/*
 * Times readSettingsFile on files made by repeating one fragment: bare opening marks, opening
 * marks closed once at the end, unclosed tags, empty tags and closed tags. Each is measured at 293
 * and 586 KiB, so comparing the two sizes shows whether the read stays linear. readFile writes the
 * bytes to a temporary file once and times only the reads, each into a fresh Settings.
 */
#include "common/Settings.h"
#include "data/SettingsFile.h"
#include "platform/DataProtection.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace ferrovane;

namespace {

// A settings file of one piece repeated to the benchmark's size in KiB: the reader must stay
// linear in it (twice the size, twice the time), or the window waits before it shows.
QByteArray repeated(const benchmark::State& state, const QByteArray& piece) {
    // The argument is in KiB; 293 gives 300,032 bytes.
    const qsizetype size = qsizetype(state.range(0)) * 1024;
    QByteArray bytes;
    // Spare room for one extra piece: the loop stops at the first size at or past the target. With
    // "<%%" that is 100,011 pieces, 300,033 bytes.
    bytes.reserve(size + piece.size());
    while (bytes.size() < size)
        bytes += piece;
    return bytes;
}

void readFile(benchmark::State& state, const QByteArray& bytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.dat"));
    QFile file(path);
    // A short write skips the benchmark rather than timing a truncated file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        state.SkipWithError("cannot write the settings file");
        return;
    }
    file.close();
    const DataProtection protection(dir.filePath(QStringLiteral("protection.key")), "bench");
    for (auto _ : state) {
        // A fresh Settings each pass keeps values from an earlier read from carrying over.
        Settings settings;
        benchmark::DoNotOptimize(readSettingsFile(path, settings, protection));
    }
    // Reports the real size, which can exceed the argument by less than one piece.
    state.counters["file_KiB"] = double(bytes.size()) / 1024;
}

} // namespace

static void BM_ReadSettingsOfOpeningMarks(benchmark::State& state) {
    readFile(state, repeated(state, "<%%"));
}
BENCHMARK(BM_ReadSettingsOfOpeningMarks)->Arg(293)->Arg(586)->Unit(benchmark::kMillisecond);

static void BM_ReadSettingsOfOpeningMarksClosedOnce(benchmark::State& state) {
    // A single closing mark after all the openings.
    readFile(state, repeated(state, "<%%") + "%%>");
}
BENCHMARK(BM_ReadSettingsOfOpeningMarksClosedOnce)
    ->Arg(293)
    ->Arg(586)
    ->Unit(benchmark::kMillisecond);

static void BM_ReadSettingsOfUnclosedTags(benchmark::State& state) {
    readFile(state, repeated(state, "<%%eHost%%>"));
}
BENCHMARK(BM_ReadSettingsOfUnclosedTags)->Arg(293)->Arg(586)->Unit(benchmark::kMillisecond);

static void BM_ReadSettingsOfEmptyTags(benchmark::State& state) {
    readFile(state, repeated(state, "<%%%%>"));
}
BENCHMARK(BM_ReadSettingsOfEmptyTags)->Arg(293)->Arg(586)->Unit(benchmark::kMillisecond);

static void BM_ReadSettingsOfClosedTags(benchmark::State& state) {
    readFile(state, repeated(state, "<%%eHost%%>h<%%/eHost%%>\r\n"));
}
BENCHMARK(BM_ReadSettingsOfClosedTags)->Arg(293)->Arg(586)->Unit(benchmark::kMillisecond);
