#include "app/StatusBarMirror.h"
#include "app/StatusPanel.h"
#include "common/RunState.h"
#include "common/Settings.h"
#include "engine/Downloader.h"
#include "fakes/FakeHttpServer.h"
#include "support/ActivityTexts.h"
#include "support/EventCounter.h"
#include "support/TestMain.h"

#include <QAccessible>
#include <QEvent>
#include <QHelpEvent>
#include <QProgressBar>
#include <QTest>
#include <QToolTip>
#include <QWidget>

using namespace ferrovane;
using namespace ferrovane::fakes;
using namespace ferrovane::test;

namespace {

quint32 g_now = 1000;
quint32 frozenClock() {
    return g_now;
}

// A view mirrored onto panels and a bar of a shown window, on a clock that moves only when a
// test moves it.
struct Mirrored {
    RunView view;
    QWidget window;
    StatusBarMirror::Panels panels{};
    QProgressBar* gauge = new QProgressBar(&window);
    StatusBarMirror* mirror = nullptr;

    Mirrored() {
        for (size_t p = 0; p < panels.size(); ++p) {
            panels[p] = new StatusPanel(QString(), 200, &window);
            panels[p]->setGeometry(0, int(p) * 20, 200, 20);
        }
        gauge->setGeometry(0, 130, 200, 20);
        mirror = new StatusBarMirror(view, panels, gauge, &window, &frozenClock);
        window.resize(220, 160);
        window.show();
    }
    StatusPanel* activity() const { return panels[RunView::ActivityPanel]; }
};

} // namespace

class StatusBarMirrorTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void panelsStartWithTheViewsTexts() {
        Mirrored m;
        QCOMPARE(m.panels[RunView::PagePanel]->text(), QString("Page:"));
        QCOMPARE(m.panels[RunView::CountPanel]->text(), QString("0 items listed"));
        QCOMPARE(m.panels[RunView::ProgressLabelPanel]->text(), QString("Progress:"));
        // Screen readers read a panel as they read a label.
        QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(m.panels[1]);
        QVERIFY(panel != nullptr);
        QCOMPARE(panel->role(), QAccessible::StaticText);
        QCOMPARE(panel->text(QAccessible::Name), QString("Page:"));
    }

    // The panel cuts a long text at its edge; the cut-off end (the reason) is still there to
    // read, as the panel's tool tip.
    void aTextCutAtThePanelsEdgeShowsWholeAsItsToolTip_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tip");
        const QString cut = "Connection failed: 50 tasks kept. Check the connection and the "
                            "proxy settings, then press Start to go on. 5 tasks in a row got no "
                            "answer (places: connection refused).";
        QTest::newRow("cut") << cut << cut;
        QTest::newRow("fits") << "Data saved!" << QString();
    }
    void aTextCutAtThePanelsEdgeShowsWholeAsItsToolTip() {
        QFETCH(QString, text);
        QFETCH(QString, tip);
        StatusPanel panel(text, 200);
        panel.resize(200, 20);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), panel.mapToGlobal(QPoint(5, 5)));
        QVERIFY(QCoreApplication::sendEvent(&panel, &help));
        QTRY_COMPARE(QToolTip::text(), tip);
        QToolTip::hideText();
    }

    void aBurstShowsItsFirstTextAtOnceAndItsLastAtTheIntervalsEnd() {
        Mirrored m;
        g_now += StatusBarMirror::Interval; // quiet since the panels were filled
        m.view.setStatusText(RunView::ActivityPanel, "text 0");
        QCOMPARE(m.activity()->text(), QString("text 0"));
        for (int i = 1; i <= 500; ++i)
            m.view.setStatusText(RunView::ActivityPanel, QString("text %1").arg(i));
        m.view.setStatusText(RunView::CountPanel, "7 items listed");
        QCOMPARE(m.activity()->text(), QString("text 0")); // the burst waits
        QTRY_COMPARE(m.activity()->text(), QString("text 500"));
        QCOMPARE(m.panels[RunView::CountPanel]->text(), QString("7 items listed"));

        // After a quiet interval the next text shows at once again.
        g_now += StatusBarMirror::Interval;
        m.view.setStatusText(RunView::ActivityPanel, "Data saved!");
        QCOMPARE(m.activity()->text(), QString("Data saved!"));
    }

    // A text that waited for the interval was drawn only by the event loop's timer: work that
    // went on through ProcessMessages() alone replaced it before the timer came, so "Waiting
    // random time..." with no wait was never drawn.
    void aTextDueAtAMessagePointIsDrawnThere() {
        Mirrored m;
        QVERIFY(QTest::qWaitForWindowExposed(&m.window));
        PaintedTexts painted(m.activity(), [&] { return m.activity()->text(); });
        FakeHttpServer server;
        server.route("/page", FakeResponse::ok("hello"));
        QVERIFY(server.start());
        Settings settings;
        settings.RandomDelay = "0";
        RunState state;
        Downloader downloader(settings, state, m.view);

        g_now += StatusBarMirror::Interval;
        m.view.setStatusText(RunView::ActivityPanel, "Getting web resource...No Proxy");
        QTRY_COMPARE(painted.texts.value(painted.texts.size() - 1),
                     QString("Getting web resource...No Proxy"));
        m.view.setStatusText(RunView::ActivityPanel, QString()); // within the interval: waits
        // The interval passes while the program works without the event loop.
        connect(&m.view, &RunView::statusTextChanged, this, [](int, const QString& text) {
            if (text == "Waiting random time...")
                g_now += StatusBarMirror::Interval;
        });
        QString page;
        QVERIFY(downloader.download(server.url("/page"), page, false));
        QCOMPARE(page, QString("hello"));
        QVERIFY2(painted.texts.contains("Waiting random time..."),
                 qPrintable(painted.texts.join(" | ")));
    }

    void showNowDrawsTheWaitingTextBeforeItReturns() {
        Mirrored m;
        QVERIFY(QTest::qWaitForWindowExposed(&m.window));
        PaintedTexts painted(m.activity(), [&] { return m.activity()->text(); });
        g_now += StatusBarMirror::Interval;
        m.view.setStatusText(RunView::ActivityPanel, "Process aborted by user."); // not drawn yet
        m.view.setStatusText(RunView::ActivityPanel, "Saving data automatically..."); // waits
        m.view.showNow();
        QCOMPARE(m.activity()->text(), QString("Saving data automatically..."));
        QCOMPARE(painted.texts.value(painted.texts.size() - 1),
                 QString("Saving data automatically..."));
        // And when the text was already taken at once, it is still drawn before the work.
        g_now += StatusBarMirror::Interval;
        m.view.setStatusText(RunView::ActivityPanel, "Wait...loading tasks...");
        m.view.showNow();
        QCOMPARE(painted.texts.value(painted.texts.size() - 1), QString("Wait...loading tasks..."));
    }

    void theGaugeTakesItsLastStateAndIsNeverRepaintedOnTheSpot() {
        Mirrored m;
        QVERIFY(QTest::qWaitForWindowExposed(&m.window));
        EventCounter paints(QEvent::Paint);
        m.gauge->installEventFilter(&paints);
        g_now += StatusBarMirror::Interval;
        m.view.setGaugeMax(200); // shown at once
        QCOMPARE(m.gauge->maximum(), 200);
        for (int position = 1; position <= 200; ++position)
            m.view.setGaugePosition(position);
        QCOMPARE(m.gauge->value(), 0);
        QTRY_COMPARE(m.gauge->value(), 200);

        // A flush that moves the bar the whole way leaves the painting to the event loop.
        QTRY_VERIFY(paints.count > 0);
        const int paintsBefore = paints.count;
        g_now += StatusBarMirror::Interval;
        m.view.setGaugePosition(0);
        QCOMPARE(m.gauge->value(), 0);
        QCOMPARE(paints.count, paintsBefore);
        QTRY_VERIFY(paints.count > paintsBefore);
    }
};

FERROVANE_TEST(StatusBarMirrorTest)
#include "StatusBarMirrorTest.moc"
