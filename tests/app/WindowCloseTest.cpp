#include "WindowFixture.h"
#include "app/ExitOnLastWindowClosed.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/TestPki.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace ferrovane;
using namespace ferrovane::fakes;
using namespace ferrovane::test;

// Closing the main window in the middle of a run ends the program's event loop: the run
// unwinds at once and no request goes out after the close.
class WindowCloseTest final : public QObject {
    Q_OBJECT

    std::unique_ptr<TestAuthority> m_ca;
    FakeHttpServer m_http;
    FakeHttpServer m_https;

private Q_SLOTS:
    void initTestCase() {
        m_ca = std::make_unique<TestAuthority>("Ferrovane Test CA");
        QVERIFY(m_ca->trustFrom(testHome(), "test-ca.pem"));
        FakeResponse silent = FakeResponse::ok("late");
        silent.delayMs = 10 * 60 * 1000;
        m_http.route("/silent", silent);
        m_https.route("/silent", silent);
        m_https.useTls(m_ca->issue({"IP:127.0.0.1", "DNS:localhost"}));
        QVERIFY(m_http.start());
        QVERIFY(m_https.start());
    }

    void init() {
        m_http.clearRecords();
        m_https.clearRecords();
    }

    void aCloseDuringARunEndsTheProgram_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("during a download") << "download";
        QTest::newRow("during a second attempt") << "second";
        QTest::newRow("during the random wait") << "wait";
        // A wait in a local event loop that the close ends, followed at once by another one:
        // the second loop removes a quit that is only posted.
        QTest::newRow("local loops of the run") << "loops";
    }
    void aCloseDuringARunEndsTheProgram() {
        QFETCH(QString, where);
        LambdaRunner runner;
        WindowFixture f({}, &runner);
        f.session.settings().RandomDelay = where == "wait" ? "1000" : "";
        // For the second attempt the plain request to the TLS port fails first.
        const QString url = where == "second"
                                ? QString("http://127.0.0.1:%1/silent").arg(m_https.port())
                                : m_http.url("/silent");
        int tasksRun = 0;
        runner.onTask = [&](const SearchTask&) {
            ++tasksRun;
            if (where != "loops") {
                QString page;
                f.session.downloader().download(url, page, false);
                return;
            }
            QEventLoop stoppable;
            connect(&f.session.view(), &RunView::statusTextChanged, &stoppable,
                    [&](int, const QString& text) {
                        if (text == "Process aborted by user.")
                            stoppable.quit();
                    });
            QTimer::singleShot(0, &stoppable, [&] { f.window.close(); });
            stoppable.exec();
            QEventLoop next;
            QTimer::singleShot(50, &next, &QEventLoop::quit);
            next.exec();
        };
        for (int i = 0; i < 20; ++i)
            f.session.tasks().addNew(
                SearchTask{QString("Category %1").arg(i), "Place", "", "", ""});

        // The close comes from outside the queue of posted events, as the window system's
        // does: Qt's own quit, posted by the close, is then still waiting when the run goes on.
        QObject context;
        const auto closeSoon = [&] { QTimer::singleShot(0, &context, [&] { f.window.close(); }); };
        if (where == "loops") {
            // The task closes the window itself.
        } else if (where == "wait") {
            connect(&f.session.view(), &RunView::statusTextChanged, &context,
                    [&](int, const QString& text) {
                        if (text == "Waiting random time...")
                            closeSoon();
                    });
        } else {
            FakeHttpServer& silent = where == "second" ? m_https : m_http;
            connect(&silent, &FakeHttpServer::requestReceived, &context, closeSoon);
        }
        // Only a guard: a close that does not end the loop fails the test instead of hanging.
        bool guardFired = false;
        QTimer::singleShot(20000, &context, [&] {
            guardFired = true;
            QCoreApplication::exit(1);
        });

        const ExitOnLastWindowClosed exitOnClose(*qApp);
        f.window.show();
        QTimer::singleShot(0, &context, [&] { f.startButton()->click(); });
        QCOMPARE(QApplication::exec(), 0);

        QVERIFY(!guardFired);
        QVERIFY(!f.window.isVisible());
        QVERIFY(!f.session.run().runActive());
        QCOMPARE(tasksRun, 1);
        QCOMPARE(f.session.tasks().count(), 20); // the interrupted task stays, nothing ran on
        // The silent request was cut, and nothing was sent after the close.
        const qsizetype sent = m_http.exchanges().size() + m_https.exchanges().size();
        QCOMPARE(sent, where == "wait" || where == "loops" ? 0 : 1);
        if (sent > 0) {
            FakeHttpServer& silent = where == "second" ? m_https : m_http;
            QTRY_VERIFY(silent.exchanges().first().cutByClient);
        }
    }
};

FERROVANE_TEST(WindowCloseTest)
#include "WindowCloseTest.moc"
