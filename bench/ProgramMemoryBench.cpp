#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

// The program itself over a long run: Ferrovane resumes a list of tasks (four categories in
// five places without businesses: a key, a geocode and a result page each) against the
// stand-ins, offscreen, in a throwaway home. Its peak resident size once the run is over,
// for 1,000 and for 10,000 tasks, tells whether a run frees what each request leaves behind.
//   build/bin/bench_ProgramMemory --benchmark_counters_tabular=true

namespace {

const QString ProgramFolder() {
    return QCoreApplication::applicationDirPath();
}

// A number from /proc/<pid>/status, in KiB; 0 when unknown.
long statusKiB(qint64 pid, const std::string& key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    }
    return 0;
}

// Processor time used so far, in clock ticks.
long long cpuTicks(qint64 pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long utime = 0;
    long long stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoll(field);
        if (i == 15)
            stime = std::stoll(field);
    }
    return utime + stime;
}

struct Home {
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    Home() {
        const QString root = dir.path();
        environment.insert("HOME", root);
        environment.insert("XDG_DATA_HOME", root + "/data");
        environment.insert("XDG_CONFIG_HOME", root + "/config");
        environment.insert("XDG_CACHE_HOME", root + "/cache");
        environment.insert("XDG_RUNTIME_DIR", root + "/runtime");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        for (const char* sub : {"data", "config", "cache", "runtime"})
            QDir(root).mkpath(sub);
        QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner);
    }
    QString dataFolder() const {
        return environment.value("XDG_DATA_HOME") + "/Halvane Software/Ferrovane";
    }
};

// Starts the stand-ins with sample lists and settings in the home; their "export" lines point
// the program at them.
bool startStandIns(QProcess& services, Home& home) {
    services.setProcessEnvironment(home.environment);
    services.setProgram(ProgramFolder() + "/ferrovane_demo_services");
    services.setArguments({"--world", "bench", "--categories", "4", "--locations", "5", "--places",
                           "0", "--prepare-data"});
    services.start();
    QByteArray out;
    while (!out.contains("# ready\n") && services.waitForReadyRead(10000))
        out += services.readAllStandardOutput();
    if (!out.contains("# ready\n"))
        return false;
    for (const QByteArray& line : out.split('\n')) {
        if (!line.startsWith("export "))
            continue;
        const qsizetype equals = line.indexOf('=');
        home.environment.insert(QString::fromUtf8(line.mid(7, equals - 7)),
                                QString::fromUtf8(line.mid(equals + 2).chopped(1)));
    }
    return true;
}

// No random wait, and the pending tasks that a resume runs.
bool prepareRun(const Home& home, int tasks) {
    QFile settings(home.dataFolder() + "/settings.dat");
    if (!settings.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = settings.readAll();
    settings.close();
    text.replace("<%%eRandom%%>2<%%/eRandom%%>", "<%%eRandom%%>0<%%/eRandom%%>");
    if (!settings.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    settings.write(text);
    settings.close();

    const auto lines = [&home](const char* name) {
        QFile file(home.dataFolder() + "/" + name);
        QList<QByteArray> list;
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.trimmed().isEmpty())
                    list << line.trimmed();
        return list;
    };
    const QList<QByteArray> categories = lines("categories.dat").mid(0, 4);
    const QList<QByteArray> locations = lines("locations.dat");
    if (categories.isEmpty() || locations.isEmpty())
        return false;
    QFile pending(home.dataFolder() + "/temptasks.dat");
    if (!pending.open(QIODevice::WriteOnly))
        return false;
    for (int i = 0; i < tasks; ++i)
        pending.write(categories.at(i % categories.size()) + "^" +
                      locations.at((i / categories.size()) % locations.size()) + "^^^\r\n");
    return true;
}

} // namespace

static void BM_ProgramRunMemory(benchmark::State& state) {
    const int tasks = int(state.range(0));
    long peak = 0;
    double seconds = 0;
    for (auto _ : state) {
        Home home;
        QProcess services;
        if (!startStandIns(services, home) || !prepareRun(home, tasks)) {
            state.SkipWithError("the stand-ins or the sample data did not start");
            return;
        }
        QProcess program;
        program.setProcessEnvironment(home.environment);
        program.setProgram(ProgramFolder() + "/ferrovane");
        program.setArguments({"c"});
        QElapsedTimer clock;
        clock.start();
        program.start();
        if (!program.waitForStarted()) {
            state.SkipWithError("the program did not start");
            return;
        }
        // The run is over when the program has used no processor time for three seconds.
        long long last = -1;
        int idle = 0;
        while (idle < 3 && program.state() == QProcess::Running) {
            QThread::sleep(1);
            const long long now = cpuTicks(program.processId());
            idle = now == last ? idle + 1 : 0;
            last = now;
        }
        seconds = double(clock.elapsed() - 3000) / 1000;
        peak = statusKiB(program.processId(), "VmHWM:");
        program.kill();
        program.waitForFinished();
        services.terminate();
        services.waitForFinished();
    }
    state.counters["peak_rss_KiB"] = double(peak);
    state.counters["run_s"] = seconds;
}
BENCHMARK(BM_ProgramRunMemory)
    ->ArgName("tasks")
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
