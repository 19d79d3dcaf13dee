#include "engine/Downloader.h"

#include "RunFixture.h"
#include "common/AppError.h"
#include "common/Config.h"
#include "common/MessagePump.h"
#include "common/Settings.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/FakeProxy.h"
#include "fakes/TestPki.h"
#include "support/NameTable.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <numeric>

using namespace ferrovane;
using namespace ferrovane::fakes;
using namespace ferrovane::test;

namespace {

const QString NoProxy = "Getting web resource...No Proxy";
const QString Retry = "Connection error, we will try again with other proxy.";
const QString Stopped = "Proccess stopped.";

// The window's parts that the download routine works with, and a record of what it did.
struct Rig : RunFixture {
    Settings settings;
    QList<qint32> delays; // every wait asked for, in milliseconds
    std::function<quint32(quint32)> random;
    QStringList activity; // every text of status panel 0, in order
    std::unique_ptr<Downloader> downloader;

    Rig() {
        settings.RandomDelay = ""; // no wait unless a test asks for one
        QObject::connect(&view, &RunView::statusTextChanged, &view,
                         [this](int panel, const QString& text) {
                             if (panel == RunView::ActivityPanel)
                                 activity << text;
                         });
        DownloadTiming timing;
        timing.delay = [this](qint32 ms) {
            delays << ms;
            ProcessMessages();
        };
        timing.randomBelow = [this](quint32 bound) {
            return random ? random(bound) : QRandomGenerator::global()->bounded(bound);
        };
        downloader = std::make_unique<Downloader>(settings, state, view, timing);
        hooks.cutRequests = [this] { downloader->cutRequests(); };
    }

    void useSingleProxy(quint16 port) {
        settings.NoProxy = false;
        settings.UseProxy = true;
        settings.ProxyHost = "127.0.0.1";
        settings.ProxyPort = QString::number(port);
    }

    void useRandomProxies(const QStringList& lines) {
        settings.NoProxy = false;
        settings.UseRandomProxy = true;
        settings.RandomProxyList = lines;
    }

    // Only a guard against a download that tries again without end: a test must not need it.
    void stopAfter(int milliseconds) {
        QTimer::singleShot(milliseconds, &guard, [this] { run.stop(); });
    }
    QObject guard;
};

QString proxyLine(const FakeProxy& proxy, const QString& rest = {}) {
    return QString("127.0.0.1:%1").arg(proxy.port()) + rest;
}

QString viaProxyText(const FakeProxy& proxy) {
    return QString("Getting web resource...Using Proxy: 127.0.0.1:%1").arg(proxy.port());
}

FakeResponse streamed(int size, int chunk, int pauseMs) {
    FakeResponse response = FakeResponse::ok(QByteArray(size, 'x'), "text/plain");
    response.chunkSize = chunk;
    response.chunkPauseMs = pauseMs;
    return response;
}

} // namespace

class DownloaderTest final : public QObject {
    Q_OBJECT

    std::unique_ptr<TestAuthority> m_ca;
    FakeHttpServer m_http;
    FakeHttpServer m_https;

private Q_SLOTS:
    void initTestCase() {
        m_ca = std::make_unique<TestAuthority>("Ferrovane Test CA");
        QVERIFY(m_ca->trustFrom(testHome(), "test-ca.pem"));

        for (FakeHttpServer* server : {&m_http, &m_https}) {
            server->route("/page", FakeResponse::ok(QByteArray(1000, 'p')));
            server->route("/broken", FakeResponse::error(500));
            // Answers only once "http:" in its query has become "https:".
            server->route("/rewritten", [](const FakeRequest& r) {
                return r.query().queryItemValue("next") == "https://x.example/"
                           ? FakeResponse::ok("rewritten")
                           : FakeResponse::error(500);
            });
            server->route("/hop", [](const FakeRequest& r) {
                const int n = r.query().queryItemValue("n").toInt();
                return n <= 0 ? FakeResponse::ok("landed")
                              : FakeResponse::redirect("/hop?n=" + QByteArray::number(n - 1));
            });
        }
        m_https.useTls(m_ca->issue({"IP:127.0.0.1", "DNS:localhost"}));
        QVERIFY(m_http.start());
        QVERIFY(m_https.start());
    }

    void init() {
        m_http.clearRecords();
        m_https.clearRecords();
    }

    void aPageComesThroughTheMainClient() {
        Rig r;
        QString source = "old";
        QVERIFY(r.downloader->download(m_http.url("/page"), source, true));
        QCOMPARE(source, QString(1000, 'p'));
        QCOMPARE(r.activity, (QStringList{NoProxy, ""}));
        QVERIFY(r.delays.isEmpty());
        // More than 100 bytes: the bar is full and stays so.
        QCOMPARE(r.view.gaugeMax(), 100);
        QCOMPARE(r.view.gaugePosition(), 100);
        QCOMPARE(m_http.exchanges().size(), 1);
        const FakeRequest& seen = m_http.exchanges().first().request;
        QCOMPARE(seen.header("Pragma"), QByteArray("no-cache"));
        QCOMPARE(seen.header("Cache-Control"), QByteArray("no-cache"));
        QCOMPARE(seen.header("Accept"), QByteArray("text/html, */*"));
        QCOMPARE(seen.header("User-Agent"), Downloader::MainUserAgent);
        QCOMPARE(r.downloader->mainClient().readTimeout(), 30000);
        QCOMPARE(r.downloader->mainClient().redirectMaximum(), 15);
    }

    void theGaugeCountsBytesUpToItsMaximum() {
        m_http.route("/trickle", streamed(400, 40, 10));
        Rig r;
        r.view.setGaugePosition(30); // left over, so the reset to 0 shows
        QList<int> positions;
        QObject::connect(&r.view, &RunView::gaugeChanged, &r.view,
                         [&](int position, int) { positions << position; });
        QString source;
        QVERIFY(r.downloader->download(m_http.url("/trickle"), source, false));
        QCOMPARE(positions.first(), 0);
        QVERIFY(std::is_sorted(positions.begin(), positions.end()));
        QVERIFY(std::any_of(positions.begin(), positions.end(),
                            [](int p) { return p > 0 && p < 100; }));
        QCOMPARE(positions.last(), 100);
    }

