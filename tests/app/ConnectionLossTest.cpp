#include "DataFolderFiles.h"
#include "WindowFixture.h"
#include "data/DataFolder.h"
#include "fakes/FakePlacesServices.h"
#include "fakes/FakeProxy.h"
#include "fakes/PlacesReplies.h"
#include "fakes/SampleWorlds.h"
#include "platform/OsVersion.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>
#include <functional>

using namespace ferrovane;
using namespace ferrovane::fakes;
using namespace ferrovane::test;

namespace {

QString keptText(const QString& reason, int pending, const QString& tasks) {
    return QString("Connection failed: %1 tasks kept. Check the connection and the proxy "
                   "settings, then press Start to go on. ")
               .arg(pending) +
           tasks + " got no answer (" + reason + ").";
}

// Trades in towns, checked: Start makes a task of each pair, trade by trade.
void checkTasks(AppSession& w, int trades, int towns) {
    for (int c = 0; c < trades; ++c)
        w.lists().categories.append(QString("Trade %1").arg(c), true);
    for (int l = 0; l < towns; ++l)
        w.lists().locations.append(QString("Town %1").arg(l), true);
}

QStringList searchedPlaces(const FakeHttpServer& geocoder) {
    QStringList list;
    for (const FakeExchange& exchange : geocoder.exchanges())
        list << exchange.request.query().queryItemValue("searchtext", QUrl::FullyDecoded);
    return list;
}

// Shows a test every line written to standard error, then hands it on to Qt Test.
struct WarningCounter {
    static inline QtMessageHandler previous = nullptr;
    static inline std::function<void(const QString&)> onLine;
    explicit WarningCounter(std::function<void(const QString&)> handler) {
        onLine = std::move(handler);
        previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
                if (onLine)
                    onLine(text);
                previous(type, context, text);
            });
    }
    ~WarningCounter() {
        qInstallMessageHandler(previous);
        onLine = nullptr;
    }
};

} // namespace

