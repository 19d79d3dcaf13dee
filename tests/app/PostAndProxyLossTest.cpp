#include "DataFolderFiles.h"
#include "WindowFixture.h"
#include "fakes/FakePlacesServices.h"
#include "fakes/FakeProxy.h"
#include "fakes/SampleWorlds.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestMain.h"

#include <QDir>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace ferrovane;
using namespace ferrovane::fakes;
using namespace ferrovane::test;

namespace {

// The demo's world with posting on: every checked category in every checked place.
struct DemoRun {
    PlacesWorld world;
    FakePlacesServices services{world};
    SampleSearch search;

    bool start() {
        if (!services.start())
            return false;
        services.applyEnvironment();
        search = FillDemoWorld(world, services);
        return true;
    }

    void prepare(AppSession& w, const QString& scriptUrl) {
        w.settings().RandomDelay = "0";
        w.settings().ExtractEmailsEnabled = true;
        w.settings().SubmitResultsEnabled = true;
        w.settings().ImportScriptURL = scriptUrl;
        for (const QString& category : std::as_const(search.categories))
            w.lists().categories.append(category, true);
        for (const QString& location : std::as_const(search.locations))
            w.lists().locations.append(location, true);
    }

    QSet<QString> postedDetailsLinks() const {
        QSet<QString> posted;
        const QList<FakeForm> forms = services.importedForms();
        for (const FakeForm& form : forms)
            posted.insert(form.at(16).second);
        return posted;
    }
};

QSet<QString> listedDetailsLinks(AppSession& w) {
    QSet<QString> listed;
    for (int r = 0; r < w.lists().results.count(); ++r)
        listed.insert(w.lists().results.record(r)[BusinessRecord::DetailsLink]);
    return listed;
}

QStringList listedNames(AppSession& w) {
    QStringList names;
    for (int r = 0; r < w.lists().results.count(); ++r)
        names << w.lists().results.record(r)[BusinessRecord::BusinessName];
    return names;
}

QString closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return QString::number(server.serverPort());
}

} // namespace