    void theSecondAttemptGoesOverHttps_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("plainFirst");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("secondQuery");
        QTest::addColumn<int>("gauge"); // only the main client moves the bar
        // The page exists only over TLS: the plain request fails, the https one works.
        QTest::newRow("http: address of an https-only site") << "/page" << true << true << "" << 0;
        QTest::newRow("http: inside the query of an https: address")
            << "/rewritten?next=http://x.example/" << false << true << "next=https://x.example/"
            << 100;
        QTest::newRow("HTTP: in capitals stays") << "/rewritten?next=HTTP://x.example/" << false
                                                 << false << "next=HTTP://x.example/" << 100;
    }
    void theSecondAttemptGoesOverHttps() {
        QFETCH(QString, path);
        QFETCH(bool, plainFirst);
        QFETCH(bool, ok);
        QFETCH(QString, secondQuery);
        Rig r;
        const QString url = plainFirst
                                ? QString("http://127.0.0.1:%1%2").arg(m_https.port()).arg(path)
                                : m_https.url(path);
        QString source = "old";
        QCOMPARE(r.downloader->download(url, source, false), ok);
        QCOMPARE(source, ok ? QString(plainFirst ? QString(1000, 'p') : "rewritten") : "old");
        QCOMPARE(r.activity, (QStringList{NoProxy, ""}));
        QCOMPARE(r.delays, QList<qint32>{500});
        // The main client's error answer fills the bar; the fallback client's page does not.
        QTEST(r.view.gaugePosition(), "gauge");

        const QList<FakeExchange>& seen = m_https.exchanges();
        QCOMPARE(seen.size(), plainFirst ? 1 : 2);
        const FakeRequest& second = seen.last().request;
        if (!secondQuery.isEmpty())
            QCOMPARE(QUrl::fromPercentEncoding(second.query().toString().toLatin1()), secondQuery);
        QCOMPARE(second.header("User-Agent"), Downloader::FallbackUserAgent);
        QVERIFY(!second.hasHeader("Pragma"));
        QVERIFY(!second.hasHeader("Cache-Control"));
    }

    void withoutProxiesAFailureEndsAfterOneSecondAttempt() {
        Rig r;
        QString source = "old";
        QVERIFY(!r.downloader->download(m_http.url("/broken"), source, false));
        QCOMPARE(source, QString("old"));
        QCOMPARE(r.activity, (QStringList{NoProxy, ""}));
        QCOMPARE(m_http.countFor("/broken"), 1);
        QCOMPARE(m_http.refusedConnections(), 1); // the https attempt on the plain port
    }

    // A website redirecting to a local file gets no page, and the file is not read.
    void aRedirectToALocalFileGivesNoPage() {
        const QString secret = QDir(testHome()).filePath("protection.key");
        QFile file(secret);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("key bytes");
        file.close();
        for (FakeHttpServer* server : {&m_http, &m_https})
            server->route("/to-file",
                          FakeResponse::redirect(QUrl::fromLocalFile(secret).toEncoded()));
        Rig r;
        QString source = "old";
        QVERIFY(!r.downloader->download(m_http.url("/to-file"), source, false));
        QCOMPARE(source, QString("old"));
        QVERIFY(!r.downloader->directDownload(m_http.url("/to-file"), source, true));
        QCOMPARE(source, QString("old"));
        QCOMPARE(m_http.countFor("/to-file"), 2);
    }

    // A download's redirects obey the check; the update check's plain GET is not bound by it.
    void theRedirectCheckBindsDownloadsOnly() {
        FakeHttpServer inside;
        inside.route("/inside", FakeResponse::ok("inside"));
        QVERIFY(inside.start());
        for (FakeHttpServer* server : {&m_http, &m_https})
            server->route("/to-inside", FakeResponse::redirect(inside.url("/inside").toUtf8()));
        Rig r;
        r.downloader->setRedirectCheck(
            [&](const QUrl& target) { return target.port() != inside.port(); });
        QString source = "old";
        QVERIFY(!r.downloader->download(m_http.url("/to-inside"), source, false));
        QCOMPARE(m_http.countFor("/to-inside"), 1);
        QCOMPARE(inside.exchanges().size(), 0);
        QVERIFY(r.downloader->directDownload(m_http.url("/to-inside"), source, false));
        QCOMPARE(source, QString("inside"));
    }

    // An address that is not http or https is refused at once, without waits or
    // retries (random-proxy mode retried it until Stop).
    void anAddressOfAnotherSchemeIsRefusedAtOnce() {
        Rig r;
        r.useRandomProxies({"127.0.0.1:9"});
        r.settings.RandomDelay = "3";
        // Only a guard against the endless retry: the call must not need it. Its context dies
        // with the test, so it can never fire into a later one.
        QObject guard;
        QTimer::singleShot(3000, &guard, [&] { r.state.stopRequested = true; });
        QString source = "old";
        QVERIFY(!r.downloader->download("file:///etc/passwd", source, false));
        QCOMPARE(source, QString("old"));
        QVERIFY(r.delays.isEmpty());
        QVERIFY(r.activity.isEmpty());
        QVERIFY(!r.state.stopRequested);
    }

    // The harvester learns where a page came from after redirects.
    void thelastPageAddressIsWhereThePageCameFrom() {
        Rig r;
        QString source;
        QVERIFY(r.downloader->download(m_http.url("/hop?n=2"), source, false));
        QCOMPARE(source, QString("landed"));
        QCOMPARE(r.downloader->lastPageAddress(), m_http.url("/hop?n=0"));
    }

    void aStopBeforeAnAttemptReturnsAtOnce() {
        Rig r;
        r.settings.RandomDelay = "3";
        r.state.stopRequested = true;
        r.view.setStatusText(RunView::ActivityPanel, "before");
        r.activity.clear();
        QString source = "old";
        QVERIFY(!r.downloader->download(m_http.url("/page"), source, false));
        QVERIFY(!r.downloader->directDownload(m_http.url("/page"), source, false));
        QCOMPARE(source, QString("old"));
        QVERIFY(r.activity.isEmpty());
        QVERIFY(r.delays.isEmpty());
        QVERIFY(m_http.exchanges().isEmpty());
    }

    // A run tells why its tasks failed and "Get Updates" why it found nothing: the reason of
    // the last failed download, and nothing after a success or a stop.
    void aFailedDownloadTellsWhy() {
        Rig r;
        QString source;
        QVERIFY(!r.downloader->download(m_http.url("/broken"), source, false));
        QVERIFY2(r.downloader->lastFailure().contains("Internal Server Error"),
                 qPrintable(r.downloader->lastFailure()));
        QVERIFY(r.downloader->download(m_http.url("/page"), source, false));
        QCOMPARE(r.downloader->lastFailure(), QString());
        QVERIFY(!r.downloader->directDownload("http://127.0.0.1:9/inf", source, false));
        QCOMPARE(r.downloader->lastFailure(), QString("Connection refused"));
        QVERIFY(!r.downloader->download("http://127.0.0.1:9/page", source, false));
        QCOMPARE(r.downloader->lastFailure(), QString("Connection refused"));
        QVERIFY(r.downloader->lastFailureUnreachable());
        r.state.stopRequested = true;
        QVERIFY(!r.downloader->download("http://127.0.0.1:9/page", source, false));
        QCOMPARE(r.downloader->lastFailure(), QString());
        QVERIFY(!r.downloader->lastFailureUnreachable());
    }

    // The update check of the start-up step ran inside the first task's wait, and its refused
    // request was told as the task's reason: the task was kept although the geocoder answered.
    void anUpdateCheckInsideADownloadKeepsItsReasonToItself() {
        FakeResponse late = FakeResponse::error(500);
        late.delayMs = 300;
        m_http.route("/late500", late);
        Rig r;
        QString inner = "old";
        bool innerFailed = false;
        QObject context;
        QTimer::singleShot(50, &context, [&] {
            innerFailed = !r.downloader->directDownload("http://127.0.0.1:9/inf", inner, false);
            QCOMPARE(r.downloader->lastFailure(), QString("Connection refused"));
            QVERIFY(r.downloader->lastFailureUnreachable());
        });
        QString source;
        QVERIFY(!r.downloader->download(m_http.url("/late500"), source, false));
        QVERIFY(innerFailed);
        QVERIFY2(r.downloader->lastFailure().contains("Internal Server Error"),
                 qPrintable(r.downloader->lastFailure()));
        QVERIFY(!r.downloader->lastFailureUnreachable());
    }

    // A download that got no answer on any attempt says so: a run keeps such a task for later.
    // One answer, even an error status, makes it an answered failure.
    // Whether a failed download got any answer, and whether its proxy is to blame: only a
    // proxy that does not answer at all is; one that answers could not reach the server.
    void aDownloadWithoutAnyAnswerSaysSo_data() {
        QTest::addColumn<QString>("proxy"); // none, closed, hangUp, fail502
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<bool>("proxyFault");
        const QString page = QString("https://127.0.0.1:%1/page").arg(m_https.port());
        QTest::newRow("nobody listening") << "none"
                                          << "http://127.0.0.1:9/page" << true << false;
        QTest::newRow("500, then a TLS attempt at a plain port")
            << "none" << m_http.url("/broken") << false << false;
        QTest::newRow("proxy: nobody listening") << "closed" << page << true << true;
        QTest::newRow("proxy: nobody listening, plain request")
            << "closed" << m_http.url("/page") << true << true;
        QTest::newRow("proxy hangs up") << "hangUp" << page << true << true;
        QTest::newRow("proxy hangs up a plain request")
            << "hangUp" << m_http.url("/page") << true << true;
        QTest::newRow("proxy refuses the tunnels") << "fail502" << page << true << false;
        // The proxy's gateway error says that it could not reach the server.
        QTest::newRow("proxy answers the plain request with 502, refuses the tunnel")
            << "fail502" << m_http.url("/page") << true << false;
    }
    void aDownloadWithoutAnyAnswerSaysSo() {
        QFETCH(QString, proxy);
        QFETCH(QString, url);
        QFETCH(bool, unreachable);
        QFETCH(bool, proxyFault);
        FakeProxy dead;
        if (proxy == "hangUp")
            dead.hangUpEveryConnection();
        else
            dead.failEverything(502);
        QVERIFY(dead.start());
        Rig r;
        if (proxy == "closed")
            r.useSingleProxy(9);
        else if (proxy != "none")
            r.useSingleProxy(dead.port());
        QString source;
        QVERIFY(!r.downloader->download(url, source, false));
        QVERIFY(!r.downloader->lastFailure().isEmpty());
        QCOMPARE(r.downloader->lastFailureUnreachable(), unreachable);
        QCOMPARE(r.downloader->lastFailureProxyFault(), proxyFault);
        // Only requests that failed without an answer make the client ask the proxy.
        QCOMPARE(dead.probes() > 0, proxy == "fail502" && unreachable);
    }

    // A website's pages share one time budget: the request in hand is cut when it passes, and
    // no request starts after it, not even the second attempt.
    void aTimeLimitCutsTheRequestAndStartsNoOther() {
        FakeResponse silent = FakeResponse::ok("late");
        silent.delayMs = 600000;
        m_http.route("/silent", silent);
        Rig r;
        r.downloader->setTimeBudget(300);
        QString source = "old";
        QVERIFY(!r.downloader->download(m_http.url("/silent"), source, false));
        QCOMPARE(source, QString("old"));
        QCOMPARE(m_http.countFor("/silent"), 1);
        QCOMPARE(m_http.refusedConnections(), 0); // no second attempt over https
        QVERIFY(!r.downloader->download(m_http.url("/page"), source, false));
        QCOMPARE(r.downloader->lastFailure(), QString("The time limit has passed"));
        QVERIFY(!r.downloader->lastFailureUnreachable());
        QCOMPARE(m_http.countFor("/page"), 0);

        r.downloader->setTimeBudget(PageDownloader::NoTimeBudget);
        QVERIFY(r.downloader->download(m_http.url("/page"), source, false));
        QCOMPARE(r.downloader->mainClient().deadline(),
                 config::positiveNumber(config::Setting::RequestDeadlineSeconds) * 1000);
    }

    // Once a website's budget is spent its pages are skipped as they come: before the random
    // wait, with no second attempt, no 500 ms pause and no retry text, in every proxy mode.
    // The request the budget cut ends the same way.
    void aSpentBudgetSkipsWithoutPauseOrRetryText_data() {
        QTest::addColumn<bool>("random");
        QTest::newRow("no proxy") << false;
        QTest::newRow("random proxies") << true;
    }
    void aSpentBudgetSkipsWithoutPauseOrRetryText() {
        QFETCH(bool, random);
        FakeResponse silent = FakeResponse::ok("late");
        silent.delayMs = 600000;
        m_http.route("/silent", silent);
        FakeProxy proxy;
        QVERIFY(proxy.start());
        Rig r;
        if (random)
            r.useRandomProxies({proxyLine(proxy)});
        r.settings.RandomDelay = "3";
        r.random = [](quint32 bound) { return bound - 1; };
        r.downloader->setTimeBudget(300);
        QString source = "old";
        QVERIFY(!r.downloader->download(m_http.url("/silent"), source, false));
        QCOMPARE(source, QString("old"));
        QCOMPARE(r.delays, QList<qint32>{2000}); // the random wait before the request only
        QVERIFY(!r.activity.contains(Retry));
        QCOMPARE(r.activity.last(), QString());
        QCOMPARE(m_http.countFor("/silent"), 1);
        QCOMPARE(m_http.refusedConnections(), 0); // no second attempt over https
        QCOMPARE(proxy.records().size(), random ? 1 : 0);

        r.delays.clear();
        r.activity.clear();
        QVERIFY(!r.downloader->download(m_http.url("/page"), source, false));
        QCOMPARE(r.downloader->lastFailure(), QString("The time limit has passed"));
        QVERIFY(r.delays.isEmpty());
        QVERIFY(r.activity.isEmpty());
        QCOMPARE(m_http.countFor("/page"), 0);
        QCOMPARE(proxy.records().size(), random ? 1 : 0);
    }

    // A plain-HTTP website that once drew the dead proxy of a random list was never fetched
    // again: the second attempt's "https:" form stayed for every later try, and 220 tries
    // through the live proxy all failed. Each try now starts from the address as given.
    void aRandomListWithADeadProxyStillFetchesAPlainHttpSite() {
        FakeProxy live;
        QVERIFY(live.start());
        Rig r;
        r.useRandomProxies({"127.0.0.1:9", proxyLine(live)});
        QList<quint32> draws = {0, 1}; // the dead one first, then the live one
        r.random = [&](quint32 bound) { return draws.isEmpty() ? bound - 1 : draws.takeFirst(); };
        int retries = 0;
        QObject::connect(&r.view, &RunView::statusTextChanged, &r.view,
                         [&](int, const QString& text) {
                             if (text == Retry && ++retries == 5)
                                 r.run.stop(); // the old routine never got the page
                         });
        r.downloader->setTimeBudget(120000);
        QString source;
        QVERIFY(r.downloader->download(m_http.url("/page"), source, false));
        QCOMPARE(source, QString(1000, 'p'));
        QCOMPARE(retries, 1);
        QCOMPARE(live.records().last().method, QByteArray("GET"));
        QCOMPARE(live.records().last().target, m_http.url("/page").toLatin1());
    }

    // Tries that fail at once never spent a website's budget: its 500 ms pauses were not
    // counted, so a site behind dead proxies was tried for ever. The pauses count now (the
    // user's random wait still does not), and the download ends within the budget with the
    // reason of its last try.
    void aSiteBehindOnlyDeadProxiesEndsWithinItsBudget() {
        Rig r;
        r.useRandomProxies({"127.0.0.1:9", "127.0.0.1:7"});
        r.settings.RandomDelay = "2";
        r.random = [](quint32 bound) { return bound - 1; };
        int retries = 0;
        QObject::connect(&r.view, &RunView::statusTextChanged, &r.view,
                         [&](int, const QString& text) {
                             if (text == Retry && ++retries == 50)
                                 r.run.stop();
                         });
        r.downloader->setTimeBudget(1800);
        QString source = "old";
        QVERIFY(!r.downloader->download(m_http.url("/page"), source, false));
        QVERIFY(!r.state.stopRequested);
        QCOMPARE(source, QString("old"));
        QList<qint32> pauses;
        for (const qint32 delay : std::as_const(r.delays)) {
            if (delay != 1000) // the random wait before every try
                pauses << delay;
        }
        // Full pauses until the budget runs out; the requests take some of it too, more on a
        // busy machine, so the last pause may be short or not come at all.
        QVERIFY(pauses.size() == 3 || pauses.size() == 4);
        QCOMPARE(pauses.mid(0, 3), (QList<qint32>{500, 500, 500}));
        QVERIFY(std::accumulate(pauses.begin(), pauses.end(), 0) <= 1800);
        QVERIFY(r.downloader->lastFailureUnreachable());
        QVERIFY(r.downloader->lastFailureProxyFault());
        QVERIFY(r.downloader->lastFailure() != "The time limit has passed");
        QCOMPARE(m_http.countFor("/page"), 0);
    }

    void theRandomWait_data() {
        QTest::addColumn<QString>("randomDelay");
        QTest::addColumn<int>("bound");   // what the draw was asked for; 0 = no draw
        QTest::addColumn<bool>("waited"); // text shown and Delay called
        QTest::addColumn<qint32>("milliseconds");
        QTest::newRow("0 shows the text, no wait") << "0" << 0 << true << 0;
        QTest::newRow("1 always waits 0") << "1" << 0 << true << 0;
        QTest::newRow("3 draws 0, 1 or 2 seconds") << "3" << 3 << true << 2000;
        QTest::newRow("negative waits like 0") << "-4" << 0 << true << 0;
        QTest::newRow("huge: the wait still fits 32 bits")
            << "2147483647" << 2147484 << true << qint32(2147483000);
        QTest::newRow("not a number: no text, no wait") << "3s" << 0 << false << 0;
        QTest::newRow("empty: no text, no wait") << "" << 0 << false << 0;
    }
    void theRandomWait() {
        QFETCH(QString, randomDelay);
        QFETCH(int, bound);
        QFETCH(bool, waited);
        QFETCH(qint32, milliseconds);
        Rig r;
        r.settings.RandomDelay = randomDelay;
        QList<quint32> bounds;
        r.random = [&](quint32 b) {
            bounds << b;
            return b - 1;
        };
        QString source;
        QVERIFY(r.downloader->download(m_http.url("/page"), source, false));
        QCOMPARE(bounds, bound > 0 ? QList<quint32>{quint32(bound)} : QList<quint32>{});
        if (waited) {
            QCOMPARE(r.activity, (QStringList{"Waiting random time...", NoProxy, ""}));
            QCOMPARE(r.delays, QList<qint32>{milliseconds});
        } else {
            QCOMPARE(r.activity, (QStringList{NoProxy, ""}));
            QVERIFY(r.delays.isEmpty());
        }
    }

    void proxySettingsChangeBetweenCalls() {
        FakeProxy proxy;
        proxy.requireCredentials("alice", "secret");
        QVERIFY(proxy.start());
        Rig r;
        r.settings.NoProxy = false;
        r.settings.UseProxy = true;
        r.settings.ProxyHost = "127.0.0.1";
        r.settings.ProxyPort = QString::number(proxy.port());
        r.settings.ProxyAuthentication = true;
        r.settings.ProxyUserName = "alice";
        r.settings.ProxyPassword = "secret";
        QString source;
        QVERIFY(r.downloader->download(m_http.url("/page"), source, false));
        QCOMPARE(r.activity.first(), viaProxyText(proxy));
        QCOMPARE(proxy.records().last().outcome, ProxyRecord::Outcome::Forwarded);
        QCOMPARE(proxy.records().last().user, QString("alice"));

        // The update check's plain GET goes through the proxy the last call chose.
        QVERIFY(r.downloader->directDownload(m_http.url("/page"), source, false));
        QCOMPARE(proxy.records().last().outcome, ProxyRecord::Outcome::Forwarded);

        // Authentication off, same proxy: no credentials go out, so the proxy refuses.
        proxy.clearRecords();
        r.activity.clear();
        r.settings.ProxyAuthentication = false;
        QVERIFY(!r.downloader->download(m_http.url("/page"), source, false));
        QCOMPARE(r.activity, (QStringList{viaProxyText(proxy), ""}));
        QVERIFY(!proxy.records().isEmpty());
        for (const ProxyRecord& record : proxy.records()) {
            QCOMPARE(record.outcome, ProxyRecord::Outcome::Challenged);
            QVERIFY(record.proxyAuthorization.isEmpty());
        }

        // No proxy: straight to the server.
        proxy.clearRecords();
        m_http.clearRecords();
        r.activity.clear();
        r.settings.UseProxy = false;
        r.settings.NoProxy = true;
        QVERIFY(r.downloader->download(m_http.url("/page"), source, false));
        QCOMPARE(r.activity, (QStringList{NoProxy, ""}));
        QVERIFY(proxy.records().isEmpty());
        QVERIFY(m_http.exchanges().first().request.target.startsWith('/'));
    }

    // A random line reaches the proxy as the user wrote it: an IPv6 host in brackets, the
    // password with every ":" after the third, blanks before the host ignored.
    void randomLinesReachTheProxyAsWritten_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("ipv6");
        QTest::addColumn<bool>("tls"); // https: a CONNECT tunnel
        QTest::addColumn<QString>("rest");
        QTest::addColumn<bool>("ok");
        QTest::newRow("three pieces: no credentials") << "" << false << false << ":bob" << false;
        QTest::newRow("password holding colons") << "" << false << false << ":bob:pa:ss" << true;
        QTest::newRow("IPv6 proxy") << "" << true << false << ":bob:pa:ss" << true;
        QTest::newRow("IPv6 proxy, CONNECT") << "" << true << true << ":bob:pa:ss" << true;
        QTest::newRow("IPv6 proxy after a blank") << " " << true << false << ":bob:pa:ss" << true;
        QTest::newRow("IPv6 proxy after a tab, CONNECT")
            << "\t" << true << true << ":bob:pa:ss" << true;
        QTest::newRow("IPv4 proxy after blanks")
            << " \t " << false << false << ":bob:pa:ss" << true;
    }
    void randomLinesReachTheProxyAsWritten() {
        QFETCH(QString, before);
        QFETCH(bool, ipv6);
        QFETCH(bool, tls);
        QFETCH(QString, rest);
        QFETCH(bool, ok);
        FakeProxy proxy;
        proxy.requireCredentials("bob", "pa:ss");
        if (!proxy.start(ipv6 ? QHostAddress(QHostAddress::LocalHostIPv6)
                              : QHostAddress(QHostAddress::LocalHost))) {
            if (ipv6)
                QSKIP("This machine has no IPv6 loopback");
            QFAIL("The proxy does not listen");
        }
        const QString address = QString(ipv6 ? "[::1]:%1" : "127.0.0.1:%1").arg(proxy.port());
        Rig r;
        r.useRandomProxies({"", "no colon here", before + address + rest, ":"});
        // A refused attempt would be retried until Stop: stop after the first one.
        QObject::connect(&r.view, &RunView::statusTextChanged, &r.view,
                         [&](int, const QString& text) {
                             if (text == Retry)
                                 r.run.stop();
                         });
        QString source;
        // Through an IPv6 proxy the tunnel names its target: Qt 6.4 refuses an IPv4 address
        // there (it looks for the target among the proxy's address family).
        const QString url = tls && ipv6 ? QString("https://localhost:%1/page").arg(m_https.port())
                                        : (tls ? m_https : m_http).url("/page");
        QCOMPARE(r.downloader->download(url, source, false), ok);
        QCOMPARE(r.activity.first(), "Getting web resource...Using Proxy: " + address);
        const ProxyRecord& last = proxy.records().last();
        if (ok)
            QCOMPARE(last.method, QByteArray(tls ? "CONNECT" : "GET"));
        QCOMPARE(last.outcome,
                 ok ? ProxyRecord::Outcome::Forwarded : ProxyRecord::Outcome::Challenged);
        QCOMPARE(last.user, QString(ok ? "bob" : ""));
        QCOMPARE(last.password, QString(ok ? "pa:ss" : ""));
        if (ok)
            QCOMPARE(source, QString(1000, 'p'));
    }

    // Credentials beyond Latin-1 reach the proxy as typed (UTF-8), from the settings' single
    // proxy and from a random line, in a plain request and in the CONNECT of a tunnel.
    void credentialsReachTheProxyAsTyped_data() {
        QTest::addColumn<bool>("random");
        QTest::addColumn<bool>("tls");
        QTest::newRow("single proxy, http") << false << false;
        QTest::newRow("single proxy, CONNECT") << false << true;
        QTest::newRow("random line, http") << true << false;
        QTest::newRow("random line, CONNECT") << true << true;
    }
    void credentialsReachTheProxyAsTyped() {
        QFETCH(bool, random);
        QFETCH(bool, tls);
        const QString user = QString::fromUtf8("us\xc3\xa9r");
        const QString password =
            QString::fromUtf8("\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c \xe2\x82\xac");
        FakeProxy proxy;
        proxy.requireCredentials(user, password);
        QVERIFY(proxy.start());
        Rig r;
        if (random) {
            r.useRandomProxies({proxyLine(proxy, ":" + user + ":" + password)});
        } else {
            r.useSingleProxy(proxy.port());
            r.settings.ProxyAuthentication = true;
            r.settings.ProxyUserName = user;
            r.settings.ProxyPassword = password;
        }
        r.stopAfter(5000);
        QString source;
        QVERIFY(r.downloader->download((tls ? m_https : m_http).url("/page"), source, false));
        QCOMPARE(source, QString(1000, 'p'));
        QCOMPARE(proxy.records().size(), 1);
        QCOMPARE(proxy.records().first().method, QByteArray(tls ? "CONNECT" : "GET"));
        QCOMPARE(proxy.records().first().user, user);
        QCOMPARE(proxy.records().first().password, password);
    }

    // A proxy that refuses the credentials gets them once per request, and the download ends
    // as one without an answer, telling why: the run keeps the task. No error box.
    void refusedCredentialsEndTheDownload_data() {
        QTest::addColumn<bool>("random");
        QTest::newRow("single proxy: its two attempts") << false;
        QTest::newRow("random line: the only usable one") << true;
    }
    void refusedCredentialsEndTheDownload() {
        QFETCH(bool, random);
        FakeProxy proxy;
        proxy.requireCredentials("alice", "right");
        QVERIFY(proxy.start());
        Rig r;
        r.settings.RandomDelay = "3";
        if (random) {
            r.useRandomProxies({"junk", proxyLine(proxy, ":alice:wrong"), ""});
        } else {
            r.useSingleProxy(proxy.port());
            r.settings.ProxyAuthentication = true;
            r.settings.ProxyUserName = "alice";
            r.settings.ProxyPassword = "wrong";
        }
        r.stopAfter(5000);
        QString source = "old";
        QVERIFY(!r.downloader->download(m_http.url("/page"), source, false));
        QVERIFY(!r.state.stopRequested);
        QCOMPARE(source, QString("old"));
        QCOMPARE(r.downloader->lastFailure(), QString("authentication refused"));
        QVERIFY(r.downloader->lastFailureUnreachable());
        // Single: the plain request and the tunnel of the second attempt; random: the line is
        // not drawn again, so its first request is its last in this run.
        QCOMPARE(proxy.records().size(), random ? 1 : 2);
        for (const ProxyRecord& record : proxy.records()) {
            QCOMPARE(record.outcome, ProxyRecord::Outcome::Challenged);
            QCOMPARE(record.password, QString("wrong"));
            QCOMPARE(record.proxyAuthorizationHeaders, 1);
        }
        QVERIFY(m_http.exchanges().isEmpty());
        QCOMPARE(r.activity.last(), QString());

        // The next page of the run: a random list with no line left fails at once, without a
        // wait or a request.
        r.delays.clear();
        QVERIFY(!r.downloader->download(m_http.url("/page"), source, false));
        QCOMPARE(r.downloader->lastFailure(), QString("authentication refused"));
        QVERIFY(r.downloader->lastFailureUnreachable());
        QCOMPARE(proxy.records().size(), random ? 1 : 4);
        QCOMPARE(r.delays.isEmpty(), random);
        QVERIFY(!r.downloader->directDownload(m_http.url("/page"), source, false));
        QCOMPARE(proxy.records().size(), random ? 1 : 5);
    }

    // A refused random line is left out for the rest of the run, and drawn again in the next
    // one (the user may have mended the account in between).
    void aRefusedLineIsLeftOutUntilTheNextRun() {
        FakeProxy refusing;
        refusing.requireCredentials("alice", "right");
        FakeProxy working;
        QVERIFY(refusing.start());
        QVERIFY(working.start());
        Rig r;
        r.useRandomProxies({proxyLine(refusing, ":alice:wrong"), proxyLine(working)});
        r.random = [](quint32) { return 0u; }; // the first line left, whenever it may be drawn
        r.stopAfter(5000);
        QString source;
        for (int page = 0; page < 3; ++page) {
            QVERIFY(r.downloader->download(m_https.url("/page"), source, false));
            QCOMPARE(source, QString(1000, 'p'));
        }
        QCOMPARE(refusing.records().size(), 1);
        QCOMPARE(m_https.exchanges().size(), 3); // every page through the working proxy

        r.run.start(); // a new run, with nothing to do
        QVERIFY(r.downloader->download(m_https.url("/page"), source, false));
        QCOMPARE(refusing.records().size(), 2);
        QCOMPARE(m_https.exchanges().size(), 4);
    }

    // A proxy that fails is never gone around: the second attempt asks for the https: form
    // through the same proxy (single mode) or through a fresh draw (random mode, until Stop).
    void aFailingProxyIsNeverGoneAround_data() {
        QTest::addColumn<bool>("random");
        QTest::addColumn<bool>("hangUp"); // the proxy closes every connection at once
        QTest::newRow("single proxy answering 502") << false << false;
        QTest::newRow("random proxy answering 502") << true << false;
        QTest::newRow("single proxy hanging up") << false << true;
        QTest::newRow("random proxy hanging up") << true << true;
    }
    void aFailingProxyIsNeverGoneAround() {
        QFETCH(bool, random);
        QFETCH(bool, hangUp);
        FakeProxy dead;
        if (hangUp)
            dead.hangUpEveryConnection();
        else
            dead.failEverything(502);
        QVERIFY(dead.start());
        Rig r;
        if (random) {
            r.useRandomProxies({proxyLine(dead)});
            // Random mode tries again until Stop: stop at the fourth request.
            QObject::connect(&r.view, &RunView::statusTextChanged, &r.view,
                             [&](int, const QString& text) {
                                 if (text == Retry && r.activity.count(Retry) == 2)
                                     r.run.stop();
                             });
        } else {
            r.useSingleProxy(dead.port());
        }
        // Both servers would answer the page, directly or through a working proxy.
        const QString url = QString("http://127.0.0.1:%1/page").arg(m_https.port());
        QString source = "old";
        QVERIFY(!r.downloader->download(url, source, false));
        QCOMPARE(source, QString("old"));
        QVERIFY(m_https.exchanges().isEmpty());
        QCOMPARE(m_https.refusedConnections(), 0);
        QVERIFY(!r.activity.contains(NoProxy));
        const int requests = random ? 4 : 2;
        if (hangUp) {
            // Every attempt failed at once instead of waiting for the read time-out; Qt tries
            // a closed connection again before it gives up.
            QVERIFY(dead.hungUpConnections() >= requests);
        } else {
            QCOMPARE(dead.records().size(), requests);
            // Every try asks for the address as given, its second attempt for the https: form.
            for (int i = 0; i < requests; i += 2) {
                QCOMPARE(dead.records().at(i).method, QByteArray("GET"));
                QCOMPARE(dead.records().at(i).target.left(5), QByteArray("http:"));
                QCOMPARE(dead.records().at(i + 1).method, QByteArray("CONNECT"));
                QCOMPARE(dead.records().at(i + 1).target,
                         QString("127.0.0.1:%1").arg(m_https.port()).toLatin1());
            }
        }
        QCOMPARE(r.activity.count(Retry), random ? 2 : 0);
        if (!random)
            QCOMPARE(r.activity.last(), QString());
    }

    // The second attempt goes through the proxy too: the same one, or a fresh draw whose page
    // is used.
    void theSecondAttemptGoesThroughAProxy_data() {
        QTest::addColumn<bool>("random");
        QTest::newRow("single proxy: the same one") << false;
        QTest::newRow("random proxies: a fresh draw") << true;
    }
    void theSecondAttemptGoesThroughAProxy() {
        QFETCH(bool, random);
        FakeProxy dead;
        dead.failEverything(502);
        FakeProxy working;
        QVERIFY(dead.start());
        QVERIFY(working.start());
        Rig r;
        QList<quint32> picks{0, 1}; // random mode: the dead proxy first, then the working one
        if (random) {
            r.useRandomProxies({proxyLine(dead), proxyLine(working)});
            r.random = [&](quint32 bound) {
                return picks.isEmpty() ? 0 : picks.takeFirst() % bound;
            };
        } else {
            r.useSingleProxy(working.port());
        }
        // The page exists only over TLS: the plain request through the proxy fails.
        const QString url = QString("http://127.0.0.1:%1/page").arg(m_https.port());
        QString source = "old";
        QVERIFY(r.downloader->download(url, source, false));
        QCOMPARE(source, QString(1000, 'p'));
        QCOMPARE(m_https.exchanges().size(), 1);
        QCOMPARE(m_https.exchanges().first().request.header("User-Agent"),
                 Downloader::FallbackUserAgent);
        const ProxyRecord& tunnel = working.records().last();
        QCOMPARE(tunnel.method, QByteArray("CONNECT"));
        QCOMPARE(tunnel.target, QString("127.0.0.1:%1").arg(m_https.port()).toLatin1());
        QCOMPARE(dead.records().size(), random ? 1 : 0);
        QCOMPARE(r.activity.last(), QString());
        QVERIFY(!r.activity.contains(Retry));
    }

    // No usable proxy in a proxy mode: nothing is sent, directly or otherwise, and the run
    // ends with an error box instead of trying again without end.
    void aProxyModeWithoutUsableProxySendsNothing_data() {
        QTest::addColumn<bool>("random");
        QTest::addColumn<QString>("message");
        QTest::newRow("random list without a host:port line")
            << true << "The random proxy list holds no usable proxy.";
        QTest::newRow("single proxy without a host")
            << false << "Please enter a valid proxy server address and port.";
    }
    void aProxyModeWithoutUsableProxySendsNothing() {
        QFETCH(bool, random);
        QFETCH(QString, message);
        Rig r;
        if (random) {
            r.useRandomProxies({"", "junk", ":", ":8080", "host:0"});
        } else {
            r.settings.NoProxy = false;
            r.settings.UseProxy = true;
            r.settings.ProxyHost = "";
        }
        QString source = "old";
        const QString url = QString("http://127.0.0.1:%1/page").arg(m_https.port());
        try {
            r.downloader->download(url, source, false);
            QFAIL("no error was raised");
        } catch (const AppError& e) {
            QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
        }
        // The update check's plain GET fails silently instead.
        QVERIFY(!r.downloader->directDownload(url, source, false));
        QCOMPARE(source, QString("old"));
        QVERIFY(m_https.exchanges().isEmpty());
        QCOMPARE(m_https.refusedConnections(), 0);
        QVERIFY(!r.activity.contains(NoProxy));
    }

    // The update check's plain GET goes through the proxy of the settings, not straight out.
    void directDownloadGoesThroughTheProxyOfTheSettings() {
        FakeProxy proxy;
        QVERIFY(proxy.start());
        Rig r;
        r.useRandomProxies({proxyLine(proxy)});
        QString source;
        QVERIFY(r.downloader->directDownload(m_http.url("/page"), source, false));
        QCOMPARE(source, QString(1000, 'p'));
        QCOMPARE(proxy.records().size(), 1);
        QCOMPARE(proxy.records().first().outcome, ProxyRecord::Outcome::Forwarded);
    }

    // Every request's redirects obey the link rule with no check of the caller's: a public key
    // service answering 302 to the link-local metadata address once had that page taken as
    // the application id. The update check's likewise. Services on loopback still redirect
    // among themselves. The public names reach loopback stand-ins through the proxy.
    void redirectsOfAPublicServiceStayOutOfTheLocalNetwork_data() {
        QTest::addColumn<bool>("direct");  // the update check's directDownload, else download
        QTest::addColumn<QString>("from"); // {origin}, {tls}: the ports of the redirecting ones
        QTest::addColumn<QString>("to");   // {inside}: the port of the stand-in behind them
        QTest::addColumn<bool>("followed");
        for (const bool direct : {false, true}) {
            const QString call = direct ? "update check: " : "download: ";
            const auto row = [&](const QString& name) -> QTestData& {
                return QTest::newRow(qPrintable(call + name)) << direct;
            };
            const QString pub = "http://keys.public.test:{origin}/go";
            row("public to link-local")
                << pub << "http://169.254.169.254/latest/meta-data/" << false;
            row("public to loopback") << pub << "http://127.0.0.1:{inside}/secret" << false;
            row("public to 192.168/16") << pub << "http://192.168.0.10/secret" << false;
            row("public to a name resolving to loopback")
                << pub << "http://metadata.corp.test:{inside}/secret" << false;
            row("public over https to loopback") << "https://geo.public.test:{tls}/go"
                                                 << "http://127.0.0.1:{inside}/secret" << false;
            row("public to public") << pub << "http://cdn.public.test:{inside}/secret" << true;
            row("loopback to loopback") << "http://127.0.0.1:{origin}/go"
                                        << "http://127.0.0.1:{inside}/secret" << true;
        }
    }
    void redirectsOfAPublicServiceStayOutOfTheLocalNetwork() {
        QFETCH(bool, direct);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, followed);
        FakeHttpServer inside;
        inside.route("/secret", FakeResponse::ok("secret"));
        inside.routePrefix("/latest/",
                           [](const FakeRequest&) { return FakeResponse::ok("secret"); });
        FakeHttpServer origin;
        FakeHttpServer tls;
        tls.useTls(m_ca->issue({"DNS:geo.public.test"}));
        for (FakeHttpServer* server : {&inside, &origin, &tls})
            QVERIFY(server->start());
        to.replace("{inside}", QString::number(inside.port()));
        from.replace("{origin}", QString::number(origin.port()))
            .replace("{tls}", QString::number(tls.port()));
        origin.route("/go", FakeResponse::redirect(to.toUtf8()));
        tls.route("/go", FakeResponse::redirect(to.toUtf8()));
        FakeProxy proxy;
        for (const char* name :
             {"keys.public.test", "geo.public.test", "cdn.public.test", "metadata.corp.test"})
            proxy.deliverName(name);
        QVERIFY(proxy.start());
        NameTable names;
        names.addresses = {{"keys.public.test", {"203.0.113.7"}},
                           {"geo.public.test", {"203.0.113.8"}},
                           {"cdn.public.test", {"203.0.113.9"}},
                           {"metadata.corp.test", {"127.0.0.1"}}};
        Rig r;
        r.useSingleProxy(proxy.port());
        r.downloader->setHostLookup(names.lookUpWithin());
        QString source = "old";
        QCOMPARE(direct ? r.downloader->directDownload(from, source, false)
                        : r.downloader->download(from, source, false),
                 followed);
        QCOMPARE(source, QString(followed ? "secret" : "old"));
        QCOMPARE(inside.exchanges().size(), followed ? 1 : 0);
        const QString target = QUrl(to).host();
        for (const ProxyRecord& record : proxy.records())
            QVERIFY2(followed || !record.target.contains(target.toUtf8()), record.target.data());
    }

    // Within one website a name is looked up once, whatever asks: the link checks, the
    // redirect rule, every attempt. Without a proxy a name that gave no address is not asked
    // for: the request's own lookup would only meet the same name server again. A proxy looks
    // names up itself, so through one the request goes. The next website asks again.
    void aWebsiteLooksEachNameUpOnce() {
        FakeProxy proxy;
        proxy.deliverName("gone.public.test");
        QVERIFY(proxy.start());
        Rig r;
        NameTable names; // the name has no address
        r.downloader->setHostLookup(names.lookUpWithin());
        const QString url = QString("http://gone.public.test:%1/page").arg(m_http.port());
        r.downloader->setTimeBudget(5000);
        QVERIFY(r.downloader->hostAddresses("gone.public.test").isEmpty());
        QString source = "old";
        QVERIFY(!r.downloader->download(url, source, false));
        QCOMPARE(r.downloader->lastFailure(), QString("No address known for gone.public.test"));
        QVERIFY(r.downloader->lastFailureUnreachable());
        QCOMPARE(names.count("gone.public.test"), 1);

        r.useSingleProxy(proxy.port());
        QVERIFY(r.downloader->download(url, source, false));
        QCOMPARE(source, QString(1000, 'p'));
        QCOMPARE(names.count("gone.public.test"), 1);

        r.downloader->setTimeBudget(PageDownloader::NoTimeBudget);
        r.downloader->setTimeBudget(5000);
        QVERIFY(r.downloader->hostAddresses("gone.public.test").isEmpty());
        QCOMPARE(names.count("gone.public.test"), 2);
    }

    // A website's name on a silent name server costs at most the website's budget: one lookup
    // that waits what is left of it, and no request after it. Without a budget (the services,
    // the update check) a lookup may wait its usual 15 s.
    void aSilentNameCostsNoMoreThanTheBudget() {
        Rig r;
        NameTable names;
        names.silent = [](const QString& name) { return name == "silent.public.test"; };
        r.downloader->setHostLookup(names.lookUpWithin());
        r.downloader->setTimeBudget(800);
        QString source = "old";
        QVERIFY(!r.downloader->download("http://silent.public.test/page", source, false));
        QCOMPARE(names.asked, QStringList{"silent.public.test"});
        QVERIFY(names.silentTime() <= 800);
        QVERIFY(r.downloader->timeBudgetSpent());
        QCOMPARE(r.downloader->lastFailure(), QString("The time limit has passed"));
        QVERIFY(r.delays.isEmpty()); // no second attempt and its pause

        r.downloader->setTimeBudget(PageDownloader::NoTimeBudget);
        r.downloader->hostAddresses("svc.public.test");
        QCOMPARE(names.waits.last(), HostLookupLimitMs);
    }

    // Stop ends a request that waits for a server which accepted it and stays silent, and
    // ends the random wait; nothing is tried again after it.
    void aStopEndsEveryWaitAtOnce_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("main client") << "main";
        QTest::newRow("second attempt") << "second";
        QTest::newRow("random wait") << "wait";
    }
    void aStopEndsEveryWaitAtOnce() {
        QFETCH(QString, where);
        FakeResponse silent = FakeResponse::ok("late");
        silent.delayMs = 10 * 60 * 1000;
        m_http.route("/silent", silent);
        m_https.route("/silent", silent);
        // Real waits here: the default ones, which a stop ends.
        RunFixture f;
        Settings settings;
        settings.RandomDelay = where == "wait" ? "1000" : "";
        Downloader downloader(settings, f.state, f.view);
        f.hooks.cutRequests = [&] { downloader.cutRequests(); };
        QObject context;
        const auto stopSoon = [&] { QTimer::singleShot(50, &context, [&] { f.run.stop(); }); };
        QString url = m_http.url("/silent");
        if (where == "main") {
            connect(&m_http, &FakeHttpServer::requestReceived, &context, stopSoon);
        } else if (where == "second") {
            // The plain request to the TLS port fails; the https one meets the silence.
            url = QString("http://127.0.0.1:%1/silent").arg(m_https.port());
            connect(&m_https, &FakeHttpServer::requestReceived, &context, stopSoon);
        } else {
            connect(&f.view, &RunView::statusTextChanged, &context, [&](int, const QString& text) {
                if (text == "Waiting random time...")
                    stopSoon();
            });
        }
        QString source = "old";
        QVERIFY(!downloader.download(url, source, false));
        QCOMPARE(source, QString("old"));
        QCOMPARE(f.view.statusText(RunView::ActivityPanel), Stopped);
        if (where == "wait") {
            // The wait ended, and no request went out after it.
            QVERIFY(m_http.exchanges().isEmpty());
            return;
        }
        FakeHttpServer& silentServer = where == "main" ? m_http : m_https;
        QCOMPARE(silentServer.exchanges().size(), 1);
        QTRY_VERIFY(silentServer.exchanges().first().cutByClient);
        // Stopped, not failed: no second attempt followed the cut.
        if (where == "main")
            QCOMPARE(m_https.exchanges().size() + m_https.refusedConnections(), 0);
    }

    // A Stop against a server (or proxy) that accepted the connection and stays silent closes
    // that connection at once, whatever stage it stood at; the next run connects afresh.
    void aStopClosesTheConnectionItCuts_data() {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("way"); // "direct", "proxy", or "silent proxy"
        QTest::newRow("http") << false << "direct";
        QTest::newRow("https, handshake unanswered") << true << "direct";
        QTest::newRow("https through the proxy") << true << "proxy";
        QTest::newRow("https, CONNECT unanswered") << true << "silent proxy";
    }
    void aStopClosesTheConnectionItCuts() {
        QFETCH(bool, tls);
        QFETCH(QString, way);
        FakeHttpServer silent;
        silent.route("/page", FakeResponse::ok("fresh"));
        if (tls && way != "silent proxy")
            silent.useTls(m_ca->issue({"IP:127.0.0.1"}));
        silent.staySilent();
        QVERIFY(silent.start());
        FakeProxy proxy;
        QVERIFY(proxy.start());
        Rig r;
        if (way == "proxy")
            r.useSingleProxy(proxy.port());
        if (way == "silent proxy")
            r.useSingleProxy(silent.port());
        const QString url = way == "silent proxy" ? m_https.url("/page") : silent.url("/page");
        QObject context;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &context, [&] {
            if (silent.acceptedConnections() > 0) {
                poll.stop();
                QTimer::singleShot(100, &context, [&] { r.run.stop(); });
            }
        });
        poll.start(5);
        QString source = "old";
        QVERIFY(!r.downloader->download(url, source, false));
        QCOMPARE(r.activity.last(), Stopped);
        QCOMPARE(silent.acceptedConnections(), 1);
        QTRY_COMPARE(silent.connectionsClosedByClient(), 1);
        if (way == "proxy")
            QTRY_COMPARE(proxy.openConnections(), 0);

        // The next run (Start clears the stop) gets its page over a fresh connection.
        r.state.stopRequested = false;
        silent.staySilent(false);
        if (way == "silent proxy")
            r.useSingleProxy(proxy.port());
        QVERIFY(r.downloader->download(url, source, false));
        if (way == "silent proxy") {
            QCOMPARE(source, QString(1000, 'p'));
        } else {
            QCOMPARE(source, QString("fresh"));
            QCOMPARE(silent.acceptedConnections(), 2);
        }
    }

    void aStopDuringATransferCutsIt_data() {
        QTest::addColumn<bool>("click");
        QTest::newRow("Stop clicked") << true;
        QTest::newRow("stop flag only: the work event cuts") << false;
    }
    void aStopDuringATransferCutsIt() {
        QFETCH(bool, click);
        m_http.route("/long", streamed(400000, 1000, 20));
        Rig r;
        bool stopped = false;
        QObject::connect(&r.view, &RunView::gaugeChanged, &r.view, [&](int position, int) {
            if (position > 0 && !stopped) {
                stopped = true;
                if (click)
                    r.run.stop();
                else
                    r.state.stopRequested = true;
            }
        });
        QString source = "old";
        QVERIFY(!r.downloader->download(m_http.url("/long"), source, false));
        QCOMPARE(source, QString("old"));
        QCOMPARE(r.activity.last(), Stopped);
        QTRY_VERIFY(m_http.exchanges().first().cutByClient);
        QVERIFY(m_http.exchanges().first().bodyBytesSent < 400000);
    }

    void directDownloadUsesTheMainClientAsTheLastCallLeftIt() {
        Rig r;
        QString source;
        // Four redirects: more than the client's first maximum of 3, fewer than 15.
        QVERIFY(!r.downloader->directDownload(m_http.url("/hop?n=4"), source, false));
        QCOMPARE(r.activity, (QStringList{"Getting web resource...", ""}));
        QCOMPARE(r.downloader->mainClient().readTimeout(), 60000);
        QVERIFY(r.downloader->download(m_http.url("/page"), source, false));
        QVERIFY(r.downloader->directDownload(m_http.url("/hop?n=4"), source, false));
        QCOMPARE(source, QString("landed"));
        QCOMPARE(r.activity.last(), QString());
        QCOMPARE(m_http.exchanges().last().request.header("Pragma"), QByteArray("no-cache"));
    }

    void directDownloadDecodesUtf8WhenAsked_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("useUtf8");
        QTest::addColumn<QString>("text");
        QTest::newRow("code page bytes as they are")
            << QByteArray("caf\xe9") << false << QString::fromUtf8("caf\xc3\xa9");
        QTest::newRow("UTF-8 bytes declared Latin-1, as UTF-8")
            << QByteArray("caf\xc3\xa9") << true << QString::fromUtf8("caf\xc3\xa9");
        QTest::newRow("code page bytes forced to UTF-8")
            << QByteArray("caf\xe9") << true << QString::fromUtf8("caf\xef\xbf\xbd");
    }
    void directDownloadDecodesUtf8WhenAsked() {
        QFETCH(QByteArray, body);
        QFETCH(bool, useUtf8);
        m_http.route("/latin", FakeResponse::ok(body, "text/plain; charset=iso-8859-1"));
        Rig r;
        QString source;
        QVERIFY(r.downloader->directDownload(m_http.url("/latin"), source, useUtf8));
        QTEST(source, "text");
    }
};

FERROVANE_TEST(DownloaderTest)
#include "DownloaderTest.moc"
