#include "common/MessagePump.h"
#include "support/TestMain.h"

#include <QTest>
#include <QTimer>

using namespace ferrovane;

namespace {

quint32 g_tick = 0;
quint32 g_step = 0;
int g_reads = 0;

quint32 fakeTicks() {
    ++g_reads;
    const quint32 now = g_tick;
    g_tick += g_step; // wraps like the system counter
    return now;
}

} // namespace

class DelayTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void waitsTheWholeTimeAcrossWraps_data() {
        QTest::addColumn<quint32>("start");
        QTest::addColumn<quint32>("step");
        QTest::addColumn<int>("milliseconds");
        QTest::addColumn<int>("reads");
        QTest::newRow("zero reads twice") << 1000u << 50u << 0 << 2;
        QTest::newRow("negative reads twice") << 1000u << 50u << -5 << 2;
        QTest::newRow("plain") << 1000u << 100u << 1000 << 11;
        QTest::newRow("wraps during the wait") << 0xFFFFFF00u << 100u << 1000 << 11;
        QTest::newRow("starts above 2^31") << 0x80000010u << 250u << 1000 << 5;
        QTest::newRow("largest wait") << 0u << 0x40000000u << 2147483647 << 3;
    }
    void waitsTheWholeTimeAcrossWraps() {
        QFETCH(quint32, start);
        QFETCH(quint32, step);
        QFETCH(int, milliseconds);
        QFETCH(int, reads);
        g_tick = start;
        g_step = step;
        g_reads = 0;
        Delay(milliseconds, &fakeTicks);
        QCOMPARE(g_reads, reads);
    }

    void processesWaitingMessagesAtLeastOnce() {
        bool ran = false;
        QObject context; // dies with the test, and the timer with it
        QTimer::singleShot(0, &context, [&] { ran = true; });
        g_step = 0;
        Delay(0, &fakeTicks);
        QVERIFY(ran);
    }

    void throttledPumpLooksAtMostOncePerInterval() {
        g_step = 0;
        g_tick = 0xFFFFFFFEu; // the interval spans the counter's wrap
        ThrottledMessagePump pump(5, &fakeTicks);
        int ran = 0;
        QObject context;
        const auto post = [&] { QTimer::singleShot(0, &context, [&] { ++ran; }); };
        post();
        QVERIFY(pump.processMessages()); // the first look is never skipped
        QCOMPARE(ran, 1);
        post();
        g_tick += 4;
        QVERIFY(!pump.processMessages());
        QCOMPARE(ran, 1);
        g_tick += 1;
        QVERIFY(pump.processMessages());
        QCOMPARE(ran, 2);
    }

    void commandsRunInsideTheWait() {
        // A click during the wait runs as a message inside it; the wait still lasts.
        int clicks = 0;
        QObject context;
        // Due at once, so a slow machine cannot let the whole wait pass before it is seen.
        QTimer::singleShot(0, &context, [&] { ++clicks; });
        const quint32 before = TickCount();
        Delay(60);
        QCOMPARE(clicks, 1);
        QVERIFY(TickCount() - before >= 60);
    }

    // A Stop clicked during the download routine's wait ends it; without one it lasts.
    void delayUnlessEndsWhenAsked() {
        bool stop = false;
        QObject context;
        QTimer::singleShot(10, &context, [&] { stop = true; });
        // Far longer than the test may take: only the stop can end it.
        DelayUnless(10 * 60 * 1000, [&] { return stop; });
        QVERIFY(stop);
        const quint32 before = TickCount();
        DelayUnless(30, [] { return false; });
        QVERIFY(TickCount() - before >= 30);
    }
};

FERROVANE_TEST(DelayTest)
#include "DelayTest.moc"