// A post that reached no one counted as posted: with the import script out of reach every
// record was listed, none reached the script, and the run ended "Process completed
// sucessfully!" (47 of 47 records lost to the script).
class PostAndProxyLossTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { QDir(dataFolder()).removeRecursively(); }
    void cleanup() { QDir(dataFolder()).removeRecursively(); }

    void aScriptOutOfReachListsNothingAndKeepsTheTasks_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("nothing listening") << "closed";
        QTest::newRow("TLS to a plain port") << "tls";
    }
    void aScriptOutOfReachListsNothingAndKeepsTheTasks() {
        QFETCH(QString, way);
        DemoRun demo;
        QVERIFY(demo.start());
        const QString deadScript =
            way == "closed"
                ? "http://127.0.0.1:" + closedPort() + FakePlacesServices::ImportScriptPath
                : QString(demo.services.importScriptUrl()).replace("http:", "https:");
        WindowFixture fx;
        AppSession& w = fx.session;
        demo.prepare(w, deadScript);
        fx.showAfterStartUp();
        QTest::mouseClick(fx.startButton(), Qt::LeftButton);

        // Every task with a record to post is kept; the one whose places have nothing to
        // list is done.
        QCOMPARE(w.lists().results.count(), 0);
        QCOMPARE(w.lists().tasks.count(), 3);
        const QString text = w.view().statusText(RunView::ActivityPanel);
        QVERIFY2(text.startsWith("Connection failed: 3 tasks kept. Check the connection and the "
                                 "proxy settings, then press Start to go on."),
                 qPrintable(text));
        QVERIFY2(text.contains("got no answer (import script: "), qPrintable(text));
        QCOMPARE(readData("temptasks.dat").count("\r\n"), 3);
        QVERIFY(demo.services.importedForms().isEmpty());

        // With the script back, Start goes on with the kept tasks and posts every record.
        w.settings().ImportScriptURL = demo.services.importScriptUrl();
        fx.boxes.answer({true});
        QTest::mouseClick(fx.startButton(), Qt::LeftButton);
        QCOMPARE(w.lists().tasks.count(), 0);
        QCOMPARE(w.view().statusText(RunView::ActivityPanel),
                 QString("Process completed sucessfully!"));
        QCOMPARE(w.lists().results.count(), 7);
        QSet<QString> listed = listedDetailsLinks(w);
        const QSet<QString> posted = demo.postedDetailsLinks();
        // The nameless business is posted and not listed.
        QCOMPARE(posted.size(), listed.size() + 1);
        QVERIFY(listed.subtract(posted).isEmpty());
        QCOMPARE(demo.services.importedForms().size(), posted.size());
    }

    // A script that answers is posted to, whatever it says; a run in which it answered with
    // an error status tells so at its end, so a wrong script address is not silent.
    void aScriptAnsweringAnErrorIsToldAtTheEnd() {
        DemoRun demo;
        QVERIFY(demo.start());
        demo.services.importScript().route(FakePlacesServices::ImportScriptPath,
                                           FakeResponse::error(404, "no such page"));
        WindowFixture fx;
        AppSession& w = fx.session;
        demo.prepare(w, demo.services.importScriptUrl());
        fx.showAfterStartUp();
        QTest::mouseClick(fx.startButton(), Qt::LeftButton);

        QCOMPARE(w.lists().tasks.count(), 0);
        const int sent = int(demo.services.importScript().exchanges().size());
        QCOMPARE(sent, w.lists().results.count() + 1); // and the nameless one
        const QString text = QString("Process completed: %1 posts to the import script failed "
                                     "(HTTP 404 Not Found)")
                                 .arg(sent);
        QCOMPARE(w.view().statusText(RunView::ActivityPanel), text);
        QTRY_COMPARE(fx.panelText(RunView::ActivityPanel), text);
    }

    // With the single proxy killed during a website request, the place being harvested was
    // listed without its e-mail addresses and its post never arrived (6 posts for 7 listed
    // rows), and later tasks skipped it as met. The place now waits, unlisted and not met, in
    // its kept task.
    void aProxyDyingDuringAWebsiteRequestKeepsThePlace() {
        DemoRun demo;
        QVERIFY(demo.start());
        auto proxy = std::make_unique<FakeProxy>();
        QVERIFY(proxy->start());
        WindowFixture fx;
        AppSession& w = fx.session;
        demo.prepare(w, demo.services.importScriptUrl());
        w.settings().NoProxy = false;
        w.settings().UseProxy = true;
        w.settings().ProxyHost = "127.0.0.1";
        w.settings().ProxyPort = QString::number(proxy->port());
        QObject context;
        connect(
            &demo.services.web(), &FakeHttpServer::requestReceived, &context,
            [&](int index) {
                if (proxy && demo.services.web().exchanges().at(index).request.path().contains(
                                 "cafe-umlaut"))
                    proxy.reset(); // every connection through it drops at once
            },
            Qt::QueuedConnection);
        fx.showAfterStartUp();
        QTest::mouseClick(fx.startButton(), Qt::LeftButton);

        QVERIFY(!proxy);
        QCOMPARE(listedNames(w), QStringList{"Lakeside Bakery"});
        QCOMPARE(demo.postedDetailsLinks(), listedDetailsLinks(w));
        QCOMPARE(w.lists().tasks.count(), 4);
        const QString text = w.view().statusText(RunView::ActivityPanel);
        QVERIFY2(text.startsWith("Connection failed: 4 tasks kept."), qPrintable(text));
        QVERIFY2(text.contains("(proxy: "), qPrintable(text));

        // Without the proxy, Start goes on: the café is harvested, listed and posted.
        w.settings().UseProxy = false;
        w.settings().NoProxy = true;
        fx.boxes.answer({true});
        QTest::mouseClick(fx.startButton(), Qt::LeftButton);
        QCOMPARE(w.lists().tasks.count(), 0);
        const QStringList names = listedNames(w);
        QCOMPARE(names.count("Lakeside Bakery"), 1);
        const qsizetype cafe = names.indexOf(QString::fromUtf8("Caf\xc3\xa9 \xc3\x9cmlaut & Sons"));
        QVERIFY(cafe >= 0);
        QCOMPARE(w.lists().results.record(int(cafe))[BusinessRecord::Email],
                 QString("info@cafe-umlaut.example"));
        QSet<QString> listed = listedDetailsLinks(w);
        const QSet<QString> posted = demo.postedDetailsLinks();
        QCOMPARE(posted.size(), listed.size() + 1); // and the nameless one
        QVERIFY(listed.subtract(posted).isEmpty());
    }
};

FERROVANE_TEST(PostAndProxyLossTest)
#include "PostAndProxyLossTest.moc"
