#include "platform/HttpClient.h"
#include "platform/BoundedCookieJar.h"
#include "platform/TlsTrust.h"

#include "common/Config.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/FakeProxy.h"
#include "fakes/TestPki.h"
#include "support/NameTable.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

using namespace ferrovane;
using namespace ferrovane::fakes;

namespace {

// Routes every test here shares.
void addRoutes(FakeHttpServer& server) {
    // The body holds non-ASCII UTF-8 to check that the text is decoded rather than read as
    // Latin-1.
    server.route("/page", FakeResponse::ok("<html>caf\xc3\xa9</html>"));
    server.route("/echo", [](const FakeRequest& r) { return FakeResponse::ok(r.body); });
    server.route("/missing", FakeResponse::error(404));
    server.route("/broken", FakeResponse::error(500));
    FakeResponse hangUp;
    hangUp.hangUp = true;
    server.route("/hangup", hangUp);
    // /hop?n=3 redirects to /hop?n=2 ... /hop?n=0, which answers.
    server.route("/hop", [](const FakeRequest& r) {
        // A missing n reads as 0, so a bare /hop answers at once.
        const int n = r.query().queryItemValue("n").toInt();
        if (n <= 0)
            return FakeResponse::ok("landed");
        return FakeResponse::redirect("/hop?n=" + QByteArray::number(n - 1));
    });
    // /setcookie sets a session cookie, and /cookie echoes back whatever Cookie header arrived, so
    // tests can see what the client's jar sends.
    server.route("/setcookie",
                 FakeResponse::ok("set").withHeader("Set-Cookie", "session=42; Path=/"));
    server.route("/cookie",
                 [](const FakeRequest& r) { return FakeResponse::ok(r.header("Cookie")); });
}

// Sends size bytes of 'x' in pieces of chunk bytes with pauseMs between them. streamed(1000, 100,
// 60) sends ten pieces 60 ms apart.
FakeResponse streamed(int size, int chunk, int pauseMs) {
    FakeResponse response = FakeResponse::ok(QByteArray(size, 'x'), "text/plain");
    response.chunkSize = chunk;
    response.chunkPauseMs = pauseMs;
    return response;
}

// A port on which nothing listens.
quint16 closedPort() {
    // Listening on port 0 lets the system pick a free port. After close() nothing in this process
    // listens there.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

class HttpClientTest final : public QObject {
    Q_OBJECT

    std::unique_ptr<TestAuthority> m_ca;
    // Never trusted, so certificates it issues must fail verification.
    std::unique_ptr<TestAuthority> m_strangerCa;
    FakeHttpServer m_http;
    FakeHttpServer m_https;

    // The configuration is built afresh for each client, after trustFrom has set the extra-CA
    // setting.
    QSslConfiguration tls() const { return ClientTlsConfiguration(); }

private Q_SLOTS:
    void initTestCase() {
        m_ca = std::make_unique<TestAuthority>("Ferrovane Test CA");
        m_strangerCa = std::make_unique<TestAuthority>("Stranger CA");
        QVERIFY(m_strangerCa->isValid());
        QVERIFY(m_ca->trustFrom(test::testHome(), "test-ca.pem"));

        addRoutes(m_http);
        QVERIFY(m_http.start());
        addRoutes(m_https);
        m_https.useTls(m_ca->issue({"IP:127.0.0.1", "DNS:localhost"}));
        QVERIFY(m_https.start());
    }

    // Clearing the records lets tests use exchanges().first() as their own first request.
    void init() {
        m_http.clearRecords();
        m_https.clearRecords();
    }

    // Setting a header twice keeps the later value. A header given to get() is sent alongside the
    // client's own headers.
    void getSendsTheClientsHeadersAndDecodesThePage() {
        HttpClient client(tls());
        client.setHeader("Accept", "text/html, */*");
        client.setHeader("User-Agent", "first");
        client.setHeader("User-Agent", "Ferrovane test");
        const HttpResult r = client.get(m_http.url("/page"), {{"Pragma", "no-cache"}});
        QVERIFY2(r.ok(), qPrintable(r.errorText));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.text, QString::fromUtf8("<html>caf\xc3\xa9</html>"));
        const FakeRequest& seen = m_http.exchanges().first().request;
        QCOMPARE(seen.method, QByteArray("GET"));
        QCOMPARE(seen.header("Accept"), QByteArray("text/html, */*"));
        QCOMPARE(seen.header("User-Agent"), QByteArray("Ferrovane test"));
        QCOMPARE(seen.header("Pragma"), QByteArray("no-cache"));
    }

    // The form body is sent unchanged, escapes included, and the echo route returns it.
    void postFormSendsTheBodyAsAForm() {
        HttpClient client(tls());
        client.setConnectTimeout(2000);
        client.setReadTimeout(2000);
        const HttpResult r = client.postForm(m_http.url("/echo"), "name=A%26B&city=Rome");
        QVERIFY2(r.ok(), qPrintable(r.errorText));
        QCOMPARE(r.text, QString("name=A%26B&city=Rome"));
        const FakeRequest& seen = m_http.exchanges().first().request;
        QCOMPARE(seen.method, QByteArray("POST"));
        QCOMPARE(seen.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    }

    // A status failure keeps its code, while failures with no answer report status 0. A non-web
    // scheme and an empty address are refused as InvalidRequest.
    void failuresAreValues_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("status");
        const quint16 nobody = closedPort();
        QTest::newRow("404") << m_http.url("/missing") << int(HttpFailure::HttpStatus) << 404;
        QTest::newRow("500") << m_http.url("/broken") << int(HttpFailure::HttpStatus) << 500;
        QTest::newRow("closed without answer")
            << m_http.url("/hangup") << int(HttpFailure::Connection) << 0;
        QTest::newRow("nobody listening")
            << QString("http://127.0.0.1:%1/").arg(nobody) << int(HttpFailure::Connection) << 0;
        QTest::newRow("plain http to a TLS port")
            << QString("http://127.0.0.1:%1/page").arg(m_https.port())
            << int(HttpFailure::Connection) << 0;
        QTest::newRow("not a web address")
            << "ftp://127.0.0.1/x" << int(HttpFailure::InvalidRequest) << 0;
        QTest::newRow("no address") << "" << int(HttpFailure::InvalidRequest) << 0;
    }
    // A failure is a value in HttpResult, never an exception, and a failed request leaves the text
    // empty.
    void failuresAreValues() {
        QFETCH(QString, url);
        QFETCH(int, failure);
        QFETCH(int, status);
        HttpClient client(tls());
        client.setReadTimeout(5000);
        const HttpResult r = client.get(url);
        QCOMPARE(int(r.failure), failure);
        QCOMPARE(r.status, status);
        QVERIFY(r.text.isEmpty());
    }

    // A chain of exactly the maximum succeeds, and one hop more fails. With maximum 3 and hops 4,
    // /hop?n=4 through n=1 are requested (four exchanges), and the redirect to n=0 is refused
    // rather than sent.
    void redirectMaximumIsHonoured_data() {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("hops");
        QTest::addColumn<bool>("ok");
        QTest::newRow("3 of 3") << 3 << 3 << true;
        QTest::newRow("4 of 3") << 3 << 4 << false;
        QTest::newRow("15 of 15") << 15 << 15 << true;
        QTest::newRow("16 of 15") << 15 << 16 << false;
        QTest::newRow("none allowed, none made") << 0 << 0 << true;
        QTest::newRow("none allowed, one made") << 0 << 1 << false;
    }
    void redirectMaximumIsHonoured() {
        QFETCH(int, maximum);
        QFETCH(int, hops);
        QFETCH(bool, ok);
        HttpClient client(tls());
        client.setRedirectMaximum(maximum);
        QList<int> numbers;
        HttpWorkEvents events;
        // The redirect event gets each step's number, so a successful run reports one event per
        // hop.
        events.redirect = [&](const QUrl&, int number) { numbers.append(number); };
        client.setWorkEvents(events);
        const HttpResult r = client.get(m_http.url(QString("/hop?n=%1").arg(hops)));
        QCOMPARE(r.ok(), ok);
        if (ok) {
            QCOMPARE(r.text, QString("landed"));
            QCOMPARE(r.finalUrl.query(), QString("n=0"));
            QCOMPARE(numbers.size(), hops);
            QCOMPARE(m_http.exchanges().size(), hops + 1); // no step asked for twice
        } else {
            QCOMPARE(r.failure, HttpFailure::TooManyRedirects);
            QCOMPARE(m_http.exchanges().size(), maximum + 1);
        }
    }

    // 303 turns the POST into a GET with no body ("GET 0"). 307 repeats the POST with its 9-byte
    // form ("a=1&b=234"). A change of scheme is followed in both directions.
    void redirectsMayChangeSchemeAndMethod_data() {
        QTest::addColumn<bool>("post");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("endsOverTls");
        QTest::newRow("POST answered 303 goes on as GET")
            << true << m_http.url("/to?status=303") << "GET 0" << false;
        QTest::newRow("POST answered 307 is repeated")
            << true << m_http.url("/to?status=307") << "POST 9" << false;
        QTest::newRow("http to https") << false << m_http.url("/to?tls=1") << "GET 0" << true;
        QTest::newRow("https down to http is followed too")
            << false << m_https.url("/to?tls=0") << "GET 0" << false;
    }
    void redirectsMayChangeSchemeAndMethod() {
        QFETCH(bool, post);
        QFETCH(QString, start);
        QFETCH(bool, endsOverTls);
        const QString http = m_http.url("/method");
        const QString https = m_https.url("/method");
        // Redirects to the TLS or plain /method route depending on the tls query item, with status
        // 302 unless the status item says otherwise. It captures the two address strings by
        // reference, and they outlive the request.
        const FakeHandler to = [&](const FakeRequest& r) {
            const QUrlQuery q = r.query();
            const QString target = q.queryItemValue("tls") == "1" ? https : http;
            const int status = q.hasQueryItem("status") ? q.queryItemValue("status").toInt() : 302;
            return FakeResponse::redirect(target.toLatin1(), status);
        };
        const FakeHandler method = [](const FakeRequest& r) {
            return FakeResponse::ok(r.method + ' ' + QByteArray::number(r.body.size()));
        };
        // Both servers get the routes, because a chain may start or end on either one.
        for (FakeHttpServer* server : {&m_http, &m_https}) {
            server->route("/to", to);
            server->route("/method", method);
        }
        HttpClient client(tls());
        client.setRedirectMaximum(3);
        const HttpResult r = post ? client.postForm(start, "a=1&b=234") : client.get(start);
        QVERIFY2(r.ok(), qPrintable(r.errorText));
        QTEST(r.text, "answer");
        QCOMPARE(r.finalUrl.scheme(), QString(endsOverTls ? "https" : "http"));
    }

    // A redirect into another scheme is not followed; a local file never comes back
    // as the page.
    void aRedirectToAnotherSchemeIsRefused_data() {
        // A real file in the test home gives a followed file: redirect something to return, so an
        // empty body shows that nothing was read.
        QTest::addColumn<QByteArray>("location");
        const QString secret = QDir(test::testHome()).filePath("secret.key");
        QFile file(secret);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("top secret");
        file.close();
        QTest::newRow("file") << QUrl::fromLocalFile(secret).toEncoded();
        // The upper-case scheme checks that the refusal does not depend on letter case.
        QTest::newRow("file, upper case") << "FILE://" + secret.toUtf8();
        QTest::newRow("data") << QByteArray("data:text/html,top%20secret");
        QTest::newRow("qrc") << QByteArray("qrc:/secret");
        QTest::newRow("ftp") << QByteArray("ftp://127.0.0.1/secret");
    }
    // GET and POST must both stop at the first answer: finalUrl stays the starting address, and
    // the body is empty.
    void aRedirectToAnotherSchemeIsRefused() {
        QFETCH(QByteArray, location);
        m_http.route("/to-elsewhere", FakeResponse::redirect(location));
        for (bool post : {false, true}) {
            HttpClient client(tls());
            client.setRedirectMaximum(5);
            client.setReadTimeout(2000);
            const HttpResult r = post ? client.postForm(m_http.url("/to-elsewhere"), "a=1")
                                      : client.get(m_http.url("/to-elsewhere"));
            QCOMPARE(r.failure, HttpFailure::InvalidRequest);
            QVERIFY(r.body.isEmpty());
            QVERIFY(r.text.isEmpty());
            QCOMPARE(r.finalUrl, QUrl(m_http.url("/to-elsewhere")));
        }
    }

    // A redirect the client's check refuses is not followed: its target gets no request.
    void aRedirectTheCheckRefusesIsNotFollowed() {
        // The check receives the redirect target and refuses it, and the other server must see no
        // request at all.
        FakeHttpServer other;
        other.route("/inside", FakeResponse::ok("inside"));
        QVERIFY(other.start());
        m_http.route("/to-other", FakeResponse::redirect(other.url("/inside").toUtf8()));
        HttpClient client(tls());
        client.setRedirectMaximum(5);
        QUrl asked;
        client.setRedirectCheck([&](const QUrl& target) {
            asked = target;
            return false;
        });
        const HttpResult refused = client.get(m_http.url("/to-other"));
        QCOMPARE(refused.failure, HttpFailure::InvalidRequest);
        QCOMPARE(asked, QUrl(other.url("/inside")));
        QCOMPARE(other.exchanges().size(), 0);

        // An empty check restores default following, and the same redirect then reaches the other
        // server.
        client.setRedirectCheck({});
        const HttpResult followed = client.get(m_http.url("/to-other"));
        QVERIFY2(followed.ok(), qPrintable(followed.errorText));
        QCOMPARE(followed.text, QString("inside"));
    }

    // A body over the maximum fails, whether announced or not.
    void aBodyOverTheMaximumFails_data() {
        // The limit is 100000 bytes and is inclusive: a body of exactly that size fits, and 300000
        // fails.
        QTest::addColumn<bool>("announced");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("fits");
        QTest::newRow("announced, too large") << true << 300000 << false;
        QTest::newRow("unannounced, too large") << false << 300000 << false;
        QTest::newRow("announced, at the maximum") << true << 100000 << true;
        QTest::newRow("unannounced, at the maximum") << false << 100000 << true;
    }
    void aBodyOverTheMaximumFails() {
        QFETCH(bool, announced);
        QFETCH(int, size);
        QFETCH(bool, fits);
        FakeResponse response = streamed(size, 16384, 5);
        // With no Content-Length the client cannot refuse up front and must count the bytes as
        // they arrive.
        response.noContentLength = !announced;
        m_http.route("/big", response);
        HttpClient client(tls());
        client.setReadTimeout(5000);
        client.setMaxBodyBytes(100000);
        const HttpResult r = client.get(m_http.url("/big"));
        if (fits) {
            QVERIFY2(r.ok(), qPrintable(r.errorText));
            QCOMPARE(r.body.size(), size);
            return;
        }
        QCOMPARE(r.failure, HttpFailure::TooLarge);
        QVERIFY(r.body.isEmpty());
        // The server notices the cut later, hence QTRY. An announced size lets the client refuse
        // before reading, so the server sends fewer bytes than the body holds.
        QTRY_VERIFY(!m_http.exchanges().isEmpty() && m_http.exchanges().constFirst().cutByClient);
        if (announced) // not read at all
            QVERIFY(m_http.exchanges().constFirst().bodyBytesSent < size);
    }

    // A body that trickles on forever ends at the deadline, whatever the read
    // time-out says; so does a chain of redirects.
    void aRequestEndsAtItsDeadline() {
        // One byte every 100 ms would take about 100 s. The 5 s read time-out never fires because
        // bytes keep coming, so only the 700 ms deadline ends the request.
        m_http.route("/trickle-forever", streamed(1000, 1, 100));
        HttpClient client(tls());
        client.setReadTimeout(5000);
        client.setDeadline(700);
        const HttpResult r = client.get(m_http.url("/trickle-forever"));
        QCOMPARE(r.failure, HttpFailure::DeadlinePassed);
        QVERIFY(!m_http.exchanges().constFirst().completed);

        // The route redirects to itself after 200 ms. With 1000 redirects allowed, the 700 ms
        // deadline stops the loop after a few hops.
        FakeResponse slowHop = FakeResponse::redirect("/slow-hop");
        slowHop.delayMs = 200;
        m_http.route("/slow-hop", slowHop);
        client.setRedirectMaximum(1000);
        QCOMPARE(client.get(m_http.url("/slow-hop")).failure, HttpFailure::DeadlinePassed);
    }

    // Both limits are configuration with generous defaults.
    void theLimitsComeFromConfiguration() {
        // The environment is read when a client is built, so each block builds a new client after
        // changing it.
        const char* bytesName = config::envName(config::Setting::MaxResponseBytes);
        const char* secondsName = config::envName(config::Setting::RequestDeadlineSeconds);
        QCOMPARE(QByteArray(bytesName), QByteArray("FERROVANE_MAX_RESPONSE_BYTES"));
        QCOMPARE(QByteArray(secondsName), QByteArray("FERROVANE_REQUEST_DEADLINE_SECONDS"));
        {
            HttpClient client(tls());
            // The defaults are 64 MiB and 300000 ms. The deadline setting is in seconds, so "2"
            // becomes 2000 ms.
            QCOMPARE(client.maxBodyBytes(), qint64(64) * 1024 * 1024);
            QCOMPARE(client.deadline(), qint64(300000));
        }
        qputenv(bytesName, "1000");
        qputenv(secondsName, "2");
        {
            HttpClient client(tls());
            QCOMPARE(client.maxBodyBytes(), qint64(1000));
            QCOMPARE(client.deadline(), qint64(2000));
            QCOMPARE(client.get(m_http.url("/page")).failure, HttpFailure::None);
            // 1001 bytes is one over the limit of 1000.
            m_http.route("/kilobytes", FakeResponse::ok(QByteArray(1001, 'k')));
            QCOMPARE(client.get(m_http.url("/kilobytes")).failure, HttpFailure::TooLarge);
        }
        // A value that does not parse or is negative falls back to the default.
        qputenv(bytesName, "lots");
        qputenv(secondsName, "-5");
        {
            HttpClient client(tls());
            QCOMPARE(client.maxBodyBytes(), qint64(64) * 1024 * 1024);
            QCOMPARE(client.deadline(), qint64(300000));
        }
        // Unsetting both restores the defaults for later tests.
        qunsetenv(bytesName);
        qunsetenv(secondsName);
    }

    // Each request must end with its own result: the outer transfer keeps its 2000 bytes, only the
    // inner request goes through the proxy, and the client is idle afterwards.
    void nestedRequestsEachGetTheirOwnAnswer() {
        // A command run while a transfer waits changes the proxy and sends a request of its
        // own on the same client.
        m_http.route("/trickle", streamed(2000, 200, 10));
        FakeProxy proxy;
        QVERIFY(proxy.start());
        HttpClient client(tls());
        HttpResult inner;
        bool nested = false;
        HttpWorkEvents events;
        events.work = [&](qint64) {
            // The inner request raises work events too, and the flag keeps it from nesting again.
            if (nested)
                return;
            nested = true;
            client.setProxy({"127.0.0.1", proxy.port(), false, {}, {}});
            inner = client.get(m_http.url("/page"));
        };
        client.setWorkEvents(events);
        const HttpResult outer = client.get(m_http.url("/trickle"));
        QVERIFY2(outer.ok(), qPrintable(outer.errorText));
        QCOMPARE(outer.body.size(), 2000);
        QVERIFY2(inner.ok(), qPrintable(inner.errorText));
        QCOMPARE(inner.text, QString::fromUtf8("<html>caf\xc3\xa9</html>"));
        QCOMPARE(proxy.records().size(), 1);
        QVERIFY(proxy.records().first().target.endsWith("/page"));
        QVERIFY(!client.busy());
    }

    void replyThatArrivedIsNotTimedOutByANestedLoop() {
        // A modal box opened during the wait keeps the waiting loop from returning long after
        // the whole answer came; the read time-out must not turn that answer into a failure.
        FakeResponse late = FakeResponse::ok("arrived");
        // The answer arrives at about 100 ms, inside the nested loop started at 20 ms. The loop
        // holds control until about 720 ms, well past the 300 ms read time-out, yet the result
        // must still be the answer.
        late.delayMs = 100;
        m_http.route("/late", late);
        HttpClient client(tls());
        client.setReadTimeout(300);
        bool opened = false;
        QObject context; // dies with the test, and the timer with it
        QTimer::singleShot(20, &context, [&] {
            opened = true;
            QEventLoop modal;
            QTimer::singleShot(700, &modal, &QEventLoop::quit);
            modal.exec();
        });
        const HttpResult r = client.get(m_http.url("/late"));
        QVERIFY(opened);
        QVERIFY2(r.ok(), qPrintable(r.errorText));
        QCOMPARE(r.text, QString("arrived"));
    }

    void readTimeOutCountsTimeWithoutBytes_data() {
        QTest::addColumn<int>("timeout");
        QTest::addColumn<bool>("ok");
        // 10 pieces, 60 ms apart: longer than the time-out in all, never silent that long.
        QTest::newRow("steady trickle outlasts the time-out") << 300 << true;
        // A 30 ms time-out is shorter than the 60 ms gap between pieces.
        QTest::newRow("silence longer than the time-out") << 30 << false;
    }
    void readTimeOutCountsTimeWithoutBytes() {
        QFETCH(int, timeout);
        QFETCH(bool, ok);
        m_http.route("/trickle", streamed(1000, 100, 60));
        HttpClient client(tls());
        client.setReadTimeout(timeout);
        const HttpResult r = client.get(m_http.url("/trickle"));
        QCOMPARE(r.ok(), ok);
        if (!ok)
            QCOMPARE(r.failure, HttpFailure::TimedOut);
        else
            QCOMPARE(r.body.size(), 1000);
    }

    // A 1500 ms wait for the first byte is far beyond the 100 ms read time-out.
    void aSlowAnswerTimesOut() {
        FakeResponse slow = FakeResponse::ok("late");
        slow.delayMs = 1500;
        m_http.route("/slow", slow);
        HttpClient client(tls());
        client.setReadTimeout(100);
        const HttpResult r = client.get(m_http.url("/slow"));
        QCOMPARE(r.failure, HttpFailure::TimedOut);
    }

    // The connect time-out of 100 ms is shorter than the 400 ms delay, so the GET times out. After
    // the POST's form has gone out, the 3000 ms read time-out applies instead and covers the
    // delay.
    void theConnectTimeOutBoundsTheWaitForFirstBytes() {
        FakeResponse slow = FakeResponse::ok("late");
        slow.delayMs = 400;
        m_http.route("/slow", slow);
        HttpClient client(tls());
        client.setConnectTimeout(100);
        // A GET moves no bytes until the answer begins.
        QCOMPARE(client.get(m_http.url("/slow")).failure, HttpFailure::TimedOut);
        // A POST whose form has gone out is connected: the read time-out applies from then.
        client.setReadTimeout(3000);
        const HttpResult posted = client.postForm(m_http.url("/slow"), "a=1");
        QVERIFY2(posted.ok(), qPrintable(posted.errorText));
    }

    // Each client has its own cookie jar, so a second client sends no cookie.
    void cookiesStayWithTheirClient() {
        HttpClient client(tls());
        QVERIFY(client.get(m_http.url("/setcookie")).ok());
        QCOMPARE(client.get(m_http.url("/cookie")).text, QString("session=42"));
        HttpClient other(tls());
        QCOMPARE(other.get(m_http.url("/cookie")).text, QString());
    }

    // begin gets the announced size, work gets the running byte count, which must rise strictly
    // and end at 5000, and end comes once.
    void workEventsFollowTheBody() {
        m_http.route("/big", streamed(5000, 1000, 5));
        HttpClient client(tls());
        QStringList seen;
        qint64 last = 0;
        bool increasing = true;
        HttpWorkEvents events;
        events.begin = [&](qint64 expected) { seen << QString("begin %1").arg(expected); };
        events.work = [&](qint64 received) {
            increasing = increasing && received > last;
            last = received;
        };
        events.end = [&] { seen << "end"; };
        client.setWorkEvents(events);
        QVERIFY(client.get(m_http.url("/big")).ok());
        QCOMPARE(seen, (QStringList{"begin 5000", "end"}));
        QVERIFY(increasing);
        QCOMPARE(last, qint64(5000));

        seen.clear();
        // A failed connection raises neither begin nor end.
        QVERIFY(!client.get(QString("http://127.0.0.1:%1/").arg(closedPort())).ok());
        QVERIFY(seen.isEmpty()); // no answer, no reading
    }

    // Calling abort() from inside a work event ends the request as Aborted, and the server sees
    // the cut before sending everything.
    void abortCutsTheRunningTransfer() {
        m_http.route("/long", streamed(200000, 1000, 20));
        HttpClient client(tls());
        HttpWorkEvents events;
        events.work = [&](qint64) { client.abort(); };
        client.setWorkEvents(events);
        const HttpResult r = client.get(m_http.url("/long"));
        QCOMPARE(r.failure, HttpFailure::Aborted);
        QTRY_VERIFY(m_http.exchanges().first().cutByClient);
        QVERIFY(m_http.exchanges().first().bodyBytesSent < 200000);

        // A cut from outside the transfer (a Stop click) and a later request that works.
        FakeResponse slow = FakeResponse::ok("late");
        slow.delayMs = 3000;
        m_http.route("/slow", slow);
        // The events are cleared so the abort-in-work handler no longer fires. A timer then aborts
        // during the 3000 ms wait, and the client must still serve the next request.
        client.setWorkEvents({});
        QObject context;
        QTimer::singleShot(50, &context, [&] { client.abort(); });
        QCOMPARE(client.get(m_http.url("/slow")).failure, HttpFailure::Aborted);
        QVERIFY(client.get(m_http.url("/page")).ok());
    }

    // A cut (Stop, the window's close) while a server or proxy that accepted the connection
    // says nothing closes that connection, whatever stage it stood at; the next request goes
    // out on a fresh one.
    void aCutClosesTheConnectionItCuts_data() {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("way"); // "direct", "proxy", or "silent proxy"
        QTest::newRow("http") << false << "direct";
        QTest::newRow("https, handshake unanswered") << true << "direct";
        QTest::newRow("http through the proxy") << false << "proxy";
        QTest::newRow("https tunnelled (CONNECT)") << true << "proxy";
        QTest::newRow("http, silent proxy") << false << "silent proxy";
        QTest::newRow("https, CONNECT unanswered") << true << "silent proxy";
    }
    // silent accepts connections but never answers. In the "silent proxy" rows it acts as the
    // proxy in front of a shared server, and only when it is the server itself does it get a TLS
    // certificate.
    void aCutClosesTheConnectionItCuts() {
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
        HttpClient client(this->tls());
        if (way == "proxy")
            client.setProxy({"127.0.0.1", proxy.port(), false, {}, {}});
        if (way == "silent proxy")
            client.setProxy({"127.0.0.1", silent.port(), false, {}, {}});
        // When silent is the proxy, the target is a shared server, so the first row of each pair
        // depends on which one.
        const QString target =
            way == "silent proxy" ? (tls ? m_https : m_http).url("/page") : silent.url("/page");
        QObject context;
        QTimer poll;
        // Polling every 5 ms waits until silent has accepted a connection, then aborts 100 ms
        // later, so the cut falls while the request is blocked.
        connect(&poll, &QTimer::timeout, &context, [&] {
            if (silent.acceptedConnections() > 0) {
                poll.stop();
                // Time for the request to settle into its wait, as before a Stop click.
                QTimer::singleShot(100, &context, [&] { client.abort(); });
            }
        });
        poll.start(5);
        QCOMPARE(client.get(target).failure, HttpFailure::Aborted);
        // Exactly one connection was accepted, and the client must close that same one. The
        // working proxy must also drop its side.
        QCOMPARE(silent.acceptedConnections(), 1);
        QTRY_COMPARE(silent.connectionsClosedByClient(), 1);
        if (way == "proxy")
            QTRY_COMPARE(proxy.openConnections(), 0);

        // After the silence ends, direct and proxied rows must show a second accepted connection,
        // proving that the retry did not reuse the cut one. The silent-proxy row switches to the
        // working proxy and gets the shared page.
        silent.staySilent(false);
        if (way == "silent proxy")
            client.setProxy({"127.0.0.1", proxy.port(), false, {}, {}});
        const HttpResult again = client.get(target);
        QVERIFY2(again.ok(), qPrintable(again.errorText));
        QCOMPARE(again.text, way == "silent proxy" ? QString::fromUtf8("<html>caf\xc3\xa9</html>")
                                                   : QString("fresh"));
        if (way != "silent proxy")
            QCOMPARE(silent.acceptedConnections(), 2);
    }

    void tlsTrustsOnlyTheConfiguredChainAndName_data() {
        QTest::addColumn<QString>("identity");
        QTest::addColumn<bool>("ok");
        QTest::newRow("trusted CA, 127.0.0.1") << "trusted" << true;
        QTest::newRow("untrusted CA") << "stranger" << false;
        QTest::newRow("trusted CA, another host name") << "otherhost" << false;
        QTest::newRow("trusted CA, expired") << "expired" << false;
    }
    // Each failure must be reported as Tls and unreachable, with no request recorded, because
    // verification fails before the server reads anything.
    void tlsTrustsOnlyTheConfiguredChainAndName() {
        QFETCH(QString, identity);
        QFETCH(bool, ok);
        CertifiedKey key;
        if (identity == "trusted")
            key = m_ca->issue({"IP:127.0.0.1"});
        else if (identity == "stranger")
            key = m_strangerCa->issue({"IP:127.0.0.1", "DNS:localhost"});
        else if (identity == "otherhost")
            key = m_ca->issue({"DNS:other.example"});
        else
            key = m_ca->issue({"IP:127.0.0.1"}, -1);
        FakeHttpServer server;
        server.route("/page", FakeResponse::ok("secret"));
        server.useTls(key);
        QVERIFY(server.start());
        HttpClient client(tls());
        client.setReadTimeout(5000);
        const HttpResult r = client.get(server.url("/page"));
        QCOMPARE(r.ok(), ok);
        if (!ok) {
            QCOMPARE(r.failure, HttpFailure::Tls);
            QVERIFY(r.unreachable);
            QVERIFY(server.exchanges().isEmpty());
        }
    }

    // The credentials reach the proxy once and as typed (UTF-8 outside Latin-1), in the
    // request itself or in the CONNECT of a tunnel, and never reach the server.
    void proxyCredentialsReachTheProxyAsTyped_data() {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        const QString user = QString::fromUtf8("us\xc3\xa9r");
        const QString password =
            QString::fromUtf8("\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c\xe2\x82\xac");
        QTest::newRow("http through the proxy") << false << "alice"
                                                << "s3cret:x";
        QTest::newRow("https tunnelled (CONNECT)") << true << "alice"
                                                   << "s3cret:x";
        QTest::newRow("http, beyond Latin-1") << false << user << password;
        QTest::newRow("CONNECT, beyond Latin-1") << true << user << password;
    }
    void proxyCredentialsReachTheProxyAsTyped() {
        QFETCH(bool, tls);
        QFETCH(QString, user);
        QFETCH(QString, password);
        // A reference to a shared server, so its records were cleared by init().
        FakeHttpServer& target = tls ? m_https : m_http;
        FakeProxy proxy;
        proxy.requireCredentials(user, password);
        QVERIFY(proxy.start());
        HttpClient client(this->tls());
        client.setReadTimeout(5000);
        client.setProxy({"127.0.0.1", proxy.port(), true, user, password});
        const HttpResult r = client.get(target.url("/page"));
        QVERIFY2(r.ok(), qPrintable(r.errorText));
        // The proxy sees one request with exactly one Proxy-Authorization header. That request is
        // the GET itself over plain HTTP and the CONNECT for TLS, and the target server never
        // receives the header.
        QCOMPARE(proxy.records().size(), 1);
        const ProxyRecord& seen = proxy.records().first();
        QCOMPARE(seen.outcome, ProxyRecord::Outcome::Forwarded);
        QCOMPARE(seen.user, user);
        QCOMPARE(seen.password, password);
        QCOMPARE(seen.proxyAuthorizationHeaders, 1);
        QCOMPARE(seen.method, QByteArray(tls ? "CONNECT" : "GET"));
        QCOMPARE(target.exchanges().size(), 1);
        QVERIFY(!target.exchanges().first().request.hasHeader("Proxy-Authorization"));
    }

    // A proxy that refuses the credentials gets them once per request: the request ends with
    // the reason instead of offering them again without end.
    void refusedCredentialsAreOfferedOnce_data() {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("authenticate");
        QTest::newRow("http through the proxy") << false << true;
        QTest::newRow("https tunnelled (CONNECT)") << true << true;
        QTest::newRow("http, no credentials") << false << false;
        QTest::newRow("CONNECT, no credentials") << true << false;
    }
    // Two rounds show that each request offers the credentials once, not that the first refusal
    // sticks. The records grow by one per request, and the 5 s deadline bounds any retry loop.
    void refusedCredentialsAreOfferedOnce() {
        QFETCH(bool, tls);
        QFETCH(bool, authenticate);
        FakeProxy proxy;
        proxy.requireCredentials("alice", "right");
        QVERIFY(proxy.start());
        HttpClient client(this->tls());
        client.setReadTimeout(5000);
        client.setDeadline(5000);
        client.setProxy({"127.0.0.1", proxy.port(), authenticate, "alice", "wrong"});
        for (int request = 1; request <= 2; ++request) {
            const HttpResult r = client.get((tls ? m_https : m_http).url("/page"));
            QCOMPARE(r.failure, HttpFailure::Proxy);
            QCOMPARE(r.errorText, QString("authentication refused"));
            QVERIFY(r.unreachable);
            QVERIFY(r.proxyFault);
            QCOMPARE(proxy.records().size(), request);
            const ProxyRecord& seen = proxy.records().last();
            QCOMPARE(seen.outcome, ProxyRecord::Outcome::Challenged);
            // Without authentication the proxy sees no header and records an empty password.
            QCOMPARE(seen.password, QString(authenticate ? "wrong" : ""));
            QCOMPARE(seen.proxyAuthorizationHeaders, authenticate ? 1 : 0);
        }
        QVERIFY(m_http.exchanges().isEmpty() && m_https.exchanges().isEmpty());
    }

    // The steps run in order on one client. A cookie is set directly, then the proxy accepts
    // credentials, then the same proxy with credentials off must see no header at all, then with
    // no proxy the request goes direct and still carries the cookie.
    void proxyChangesLeaveNothingStale() {
        FakeProxy proxy;
        proxy.requireCredentials("alice", "secret");
        QVERIFY(proxy.start());
        HttpClient client(tls());
        client.setReadTimeout(5000);
        QVERIFY(client.get(m_http.url("/setcookie")).ok());

        client.setProxy({"127.0.0.1", proxy.port(), true, "alice", "secret"});
        QVERIFY(client.get(m_http.url("/page")).ok());

        // Credentials switched off, same proxy: the challenge finds none to answer with.
        proxy.clearRecords();
        client.setProxy({"127.0.0.1", proxy.port(), false, "alice", "secret"});
        QCOMPARE(client.get(m_http.url("/page")).failure, HttpFailure::Proxy);
        QVERIFY(!proxy.records().isEmpty());
        for (const ProxyRecord& record : proxy.records())
            QVERIFY2(record.proxyAuthorization.isEmpty(), record.proxyAuthorization.constData());

        // No proxy at all: straight to the server, with the cookie kept across the changes.
        proxy.clearRecords();
        m_http.clearRecords();
        client.setProxy({});
        const HttpResult direct = client.get(m_http.url("/cookie"));
        QVERIFY(direct.ok());
        QCOMPARE(direct.text, QString("session=42"));
        QVERIFY(proxy.records().isEmpty());
        // A direct request uses a path target starting with '/', unlike the absolute address sent
        // through a proxy.
        QVERIFY(m_http.exchanges().first().request.target.startsWith('/'));
    }

    // A proxy that closes the connection while the tunnel is set up fails the request at once,
    // as a proxy failure, instead of leaving it to the read time-out.
    void aProxyClosingDuringTheTunnelSetUpFailsAtOnce_data() {
        QTest::addColumn<bool>("overTls");
        QTest::newRow("https: CONNECT tunnel") << true;
        QTest::newRow("http through the proxy") << false;
    }
    void aProxyClosingDuringTheTunnelSetUpFailsAtOnce() {
        QFETCH(bool, overTls);
        FakeProxy proxy;
        proxy.hangUpEveryConnection();
        QVERIFY(proxy.start());
        HttpClient client(tls());
        // With a ten-minute read time-out, only the reported hang-up can end the request quickly.
        client.setReadTimeout(10 * 60 * 1000); // only the failure itself can end the request
        client.setProxy({"127.0.0.1", proxy.port(), false, {}, {}});
        const HttpResult r = client.get((overTls ? m_https : m_http).url("/page"));
        QVERIFY(!r.ok());
        // The tunnel case fails as Proxy, and the plain case as Connection.
        QCOMPARE(r.failure, overTls ? HttpFailure::Proxy : HttpFailure::Connection);
        QVERIFY(proxy.hungUpConnections() >= 1);
    }

    // The cookie store of a long-lived client stays bounded; the cookies set last stay.
    void theCookieStoreKeepsTheNewestCookies() {
        // Capacity 3. After c0 to c4, c2, c3 and c4 remain. Setting c2 again orders them c3, c4,
        // c2, and adding c5 drops c3, leaving c2, c4 and c5.
        BoundedCookieJar jar(3);
        const QUrl site("http://127.0.0.1/");
        for (int i = 0; i < 5; ++i)
            jar.setCookiesFromUrl(
                {QNetworkCookie(QString("c%1").arg(i).toLatin1(), QByteArray("v"))}, site);
        // Set again: moves to the newest end.
        jar.setCookiesFromUrl({QNetworkCookie("c2", "again")}, site);
        jar.setCookiesFromUrl({QNetworkCookie("c5", "v")}, site);
        QCOMPARE(jar.count(), 3);
        QStringList names;
        for (const QNetworkCookie& cookie : jar.cookiesForUrl(site))
            names << QString::fromLatin1(cookie.name());
        names.sort();
        QCOMPARE(names, (QStringList{"c2", "c4", "c5"}));
    }

    // A run keeps a task whose services gave no answer at all, and drops one that was
    // answered with a failure: the result tells the two apart.
    void aFailureBeforeAnyAnswerIsUnreachable_data() {
        QTest::addColumn<QString>("server"); // http, https, or a port where nobody listens
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("proxy"); // none, closed, hangUp, fail502, credentials, badPort
        QTest::addColumn<int>("failure");
        QTest::addColumn<bool>("unreachable");
        // unreachable is true when no server answer began, even when a proxy answered.
        const auto row = [](const char* name, const char* server, const char* path,
                            const char* proxy, HttpFailure failure, bool unreachable) {
            QTest::newRow(name) << server << path << proxy << int(failure) << unreachable;
        };
        row("nobody listening", "nobody", "/page", "none", HttpFailure::Connection, true);
        row("closed before any answer", "http", "/hangup", "none", HttpFailure::Connection, true);
        row("plain http to a TLS port", "plainToTls", "/page", "none", HttpFailure::Connection,
            true);
        row("TLS to a plain port", "tlsToPlain", "/page", "none", HttpFailure::Connection, true);
        row("silent until the read time-out", "http", "/silent", "none", HttpFailure::TimedOut,
            true);
        row("silent after the answer began", "http", "/stalls", "none", HttpFailure::TimedOut,
            false);
        row("500", "http", "/broken", "none", HttpFailure::HttpStatus, false);
        row("404 over TLS", "https", "/missing", "none", HttpFailure::HttpStatus, false);
        row("proxy: nobody listening", "https", "/page", "closed", HttpFailure::Connection, true);
        row("proxy hangs up a tunnel", "https", "/page", "hangUp", HttpFailure::Proxy, true);
        row("proxy hangs up a plain request", "http", "/page", "hangUp", HttpFailure::Connection,
            true);
        row("proxy refuses the tunnel with 502", "https", "/page", "fail502",
            HttpFailure::Connection, true);
        // Over plain HTTP the proxy's gateway error stands where the server's answer would.
        row("proxy answers a plain request with 502", "http", "/page", "fail502",
            HttpFailure::HttpStatus, true);
        row("proxy wants other credentials", "http", "/page", "credentials", HttpFailure::Proxy,
            true);
        row("proxy port out of range", "https", "/page", "badPort", HttpFailure::InvalidRequest,
            true);
    }
    void aFailureBeforeAnyAnswerIsUnreachable() {
        QFETCH(QString, server);
        QFETCH(QString, path);
        QFETCH(QString, proxy);
        QFETCH(int, failure);
        QFETCH(bool, unreachable);
        // /silent sends nothing for 2 s, and /stalls sends one piece and then waits 2 s. Both
        // outlast the 300 ms read time-out, but only /silent has sent nothing.
        FakeResponse silent = FakeResponse::ok("late");
        silent.delayMs = 2000;
        m_http.route("/silent", silent);
        m_http.route("/stalls", streamed(1000, 100, 2000));
        QString url;
        // plainToTls speaks HTTP to the TLS port, and tlsToPlain speaks TLS to the plain one.
        if (server == "nobody")
            url = QString("http://127.0.0.1:%1%2").arg(closedPort()).arg(path);
        else if (server == "plainToTls")
            url = QString("http://127.0.0.1:%1%2").arg(m_https.port()).arg(path);
        else if (server == "tlsToPlain")
            url = QString("https://127.0.0.1:%1%2").arg(m_http.port()).arg(path);
        else
            url = (server == "https" ? m_https : m_http).url(path);

        // The proxy starts in every row, even when the client is not pointed at it.
        FakeProxy fake;
        if (proxy == "hangUp")
            fake.hangUpEveryConnection();
        else if (proxy == "fail502")
            fake.failEverything(502);
        else if (proxy == "credentials")
            fake.requireCredentials("alice", "right");
        QVERIFY(fake.start());
        HttpClient client(tls());
        client.setReadTimeout(300);
        if (proxy == "closed")
            client.setProxy({"127.0.0.1", closedPort(), false, {}, {}});
        else if (proxy == "credentials")
            client.setProxy({"127.0.0.1", fake.port(), true, "alice", "wrong"});
        else if (proxy == "badPort")
            client.setProxy({"127.0.0.1", 70000, false, {}, {}});
        else if (proxy != "none")
            client.setProxy({"127.0.0.1", fake.port(), false, {}, {}});

        const HttpResult r = client.get(url);
        QCOMPARE(int(r.failure), failure);
        QCOMPARE(r.unreachable, unreachable);
        QVERIFY(!r.errorText.isEmpty());
    }

    // An error status names the whole address in Qt's own text, a service's credentials in
    // its query included: only the server's words are told.
    void anErrorStatusIsToldWithoutTheAddress() {
        // The query carries credential-like values. The error text must hold only the server's
        // reason phrase.
        HttpClient client(tls());
        const HttpResult r = client.get(m_https.url("/missing?app_id=SECRET&app_code=CODE"));
        QCOMPARE(r.failure, HttpFailure::HttpStatus);
        QCOMPARE(r.status, 404);
        QCOMPARE(r.statusText, QString("Not Found"));
        QCOMPARE(r.errorText, QString("server replied: Not Found"));
    }

    // An out-of-range proxy port is refused before anything is sent.
    void aProxyPortOutOfRangeIsRefused() {
        HttpClient client(tls());
        client.setProxy({"127.0.0.1", 70000, false, {}, {}});
        QCOMPARE(client.get(m_http.url("/page")).failure, HttpFailure::InvalidRequest);
        QVERIFY(m_http.exchanges().isEmpty());
    }

    // A public address never leads a request into loopback, private or link-local addresses,
    // by a literal or by a name that resolves there, whatever the caller's own check allows;
    // services on loopback may redirect among themselves. The stand-ins carry names through a
    // proxy that delivers those names to 127.0.0.1, and the table says where the names lie.
    void redirectsFollowTheLinkRule_data() {
        QTest::addColumn<QString>("from"); // the host that redirects
        QTest::addColumn<QString>("to");   // {inside}: the port of the stand-in behind it
        QTest::addColumn<bool>("followed");
        const QString pub = "svc.public.test";
        const QString loop = "127.0.0.1";
        QTest::newRow("public to loopback") << pub << "http://127.0.0.1:{inside}/secret" << false;
        QTest::newRow("public to localhost") << pub << "http://localhost:{inside}/secret" << false;
        QTest::newRow("public to 10/8") << pub << "http://10.1.2.3/secret" << false;
        QTest::newRow("public to 192.168/16") << pub << "http://192.168.1.1/secret" << false;
        QTest::newRow("public to link-local")
            << pub << "http://169.254.169.254/latest/meta-data/" << false;
        QTest::newRow("public to a name resolving to loopback")
            << pub << "http://intranet.corp.test:{inside}/secret" << false;
        QTest::newRow("public to a name with one private address among public ones")
            << pub << "http://mixed.corp.test:{inside}/secret" << false;
        QTest::newRow("public to public")
            << pub << "http://cdn.public.test:{inside}/secret" << true;
        QTest::newRow("loopback to loopback") << loop << "http://127.0.0.1:{inside}/secret" << true;
        QTest::newRow("loopback to a name resolving to loopback")
            << loop << "http://intranet.corp.test:{inside}/secret" << true;
        QTest::newRow("loopback to private") << loop << "http://10.1.2.3/secret" << false;
    }
    // The caller's check allows everything, so only the link rule can refuse. The proxy sees one
    // request for the origin's redirect and a second only when the step is followed. A refused run
    // keeps finalUrl on the origin's port.
    void redirectsFollowTheLinkRule() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, followed);
        FakeHttpServer origin;
        FakeHttpServer inside;
        inside.route("/secret", FakeResponse::ok("secret"));
        QVERIFY(origin.start());
        QVERIFY(inside.start());
        to.replace("{inside}", QString::number(inside.port()));
        origin.route("/go", FakeResponse::redirect(to.toUtf8()));
        FakeProxy proxy;
        for (const char* name :
             {"svc.public.test", "cdn.public.test", "intranet.corp.test", "mixed.corp.test"})
            proxy.deliverName(name);
        QVERIFY(proxy.start());
        test::NameTable names;
        names.addresses = {{"svc.public.test", {"203.0.113.7"}},
                           {"cdn.public.test", {"203.0.113.8"}},
                           {"intranet.corp.test", {"127.0.0.1"}},
                           {"mixed.corp.test", {"203.0.113.9", "10.0.0.3"}}};

