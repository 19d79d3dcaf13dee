#include "common/RunView.h"
#include "support/TestMain.h"

#include <QSignalSpy>
#include <QTest>

using namespace ferrovane;

class RunViewTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Loops set the gauge once per row; the bar must hear only of real moves.
    void gaugeTellsOnlyWhatChanged() {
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
    }
};

FERROVANE_TEST(RunViewTest)
#include "RunViewTest.moc"
