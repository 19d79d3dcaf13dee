#include "fakes/FakeHttpServer.h"
#include "platform/HttpClient.h"
#include "platform/TlsTrust.h"
#include "support/TestMain.h"

#include <QTest>

using namespace ferrovane;
using namespace ferrovane::fakes;

// The stand-in itself: its records stay sound whatever the connections of earlier tests do.
class FakeHttpServerTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A connection still answering when the records are cleared (as a test's init() does) used
    // to write into a record that was gone, or into the next test's first record.
    void clearingTheRecordsDuringAnAnswerKeepsTheNewRecordsSound() {
        FakeHttpServer server;
        FakeResponse slow = FakeResponse::ok(QByteArray(200, 's'), "text/plain");
        slow.chunkSize = 20;
        slow.chunkPauseMs = 20;
        server.route("/slow", slow);
        server.route("/fast", FakeResponse::ok("fast"));
        QVERIFY(server.start());

        HttpClient later(ClientTlsConfiguration());
        HttpResult fast;
        bool cleared = false;
        connect(
            &server, &FakeHttpServer::requestReceived, this,
            [&](int index) {
                if (cleared || server.exchanges().at(index).request.path() != "/slow")
                    return;
                cleared = true;
                server.clearRecords();
                fast = later.get(server.url("/fast"));
            },
            Qt::QueuedConnection);

        HttpClient first(ClientTlsConfiguration());
        const HttpResult slowResult = first.get(server.url("/slow"));
        QVERIFY2(slowResult.ok(), qPrintable(slowResult.errorText));
        QCOMPARE(slowResult.body.size(), 200);
        QVERIFY(cleared);
        QVERIFY2(fast.ok(), qPrintable(fast.errorText));

        QCOMPARE(server.exchanges().size(), 1);
        const FakeExchange& record = server.exchanges().constFirst();
        QCOMPARE(record.request.path(), QString("/fast"));
        QCOMPARE(record.bodyBytesSent, qint64(4));
        QVERIFY(record.completed);
        QVERIFY(!record.cutByClient);
    }
};

FERROVANE_TEST(FakeHttpServerTest)
#include "FakeHttpServerTest.moc"
