/*
 * Checks that pressing the main window's Stop button while a download is running cuts the transfer
 * on the server side, leaves the caller's output string unchanged, brings the progress bar back to
 * zero and reports the stop in the activity panel.
 */
#include "WindowFixture.h"
#include "fakes/FakeHttpServer.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestMain.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace ferrovane;
using namespace ferrovane::fakes;
using namespace ferrovane::test;

class MainWindowDownloadTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stopCutsTheWindowsTransferAndResetsTheGauge() {
        FakeHttpServer server;
        // 400000 bytes in 1000-byte chunks with 20 ms pauses take about eight seconds, so the stop
        // lands mid-transfer.
        FakeResponse slow = FakeResponse::ok(QByteArray(400000, 'x'), "text/plain");
        slow.chunkSize = 1000;
        slow.chunkPauseMs = 20;
        server.route("/long", slow);
        QVERIFY(server.start());

        WindowFixture f;
        MainWindow& w = f.window;
        f.session.settings().RandomDelay = "";
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        int movedTo = 0;
        // Clicks Stop at the first positive progress value; movedTo makes sure this happens only
        // once.
        connect(w.progressBar(), &QProgressBar::valueChanged, this, [&](int position) {
            if (position > 0 && movedTo == 0) {
                movedTo = position;
                f.stopButton()->click();
            }
        });
        QString source = "old";
        // download returns false once stopped, and source must keep its old text.
        QVERIFY(!f.session.downloader().download(server.url("/long"), source, false));
        QVERIFY(movedTo > 0);
        // The server records the cut asynchronously, so the check is retried until it holds.
        QTRY_VERIFY(server.exchanges().first().cutByClient);
        QCOMPARE(source, QString("old"));
        QTRY_COMPARE(w.progressBar()->value(), 0);
        QTRY_COMPARE(f.panelText(RunView::ActivityPanel), QString("Proccess stopped."));
    }
};

FERROVANE_TEST(MainWindowDownloadTest)
#include "MainWindowDownloadTest.moc"
