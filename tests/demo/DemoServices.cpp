// ferrovane_demo_services: the loopback stand-ins of the outside services as a program of
// their own, for watching a whole run without the real services (scripts/demo) and for the
// run benchmark. It prints the FERROVANE_* variables that point the program at it as shell
// "export" lines, then "# ready", and serves until it is told to end (SIGINT or SIGTERM).
//
//   ferrovane_demo_services [--world demo|bench] [--categories N] [--locations N]
//                           [--places N] [--reply-delay MS] [--prepare-data]
//
// --prepare-data writes the sample category and location lists, their check marks and
// settings that post to the stand-in import script into the data folder of the current
// HOME / XDG_DATA_HOME (the demo script points those at a throwaway folder first).

#include "common/CheckListModel.h"
#include "common/Config.h"
#include "common/Settings.h"
#include "data/DataFolder.h"
#include "data/ListFiles.h"
#include "data/SettingsFile.h"
#include "fakes/FakePlacesServices.h"
#include "fakes/SampleWorlds.h"
#include "platform/DataProtection.h"
#include "platform/OsVersion.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <csignal>
#include <cstdio>

using namespace ferrovane;
using namespace ferrovane::fakes;

namespace {

volatile std::sig_atomic_t endRequested = 0;

void requestEnd(int) {
    endRequested = 1;
}

bool prepareData(const SampleSearch& search, const QString& importScriptUrl) {
    const QString folder = PrepareDataFolder(appDataLocation());
    CheckListModel categories;
    CheckListModel locations;
    for (const QString& category : search.categories)
        categories.append(category, true);
    categories.append("Hardware Store", false);
    for (const QString& location : search.locations)
        locations.append(location, true);
    Settings settings;
    settings.RandomDelay = "2"; // a wait of 0 or 1 s before each request: a run to watch
    settings.ExtractEmailsEnabled = true;
    settings.SubmitResultsEnabled = true;
    settings.ImportScriptURL = importScriptUrl;
    DataProtection protection = DataProtection::forCurrentUser();
    try {
        writeListFile(QDir(folder).filePath(datafile::Categories), categories,
                      TextEncoding::SystemCodePage);
        writeListFile(QDir(folder).filePath(datafile::Locations), locations,
                      TextEncoding::SystemCodePage);
        writeCheckMarks(QDir(folder).filePath(datafile::CheckMarks), categories, locations, -1);
        writeSettingsFile(QDir(folder).filePath(datafile::Settings), settings, protection);
    } catch (...) {
        return false;
    }
    std::fprintf(stderr, "sample lists and settings written to %s\n", qPrintable(folder));
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Loopback stand-ins of the services Ferrovane talks to.");
    parser.addHelpOption();
    parser.addOptions({
        {"world", "demo (a small town) or bench (generated businesses).", "name", "demo"},
        {"categories", "bench: number of categories.", "n", "4"},
        {"locations", "bench: number of locations.", "n", "5"},
        {"places", "bench: businesses per category and location.", "n", "50"},
        {"reply-delay", "Every answer waits this many milliseconds.", "ms", "0"},
        {"prepare-data", "Write sample lists and settings into the data folder."},
    });
    parser.process(app);

    PlacesWorld world;
    FakePlacesServices services(world);
    if (!services.start()) {
        std::fprintf(stderr, "could not start the stand-ins\n");
        return 1;
    }
    services.setReplyDelay(parser.value("reply-delay").toInt());
    const SampleSearch search =
        parser.value("world") == "bench"
            ? FillBenchWorld(world, parser.value("categories").toInt(),
                             parser.value("locations").toInt(), parser.value("places").toInt())
            : FillDemoWorld(world, services);
    if (parser.isSet("prepare-data") && !prepareData(search, services.importScriptUrl())) {
        std::fprintf(stderr, "could not write the sample data files\n");
        return 1;
    }

    // The update folder names the running version, so the start-up update check finds nothing
    // new and never asks the placeholder update server.
    services.web().route("/updates/mainappupdate.inf",
                         FakeResponse::ok("[Update]\r\nName=Ferrovane\r\nVersion=4.21\r\n"));
    for (const auto& [name, value] : services.environment())
        std::printf("export %s='%s'\n", name.constData(), value.constData());
    std::printf("export %s='%s'\n", config::envName(config::Setting::UpdateUrl),
                qPrintable(services.web().url("/updates/")));
    std::printf("export FERROVANE_DEMO_IMPORT_SCRIPT_URL='%s'\n",
                qPrintable(services.importScriptUrl()));
    std::printf("# ready\n");
    std::fflush(stdout);

    // Show what the import script receives, so the posts can be followed too.
    QObject::connect(
        &services.importScript(), &FakeHttpServer::requestReceived, &app,
        [&](int index) {
            const FakeForm form =
                DecodeForm(services.importScript().exchanges().at(index).request.body);
            QStringList pairs;
            for (const auto& [name, value] : form)
                if (name == "BusinessName" || name == "Email" || name == "Phone")
                    pairs << name + "=" + value;
            std::fprintf(stderr, "import script received: %s\n", qPrintable(pairs.join("  ")));
        },
        Qt::QueuedConnection);

    std::signal(SIGINT, requestEnd);
    std::signal(SIGTERM, requestEnd);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (endRequested)
            app.quit();
    });
    poll.start(100);
    return app.exec();
}
