/*
 * Checks the shell helpers. OpenURL hands only http and https addresses to the desktop. The
 * documents folder lies under the test home with no trailing separator. SingleInstance lets one
 * guard per name hold a lock file and takes over a lock whose owner process is gone.
 */
#include "platform/Shell.h"
#include "common/AppError.h"
#include "platform/SingleInstance.h"
#include "support/TestMain.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTest>
#include <QUrl>

using namespace ferrovane;

// Receives the addresses the desktop would open.
class UrlRecorder final : public QObject {
    Q_OBJECT
public:
    // Each address handed over, in order; its size shows whether OpenURL passed the address on.
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

class ShellTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void openUrlOnlyHandsOverWebAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("http") << "http://example.com/a?b=1&c=2" << true;
        QTest::newRow("HTTPS in capitals") << "HTTPS://example.com/" << true;
        QTest::newRow("ftp") << "ftp://example.com/" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("mailto") << "mailto:a@example.com" << false;
        QTest::newRow("no scheme") << "www.example.com" << false;
        QTest::newRow("empty") << "" << false;
        // U+017F upper-cases to S, so a scheme check that folds case loosely could accept it; this
        // row requires rejection.
        QTest::newRow("long s is not an s")
            << QString::fromUtf8("http\u017F://example.com/") << false;
    }
    void openUrlOnlyHandsOverWebAddresses() {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        UrlRecorder recorder;
        // Registering the recorder for both schemes keeps a real browser from starting and lets
        // the count prove whether the address went out. The handlers are removed afterwards, so
        // later rows and tests start without them.
        QDesktopServices::setUrlHandler("http", &recorder, "open");
        QDesktopServices::setUrlHandler("https", &recorder, "open");
        QCOMPARE(OpenURL(address), opened);
        QCOMPARE(recorder.opened.size(), opened ? 1 : 0);
        QDesktopServices::unsetUrlHandler("http");
        QDesktopServices::unsetUrlHandler("https");
    }

    void documentsFolderHasNoTrailingSeparator() {
        const QString folder = GetMyDocumentsFolder();
        QVERIFY(!folder.isEmpty());
        QVERIFY(!folder.endsWith(QDir::separator()));
        // Either form of the test home is accepted, since the folder may come back with symbolic
        // links resolved.
        QVERIFY(folder.startsWith(QDir(test::testHome()).canonicalPath()) ||
                folder.startsWith(test::testHome()));
    }

    void secondInstanceIsRefusedAndAStaleLockIsTakenOver() {
        const QString name = "guard-test";
        const QString folder = QDir(test::testHome()).filePath("data");
        QVERIFY(QDir().mkpath(folder));
        {
            SingleInstance first(folder, name);
            QCOMPARE(first.acquire(), SingleInstance::Outcome::First);
            SingleInstance second(folder, name);
            QCOMPARE(second.acquire(), SingleInstance::Outcome::AlreadyRunning);
        }
        // A lock left by a process that no longer exists.
        SingleInstance probe(folder, name);
        QCOMPARE(QFileInfo(probe.lockPath()).absolutePath(), folder);
        QFile stale(probe.lockPath());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("999999\nferrovane\n" + QSysInfo::machineHostName().toUtf8() + "\n" +
                    QSysInfo::machineUniqueId() + "\n");
        stale.close();
        SingleInstance after(folder, name);
        QCOMPARE(after.acquire(), SingleInstance::Outcome::First);
    }
};

FERROVANE_TEST(ShellTest)
#include "ShellTest.moc"
