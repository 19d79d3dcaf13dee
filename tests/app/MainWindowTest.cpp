#include "app/TfrmMain.h"
#include "common/AppError.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestMain.h"

#include <QLabel>
#include <QListView>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using namespace ferrovane;
using namespace ferrovane::test;

namespace {

QString panelText(TfrmMain& w, int panel) {
    return w.findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(panel))->text();
}

QStringList headers(QTreeView* view) {
    QStringList list;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        list.append(view->model()->headerData(c, Qt::Horizontal).toString());
    return list;
}

} // namespace

class MainWindowTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsCaptionListsAndStatusBar() {
        ScriptedMessageBoxes boxes;
        TfrmMain w({}, boxes);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QString("Ferrovane 4.21"));
        QCOMPARE(panelText(w, 1), QString("Page:"));
        QCOMPARE(panelText(w, 2), QString("0 items listed"));
        QCOMPARE(panelText(w, 3), QString("Progress:"));
        QCOMPARE(w.MainGauge->parentWidget()->objectName(), QString("StatusPanel4"));
        QCOMPARE(headers(w.lvwTasks),
                 (QStringList{"Task ID", "Category", "Location", "State", "City", "Zip Code"}));
        QCOMPARE(headers(w.lvwResults).size(), 17);
        QCOMPARE(headers(w.lvwResults).at(16), QString("Details Link"));
        QCOMPARE(w.lvwTasks->columnWidth(0), 80);
        QCOMPARE(w.lvwTasks->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(w.btnStart->text(), QString("Start"));
        QCOMPARE(w.btnStop->text(), QString("Stop"));
    }

    void startupStepRunsOnceAndReenablesStart() {
        ScriptedMessageBoxes boxes;
        TfrmMain w({}, boxes);
        int updateChecks = 0;
        bool startWasDisabled = false;
        w.hooks().checkForUpdates = [&](bool silent) {
            QVERIFY(silent);
            startWasDisabled = !w.btnStart->isEnabled();
            ++updateChecks;
        };
        w.show();
        QTRY_COMPARE(updateChecks, 1);
        QVERIFY(startWasDisabled);
        QVERIFY(w.btnStart->isEnabled());
        QTest::qWait(350);
        QCOMPARE(updateChecks, 1);
    }

    void clickingStartRunsAndFinishes() {
        ScriptedMessageBoxes boxes;
        TfrmMain w({}, boxes);
        w.settings().RandomDelay = ""; // the search's requests fail at once, without a wait
        w.lists().categories.append("Dentist", true);
        w.lists().locations.append("Boston", true);
        w.show();
        QTest::mouseClick(w.btnStart, Qt::LeftButton);
        QCOMPARE(panelText(w, 0), QString("Process completed sucessfully!"));
        QCOMPARE(panelText(w, 1), QString("Page: "));
        QCOMPARE(w.lists().tasks.count(), 0);
    }

    void anEscapingErrorIsShownAndStartWorksAgain() {
        ScriptedMessageBoxes boxes;
        TfrmMain w({}, boxes);
        w.lists().categories.append("Dentist", true);
        w.lists().locations.append("[US States: CA]", true);
        w.settings().RandomDelay = "";
        bool fail = true;
        w.preparation().setDatabaseExpansion([&](const QString& c, const QString&) {
            if (fail)
                throw AppError("Database error: no such column: zipcodes");
            w.lists().tasks.append({c, "", "CA", "Fresno", "93650"});
        });
        w.start();
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown().first().kind, MessageBoxes::Kind::Error);
        QCOMPARE(boxes.shown().first().text, QString("Database error: no such column: zipcodes"));
        QVERIFY(!w.state().runInProgress);
        fail = false;
        w.start();
        QCOMPARE(panelText(w, 0), QString("Process completed sucessfully!"));
    }

    void closingAsksOnlyWithResultsAndAlwaysAutosaves() {
        ScriptedMessageBoxes boxes;
        TfrmMain w({}, boxes);
        int saves = 0;
        w.hooks().autosave = [&] { ++saves; };
        w.show();
        w.lists().results.append(BusinessRecord{});
        boxes.answer({false});
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(saves, 0);
        QCOMPARE(boxes.texts().first(),
                 QString("If you close your application you will lose your current results in "
                         "case you didn't saved them. Do you want to close application now?"));
        boxes.answer({true});
        QVERIFY(w.close());
        QCOMPARE(saves, 1);
        QVERIFY(w.state().stopRequested);

        ScriptedMessageBoxes quiet;
        TfrmMain empty({}, quiet);
        int emptySaves = 0;
        empty.hooks().autosave = [&] { ++emptySaves; };
        empty.show();
        QVERIFY(empty.close());
        QVERIFY(quiet.shown().isEmpty());
        QCOMPARE(emptySaves, 1);
    }

    void aFailingAutosaveAtCloseIsShownAndTheWindowCloses() {
        ScriptedMessageBoxes boxes;
        TfrmMain w({}, boxes);
        w.hooks().autosave = [] { throw AppError("Cannot create file tempitems.dat."); };
        w.show();
        QVERIFY(w.close());
        QCOMPARE(boxes.texts(), QStringList{"Cannot create file tempitems.dat."});
    }

    void firstArgumentIsTheSearchFlag() {
        ScriptedMessageBoxes boxes;
        TfrmMain resume({"c", "x"}, boxes);
        QCOMPARE(resume.state().SearchFlag, QString("c"));
        TfrmMain plain({}, boxes);
        QCOMPARE(plain.state().SearchFlag, QString());
    }

    void aSecondCopyOfTheProgramEndsAtOnce() {
        QProcess first;
        first.setProgram(FERROVANE_EXECUTABLE);
        first.start();
        QVERIFY(first.waitForStarted());
        QTest::qWait(1500);
        QCOMPARE(first.state(), QProcess::Running);

        QProcess second;
        second.setProgram(FERROVANE_EXECUTABLE);
        second.start();
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        first.kill();
        first.waitForFinished();
    }
};

FERROVANE_TEST(MainWindowTest)
#include "MainWindowTest.moc"
