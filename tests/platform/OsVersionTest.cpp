/*
 * Checks three platform helpers through data-driven Qt tests. osVersionCode maps a queried version
 * record, or a failed query, to an integer code. appDataLocation must lie under the test home.
 * FileDialogs::withDefaultExtension adds an extension only to a bare file name. Each *_data slot
 * fills the table that its partner slot then fetches row by row.
 */
#include "platform/OsVersion.h"
#include "platform/FileDialogs.h"
#include "support/TestMain.h"

#include <QTest>

using namespace ferrovane;

Q_DECLARE_METATYPE(std::optional<ferrovane::OsVersionInfo>)

class OsVersionTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void versionTable_data() {
        QTest::addColumn<std::optional<OsVersionInfo>>("info");
        QTest::addColumn<int>("code");
        // Builds an engaged record from the platform, major, minor and service-pack text; the text
        // defaults to empty, so most rows need only three numbers.
        const auto v = [](int platform, int major, int minor, const char* sp = "") {
            return std::optional<OsVersionInfo>(
                OsVersionInfo{platform, major, minor, QString::fromLatin1(sp)});
        };
        // An empty optional stands for a failed query and must give 0, as must every record the
        // table does not recognise (platform 1 minor 20, platform 2 version 5.2, platform 3).
        QTest::newRow("query failed") << std::optional<OsVersionInfo>() << 0;
        QTest::newRow("95") << v(1, 4, 0) << 1;
        // Platform 1 version 4.10 is split by the service-pack text alone: " A " gives 3, while "
        // B " or no text gives 2.
        QTest::newRow("98") << v(1, 4, 10, " B ") << 2;
        QTest::newRow("98 without service pack text") << v(1, 4, 10) << 2;
        QTest::newRow("98 SE") << v(1, 4, 10, " A ") << 3;
        QTest::newRow("Me") << v(1, 4, 90) << 5;
        QTest::newRow("9x unknown") << v(1, 4, 20) << 0;
        QTest::newRow("NT 4") << v(2, 4, 0) << 4;
        QTest::newRow("NT 3.51") << v(2, 3, 51) << 4;
        QTest::newRow("2000") << v(2, 5, 0) << 6;
        QTest::newRow("XP") << v(2, 5, 1) << 7;
        QTest::newRow("NT 5.2") << v(2, 5, 2) << 0;
        QTest::newRow("6.0") << v(2, 6, 0) << 8;
        QTest::newRow("6.2") << v(2, 6, 2) << 8;
        QTest::newRow("10.0") << v(2, 10, 0) << 9;
        QTest::newRow("other platform") << v(3, 6, 0) << 0;
    }
    void versionTable() {
        QFETCH(std::optional<OsVersionInfo>, info);
        QFETCH(int, code);
        QCOMPARE(osVersionCode(info), code);
    }

    // Called without a record, the code is expected to be 0 on the machine that runs the tests.
    void thisSystemReportsNoWindowsVersion() { QCOMPARE(osVersionCode(), 0); }

    void appDataPathIsTheDataHome() {
        const QString path = appDataLocation();
        QVERIFY(!path.isEmpty());
        QVERIFY(!path.endsWith('/'));
        QVERIFY2(path.startsWith(ferrovane::test::testHome()), qPrintable(path));
    }

    void aNameWithoutExtensionGetsTheDefault_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no extension") << "/tmp/out"
                                      << "/tmp/out.csv";
        QTest::newRow("own extension") << "/tmp/out.txt"
                                       << "/tmp/out.txt";
        // A dot in a folder name must not count as an extension, so only the last path component
        // decides.
        QTest::newRow("dotted folder") << "/tmp/a.b/out"
                                       << "/tmp/a.b/out.csv";
    }
    void aNameWithoutExtensionGetsTheDefault() {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QCOMPARE(FileDialogs::withDefaultExtension(typed, ".csv"), saved);
    }
};

FERROVANE_TEST(OsVersionTest)
#include "OsVersionTest.moc"