        HttpClient client(tls());
        client.setRedirectMaximum(5);
        client.setProxy({"127.0.0.1", proxy.port(), false, {}, {}});
        client.setHostLookup(names.resolver());
        client.setRedirectCheck([](const QUrl&) { return true; });
        const HttpResult r = client.get(QString("http://%1:%2/go").arg(from).arg(origin.port()));
        QCOMPARE(r.ok(), followed);
        QCOMPARE(inside.exchanges().size(), followed ? 1 : 0);
        QCOMPARE(proxy.records().size(), followed ? 2 : 1); // a refused step is never sent
        if (followed) {
            QCOMPARE(r.text, QString("secret"));
        } else {
            QCOMPARE(r.failure, HttpFailure::InvalidRequest);
            QCOMPARE(r.finalUrl.port(), int(origin.port()));
        }
    }

    // Each step is judged against the answer that made it: a loopback service may send the
    // request to a public site, which may not send it on into loopback.
    void eachRedirectIsJudgedByTheAnswerThatMadeIt() {
        FakeHttpServer inside;
        inside.route("/secret", FakeResponse::ok("secret"));
        FakeHttpServer origin;
        QVERIFY(inside.start());
        QVERIFY(origin.start());
        origin.route("/go",
                     FakeResponse::redirect(
                         QString("http://cdn.public.test:%1/bounce").arg(origin.port()).toUtf8()));
        origin.route("/bounce", FakeResponse::redirect(inside.url("/secret").toUtf8()));
        FakeProxy proxy;
        proxy.deliverName("cdn.public.test");
        QVERIFY(proxy.start());
        test::NameTable names;
        names.addresses = {{"cdn.public.test", {"203.0.113.8"}}};
        HttpClient client(tls());
        client.setRedirectMaximum(5);
        client.setProxy({"127.0.0.1", proxy.port(), false, {}, {}});
        client.setHostLookup(names.resolver());
        const HttpResult r = client.get(origin.url("/go"));
        QCOMPARE(r.failure, HttpFailure::InvalidRequest);
        QCOMPARE(origin.countFor("/bounce"), 1);
        QCOMPARE(inside.exchanges().size(), 0);
    }

    // A redirect's lookups belong to its request: a silent name server holds it no longer
    // than what is left of the deadline, and abort() ends the wait.
    void aRedirectsLookupEndsWithItsRequest_data() {
        QTest::addColumn<bool>("abort"); // else the deadline ends it
        QTest::newRow("deadline") << false;
        QTest::newRow("abort") << true;
    }
    // Every name lookup stays unanswered. The deadline rows allow 600 ms, and the abort rows abort
    // at 200 ms under a 60 s deadline. The silent name is asked once, the wait stays within the
    // deadline, and only an abort ends it early. The proxy sees only the first request.
    void aRedirectsLookupEndsWithItsRequest() {
        QFETCH(bool, abort);
        m_http.route("/to-silent", FakeResponse::redirect("http://silent.public.test/next"));
        // Nothing gets past the proxy: the silent name is never asked of a real resolver.
        FakeProxy proxy;
        QVERIFY(proxy.start());
        test::NameTable names;
        names.silent = [](const QString&) { return true; };
        HttpClient client(tls());
        client.setRedirectMaximum(5);
        client.setDeadline(abort ? 60000 : 600);
        client.setProxy({"127.0.0.1", proxy.port(), false, {}, {}});
        client.setHostLookup(names.resolver());
        QObject context;
        if (abort)
            QTimer::singleShot(200, &context, [&] { client.abort(); });
        const HttpResult r = client.get(m_http.url("/to-silent"));
        QCOMPARE(names.asked, QStringList{"silent.public.test"});
        QCOMPARE(r.failure, abort ? HttpFailure::Aborted : HttpFailure::DeadlinePassed);
        QVERIFY(names.silentWaits.first() <= 600 || abort);
        QCOMPARE(names.endedEarly, abort);
        QCOMPARE(proxy.records().size(), 1);
    }
};

FERROVANE_TEST(HttpClientTest)
#include "HttpClientTest.moc"