// When the proxy dies or the network drops, a run used to remove every pending task within
// seconds: 508 tasks gone through a dead proxy in 2.5 minutes.
class ConnectionLossTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { QDir(dataFolder()).removeRecursively(); }
    void cleanup() { QDir(dataFolder()).removeRecursively(); }

    void aDeadConnectionKeepsEveryTask_data() {
        QTest::addColumn<QString>("way"); // how the services are out of reach
        QTest::addColumn<QString>("reason");
        QTest::newRow("proxy port with nobody listening") << "closedProxy"
                                                          << "proxy: connection refused";
        QTest::newRow("proxy closing every connection") << "hangUpProxy"
                                                        << "proxy: connection closed prematurely";
        QTest::newRow("proxy refusing every tunnel")
            << "refusingProxy"
            << "key service: error communicating with HTTP proxy";
        QTest::newRow("services no longer listening") << "servicesDown"
                                                      << "key service: connection refused";
        // Offered once per request, and a refused random line once in the run.
        QTest::newRow("proxy refusing the credentials") << "refusedCredentials"
                                                        << "proxy: authentication refused";
        QTest::newRow("random line whose credentials are refused")
            << "refusedRandomLine"
            << "proxy: authentication refused";
    }
    void aDeadConnectionKeepsEveryTask() {
        QFETCH(QString, way);
        QFETCH(QString, reason);
        PlacesWorld world;
        FakePlacesServices services(world);
        QVERIFY(services.start());
        services.applyEnvironment();
        FakeProxy proxy;
        const bool refused = way.startsWith("refused");
        if (way == "hangUpProxy")
            proxy.hangUpEveryConnection();
        else if (refused)
            proxy.requireCredentials("alice", "right");
        else
            proxy.failEverything(502);
        QVERIFY(proxy.start());
        const QString text = keptText(reason, 50, "5 tasks in a row");
        {
            WindowFixture fx;
            AppSession& w = fx.session;
            w.settings().RandomDelay = "0";
            if (way == "servicesDown") {
                services.keys().close();
                services.geocoder().close();
                services.places().close();
            } else if (way == "refusedRandomLine") {
                w.settings().NoProxy = false;
                w.settings().UseRandomProxy = true;
                w.settings().RandomProxyList = {
                    QString("127.0.0.1:%1:alice:wrong").arg(proxy.port())};
            } else {
                w.settings().NoProxy = false;
                w.settings().UseProxy = true;
                w.settings().ProxyHost = "127.0.0.1";
                w.settings().ProxyPort =
                    way == "closedProxy" ? QString("9") : QString::number(proxy.port());
                w.settings().ProxyAuthentication = refused;
                w.settings().ProxyUserName = "alice";
                w.settings().ProxyPassword = "wrong";
            }
            checkTasks(w, 10, 5);
            fx.showAfterStartUp();
            proxy.clearRecords();

            for (int task = 0; task < 5; ++task)
                QTest::ignoreMessage(QtWarningMsg,
                                     qPrintable(QString("Task kept, no connection: Trade 0 in "
                                                        "Town %1 (%2)")
                                                    .arg(task)
                                                    .arg(reason)));
            QTest::ignoreMessage(QtWarningMsg, qPrintable(text));
            QTest::failOnWarning(QRegularExpression("^Task |^Connection failed"));
            QTest::mouseClick(fx.startButton(), Qt::LeftButton);

            QCOMPARE(w.lists().tasks.count(), 50);
            QCOMPARE(w.lists().tasks.task(0).category, QString("Trade 0"));
            QCOMPARE(w.lists().tasks.task(0).location, QString("Town 0"));
            QVERIFY(!w.state().runInProgress);
            QVERIFY(!w.run().runActive());
            QCOMPARE(w.view().statusText(RunView::ActivityPanel), text);
            QTRY_COMPARE(fx.panelText(RunView::ActivityPanel), text);
            // Saved as a Stop saves.
            const QByteArray saved = readData("temptasks.dat");
            QCOMPARE(saved.count("\r\n"), 50);
            QVERIFY(saved.startsWith("Trade 0^Town 0^^^\r\nTrade 0^Town 1^^^\r\n"));
            QVERIFY(fx.boxes.shown().isEmpty());
            QVERIFY(services.importedForms().isEmpty());
            // Once per request: each task's key and geocoder requests with their second
            // attempts, and the update check; a refused random line once in the run.
            if (way == "refusedRandomLine")
                QCOMPARE(proxy.records().size(), 1);
            else if (refused)
                QVERIFY(proxy.records().size() <= 5 * 4 + 1);
            for (const ProxyRecord& record : proxy.records())
                QVERIFY(!refused || record.password == "wrong");
        }
        if (way == "servicesDown")
            return;

        // Resumed with "c" once the way out works again (no proxy), every kept task runs.
        WindowFixture g({"c"});
        AppSession& w = g.session;
        w.settings().RandomDelay = "0";
        g.window.show();
        QTRY_VERIFY_WITH_TIMEOUT(
            searchedPlaces(services.geocoder()).size() == 50 && !w.state().runInProgress, 30000);
        QCOMPARE(w.lists().tasks.count(), 0);
        const QStringList searched = searchedPlaces(services.geocoder());
        QCOMPARE(searched.size(), 50);
        for (int l = 0; l < 5; ++l)
            QCOMPARE(searched.count(QString("Town %1").arg(l)), 10);
    }

    // A connection that drops for a while and comes back loses no task: the kept tasks run
    // once a later task gets through.
    void aShortDropLosesNoTask() {
        PlacesWorld world;
        FakePlacesServices services(world);
        QVERIFY(services.start());
        services.applyEnvironment();
        FillDemoWorld(world, services);
        bool down = true;
        services.keys().route(FakePlacesServices::KeyServicePath, [&](const FakeRequest&) {
            FakeResponse response = FakeResponse::ok(
                (world.appId + "," + world.appCode + "\r\n").toUtf8(), "text/html");
            response.hangUp = down;
            return response;
        });
        int kept = 0;
        WarningCounter counter([&](const QString& line) {
            if (line.startsWith("Task kept, no connection: ") && ++kept == 2)
                down = false; // back after two tasks
        });
        WindowFixture fx;
        AppSession& w = fx.session;
        w.settings().RandomDelay = "0";
        w.lists().categories.append("Bakery", true);
        w.lists().categories.append("Florist", true);
        w.lists().locations.append("Chicago, IL", true);
        w.lists().locations.append("Springfield, IL", true);
        fx.showAfterStartUp();
        QTest::mouseClick(fx.startButton(), Qt::LeftButton);

        QCOMPARE(kept, 2);
        QCOMPARE(w.lists().tasks.count(), 0);
        QCOMPARE(w.view().statusText(RunView::ActivityPanel),
                 QString("Process completed sucessfully!"));
        QStringList names;
        for (int r = 0; r < w.lists().results.count(); ++r)
            names << w.lists().results.record(r)[BusinessRecord::BusinessName];
        // Bakery in Chicago and in Springfield were kept, then found.
        QVERIFY(names.contains("Lakeside Bakery"));
        QVERIFY(names.contains("Prairie Bread Co."));
        QVERIFY(names.contains("Petal and Stem"));
        // Without a key the geocoder refused the first two tasks (twice each); then Florist in
        // Chicago, the two kept tasks and Florist in Springfield.
        QCOMPARE(searchedPlaces(services.geocoder()),
                 (QStringList{"Chicago, IL", "Chicago, IL", "Springfield, IL", "Springfield, IL",
                              "Chicago, IL", "Chicago, IL", "Springfield, IL", "Springfield, IL"}));
    }

    // One location whose geocoder request was cut was tried again after every good task, a
    // minute each with the program's time-outs. It is tried twice in a run, then kept for the
    // next one; the eight others finish.
    void aLocationWithoutAnswerIsTriedTwiceAndTheOthersFinish() {
        PlacesWorld world;
        FakePlacesServices services(world);
        QVERIFY(services.start());
        services.applyEnvironment();
        services.geocoder().route("/6.2/geocode.json", [](const FakeRequest& request) {
            FakeResponse response = FakeResponse::ok(GeocoderNoMatchReply(), "application/json");
            response.hangUp =
                request.query().queryItemValue("searchtext", QUrl::FullyDecoded) == "Town 3";
            return response;
        });
        WindowFixture fx;
        AppSession& w = fx.session;
        w.settings().RandomDelay = "0";
        checkTasks(w, 1, 9);
        fx.showAfterStartUp();
        int kept = 0;
        WarningCounter counter([&](const QString& line) {
            if (line.startsWith("Task kept, no connection: Trade 0 in Town 3 (geocoder: "))
                ++kept;
        });
        QTest::mouseClick(fx.startButton(), Qt::LeftButton);

        QCOMPARE(kept, 2);
        QCOMPARE(w.lists().tasks.count(), 1);
        QCOMPARE(w.lists().tasks.task(0).location, QString("Town 3"));
        const QStringList searched = searchedPlaces(services.geocoder());
        for (int l = 0; l < 9; ++l) {
            if (l != 3)
                QCOMPARE(searched.count(QString("Town %1").arg(l)), 1);
        }
        const QString text = w.view().statusText(RunView::ActivityPanel);
        QVERIFY2(text.startsWith("Process completed, but 1 task got no answer and is kept: check "
                                 "the connection and the proxy settings, then press Start to "
                                 "try again (geocoder: "),
                 qPrintable(text));
        QCOMPARE(readData("temptasks.dat"), QByteArray("Trade 0^Town 3^^^\r\n"));
    }

    // A task that was answered with a failure is removed as before.
    void answeredFailuresAreRemoved() {
        PlacesWorld world;
        FakePlacesServices services(world);
        QVERIFY(services.start());
        services.applyEnvironment();
        services.geocoder().route("/6.2/geocode.json", FakeResponse::error(500));
        WindowFixture fx;
        AppSession& w = fx.session;
        w.settings().RandomDelay = "0";
        checkTasks(w, 7, 1); // more than five in a row
        fx.showAfterStartUp();
        QTest::failOnWarning(QRegularExpression("^Task kept|^Connection failed"));
        int failedLines = 0;
        WarningCounter counter([&](const QString& line) {
            if (line.startsWith("Task failed: "))
                ++failedLines;
        });
        QTest::mouseClick(fx.startButton(), Qt::LeftButton);

        QCOMPARE(w.lists().tasks.count(), 0);
        QCOMPARE(failedLines, 7);
        QCOMPARE(w.view().statusText(RunView::ActivityPanel),
                 QString("Process completed: 7 of 7 tasks failed (geocoder: server replied: "
                         "Internal Server Error)"));
        QCOMPARE(searchedPlaces(services.geocoder()).size(), 14); // two attempts each
    }

    // Stop while tasks are being kept is an ordinary Stop, and Start goes on with all of them.
    void aStopAmongKeptTasksKeepsThemAll() {
        PlacesWorld world;
        FakePlacesServices services(world);
        QVERIFY(services.start());
        services.applyEnvironment();
        WindowFixture fx;
        AppSession& w = fx.session;
        w.settings().RandomDelay = "0";
        w.settings().NoProxy = false;
        w.settings().UseProxy = true;
        w.settings().ProxyHost = "127.0.0.1";
        w.settings().ProxyPort = "9";
        checkTasks(w, 10, 5);
        fx.showAfterStartUp();
        int kept = 0;
        WarningCounter counter([&](const QString& line) {
            if (line.startsWith("Task kept, no connection: ") && ++kept == 3)
                fx.stopButton()->click(); // as the third task is kept
        });
        QTest::mouseClick(fx.startButton(), Qt::LeftButton);

        QCOMPARE(kept, 3);
        QCOMPARE(w.lists().tasks.count(), 50);
        QVERIFY(!w.view().statusText(RunView::ActivityPanel).startsWith("Connection failed"));
        QCOMPARE(readData("temptasks.dat").count("\r\n"), 50);

        // Start, answered OK, goes on with the kept tasks from the first row.
        w.settings().UseProxy = false;
        w.settings().NoProxy = true;
        fx.boxes.answer({true});
        QTest::mouseClick(fx.startButton(), Qt::LeftButton);
        QCOMPARE(w.lists().tasks.count(), 0);
        QCOMPARE(searchedPlaces(services.geocoder()).first(), QString("Town 0"));
        QCOMPARE(searchedPlaces(services.geocoder()).size(), 50);
    }
};

FERROVANE_TEST(ConnectionLossTest)
#include "ConnectionLossTest.moc"
