#include "common/RunView.h"
#include "support/TestMain.h"

#include <QSignalSpy>
#include <QTest>

using namespace ferrovane;

class RunViewTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Loops set the gauge once per row; the bar must hear only of moves it can show.
    void gaugeTellsOnlyWhatTheBarShows() {
        RunView view;
        QSignalSpy moves(&view, &RunView::gaugeChanged);
        view.setGaugeMax(100);
        view.setGaugePosition(0);
        QCOMPARE(moves.size(), 0);
        view.setGaugePosition(7);
        view.setGaugePosition(7);
        view.setGaugePosition(200); // held at the max
        view.setGaugePosition(100);
        QCOMPARE(moves.size(), 2);
        view.setGaugeMax(50); // the position follows the max down
        QCOMPARE(moves.takeLast(), (QVariantList{50, 50}));
        view.setGaugeMax(50);
        QCOMPARE(moves.size(), 2);

        view.setGaugeMax(100000);
        moves.clear();
        for (int row = 1; row <= 100000; ++row)
            view.setGaugePosition(row);
        QCOMPARE(moves.size(), RunView::GaugeSteps);
        QCOMPARE(moves.last(), (QVariantList{100000, 100000}));
        QCOMPARE(view.gaugePosition(), 100000);
        view.setGaugePosition(99999);
        QCOMPARE(view.gaugePosition(), 99999); // kept exactly, told when it shows
        QCOMPARE(moves.size(), RunView::GaugeSteps + 1);
    }
};

FERROVANE_TEST(RunViewTest)
#include "RunViewTest.moc"
