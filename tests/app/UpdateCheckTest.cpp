/*
 * Tests UpdateCheck by giving it a scripted description server, scripted message boxes and a
 * launcher that only records starts, all held by CheckFixture over a temporary program folder.
 * Each test sets the description text the server returns, or leaves it unset so the fetch fails.
 * It then scripts the answers to the questions and calls run, silent or not. Finally it checks the
 * address fetched, the exact texts shown, whether run asked to close the window, and what was
 * launched. The updater file exists only when installUpdater created it, and that decides between
 * the missing-updater warning and the close question.
 */
#include "app/UpdateCheck.h"
#include "common/AppError.h"
#include "engine/PageDownloader.h"
#include "platform/Shell.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestMain.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace ferrovane;
using test::ScriptedMessageBoxes;

namespace {

// The tests expect the description to be fetched from this folder with "mainappupdate.inf"
// appended, and the same address to be handed to the updater as its first argument.
const QString UpdateFolder = QStringLiteral("http://127.0.0.1:9/rkupdates/p0001v0full/");
const QString NoUpdates = QStringLiteral("There are no new updates for this application!");
const QString Missing =
    QStringLiteral("The updater module is missing. Please reinstall again the current version!");
const QString CloseQuestion =
    QStringLiteral("To update your software the application will close "
                   "to\n\rreplace some files. Do you want to update now?");

// Builds the exact offer text so tests compare whole strings; the version goes in as written after
// "Version=", blanks included.
QString offerQuestion(const QString& version) {
    return QStringLiteral("There is a new update: (version ") + version +
           QStringLiteral(") available for your application!. Do you want download this update "
                          "now?");
}

// Puts the version line third, between a header and a name line and before a size line, joined
// with CRLF breaks.
QString description(const QString& versionLine) {
    return QStringLiteral("[Update]\r\nName=Ferrovane\r\n") + versionLine +
           QStringLiteral("\r\nSize=1\r\n");
}

// Answers the one address of the description file; nullopt makes the fetch fail.
class DescriptionServer final : public PageDownloader {
public:
    // Left unset, directDownload fails and run meets a failed fetch.
    std::optional<QString> reply;
    QString failure; // why the fetch failed; empty when a stop kept it from starting
    // Each address passed to directDownload, in order.
    QStringList requested;

    QString lastFailure() const override { return failure; }

    // The plain download path always fails; only directDownload can answer.
    bool download(const QString&, QString&, bool) override { return false; }
    bool directDownload(const QString& url, QString& source, bool useUtf8) override {
        requested << url;
        // A UTF-8 request is refused like an unset reply, so a passing test shows UpdateCheck
        // asked for the text without UTF-8.
        if (useUtf8 || !reply)
            return false;
        source = *reply;
        return true;
    }
};

// Records each detached start instead of starting a process, and reports success for it and for
// any URL.
class RecordingLauncher final : public Launcher {
public:
    struct Started {
        QString program;
        QStringList arguments;
    };
    QList<Started> started;

    bool openUrl(const QString&) override { return true; }
    bool startDetached(const QString& program, const QStringList& arguments) override {
        started.append({program, arguments});
        return true;
    }
};

// A fresh fixture per test or row keeps fetches, shown boxes and recorded starts from carrying
// over.
struct CheckFixture {
    QTemporaryDir programFolder;
    DescriptionServer server;
    ScriptedMessageBoxes boxes;
    RecordingLauncher launcher;

    // Creates an empty file at the updater path; only its existence matters to the check.
    void installUpdater() {
        QFile updater(UpdateCheck::updaterPath(programFolder.path()));
        QVERIFY(updater.open(QIODevice::WriteOnly));
    }
    // Builds a new UpdateCheck on each call with installed version "4.21" and the temporary
    // folder; the result is read as whether the window should close.
    bool run(bool silent) {
        UpdateCheck check(server, boxes, launcher,
                          {UpdateFolder, QStringLiteral("4.21"), programFolder.path()});
        return check.run(silent);
    }
};

} // namespace

class UpdateCheckTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Restores the C locale after each test, since one test sets a German default that would
    // otherwise reach later rows.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // Against the installed 4.21 the comparison is numeric, so 4.3 (read as 4.30) is newer and
    // 4.100 older. The key only counts as "Version=" in that case and at the start of the line.
    void comparesTheOfferedVersionAsANumber_data() {
        QTest::addColumn<QString>("versionLine");
        QTest::addColumn<bool>("newer");
        QTest::newRow("4.22") << "Version=4.22" << true;
        QTest::newRow("the same version") << "Version=4.21" << false;
        QTest::newRow("4.3 is newer than 4.21") << "Version=4.3" << true;
        QTest::newRow("4.100 is older than 4.21") << "Version=4.100" << false;
        QTest::newRow("key in lower case") << "version=4.22" << false;
        QTest::newRow("no number") << "Version=" << false;
        QTest::newRow("not a number") << "Version=4.22beta" << false;
        QTest::newRow("key inside the line") << "x Version=5" << false;
        QTest::newRow("key at the start only") << "Version=5.0" << true;
        QTest::newRow("comma decimal") << "Version=4,3" << false;
        QTest::newRow("group separator") << "Version=1,000" << false;
        // Only a plain decimal number is a version.
        QTest::newRow("inf") << "Version=inf" << false;
        QTest::newRow("infinity") << "Version=Infinity" << false;
        QTest::newRow("nan") << "Version=nan" << false;
        QTest::newRow("exponent") << "Version=5e2" << false;
        QTest::newRow("exponent after a fraction") << "Version=4.3E0" << false;
        QTest::newRow("sign") << "Version=+5" << false;
        QTest::newRow("hexadecimal") << "Version=0x5" << false;
        QTest::newRow("too large for a number") << "Version=" + QString(60, '9') << false;
        // Blanks around the number are accepted, and the offer then repeats " 4.3 " with its
        // blanks.
        QTest::newRow("blanks around") << "Version= 4.3 " << true;
    }
    void comparesTheOfferedVersionAsANumber() {
        QFETCH(QString, versionLine);
        QFETCH(bool, newer);
        CheckFixture f;
        f.server.reply = description(versionLine);
        // Declines an offer if one comes; an equal or older version shows NoUpdates and leaves the
        // answer unused.
        f.boxes.answer({false});
        QVERIFY(!f.run(false));
        QCOMPARE(f.server.requested, QStringList{UpdateFolder + "mainappupdate.inf"});
        // Keeps everything after "Version=": "x Version=5" gives "5", and "Version= 4.3 " gives "
        // 4.3 ".
        const QString offered = versionLine.mid(versionLine.indexOf("Version=") + 8);
        QCOMPARE(f.boxes.texts(), QStringList{newer ? offerQuestion(offered) : NoUpdates});
        QVERIFY(f.launcher.started.isEmpty());
    }

    void aCommaDecimalLocaleStillFindsTheNewerVersion() {
        // The decimal point becomes a comma, yet "4.22" must still be read as newer. Even the
        // silent run shows the offer because an update exists.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
        CheckFixture f;
        f.server.reply = description("Version=4.22");
        f.boxes.answer({false});
        QVERIFY(!f.run(true));
        QCOMPARE(f.boxes.texts(), QStringList{offerQuestion("4.22")});
    }

    void theSilentCheckSaysNothingWhenUpToDate() {
        CheckFixture f;
        f.server.reply = description("Version=4.21");
        // Silent and up to date: not even NoUpdates is shown.
        QVERIFY(!f.run(true));
        QVERIFY(f.boxes.texts().isEmpty());
    }

    // "Get Updates" said nothing when the update server could not be reached.
    void aFailedFetchIsToldOnlyWhenTheUserAsked_data() {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("texts");
        // Only a check the user asked for shows a failure, as a warning that appends the
        // downloader's lastFailure text. An empty failure means nothing was fetched, so nothing is
        // said.
        QTest::newRow("Get Updates, server unreachable")
            << false << "Connection refused"
            << QStringList{"The update server could not be reached.\n\nConnection refused"};
        QTest::newRow("the check at start-up") << true << "Connection refused" << QStringList{};
        QTest::newRow("Get Updates after a Stop: nothing was fetched")
            << false << "" << QStringList{};
    }
    void aFailedFetchIsToldOnlyWhenTheUserAsked() {
        QFETCH(bool, silent);
        QFETCH(QString, failure);
        CheckFixture f;
        // The reply stays unset, so the fetch fails with this reason.
        f.server.failure = failure;
        QVERIFY(!f.run(silent));
        QTEST(f.boxes.texts(), "texts");
        if (!f.boxes.shown().isEmpty())
            QCOMPARE(f.boxes.shown().first().kind, MessageBoxes::Kind::Warning);
    }

    void aDescriptionOfFewerThanThreeLinesIsAnError_data() {
        QTest::addColumn<QString>("reply");
        QTest::newRow("empty") << "";
        // Two lines, with or without a final break, make run throw AppError before any box or
        // launch, even with the updater installed.
        QTest::newRow("two lines") << "[Update]\r\nName=Ferrovane";
        QTest::newRow("two lines and a line break") << "[Update]\nVersion=9\n";
    }
    void aDescriptionOfFewerThanThreeLinesIsAnError() {
        QFETCH(QString, reply);
        CheckFixture f;
        f.installUpdater();
        f.server.reply = reply;
        QVERIFY_THROWS_EXCEPTION(AppError, (void)f.run(false));
        QVERIFY(f.boxes.texts().isEmpty());
        QVERIFY(f.launcher.started.isEmpty());
    }

    void linesEndWithAnyLineBreak() {
        CheckFixture f;
        // A bare CR, a bare LF and a CRLF each end a line, so the version lands on the third line.
        f.server.reply = QStringLiteral("[Update]\rName=Ferrovane\nVersion=4.22\r\n");
        f.boxes.answer({false});
        QVERIFY(!f.run(false));
        QCOMPARE(f.boxes.texts(), QStringList{offerQuestion("4.22")});
    }

    void aMissingUpdaterIsReported() {
        CheckFixture f;
        f.server.reply = description("Version=4.22");
        // No updater file exists, so the Missing warning follows the offer and nothing is
        // launched.
        QVERIFY(!f.run(false));
        QCOMPARE(f.boxes.texts(), (QStringList{offerQuestion("4.22"), Missing}));
        QCOMPARE(f.boxes.shown().last().kind, MessageBoxes::Kind::Warning);
        QVERIFY(f.launcher.started.isEmpty());
    }

    // The close question appears only after a yes to the offer, and the updater starts only after
    // two yeses.
    void theUpdaterStartsOnlyAfterBothQuestions_data() {
        QTest::addColumn<bool>("first");
        QTest::addColumn<bool>("second");
        QTest::newRow("both OK") << true << true;
        QTest::newRow("Cancel at the first") << false << true;
        QTest::newRow("Cancel at the second") << true << false;
    }
    void theUpdaterStartsOnlyAfterBothQuestions() {
        QFETCH(bool, first);
        QFETCH(bool, second);
        CheckFixture f;
        f.installUpdater();
        f.server.reply = description("Version=4.22");
        f.boxes.answer({first, second});
        const bool closeWindow = f.run(true);
        QCOMPARE(closeWindow, first && second);
        QStringList asked{offerQuestion("4.22")};
        if (first)
            asked << CloseQuestion;
        QCOMPARE(f.boxes.texts(), asked);
        if (!closeWindow) {
            QVERIFY(f.launcher.started.isEmpty());
            return;
        }
        QCOMPARE(f.launcher.started.size(), 1);
        QCOMPARE(f.launcher.started[0].program, UpdateCheck::updaterPath(f.programFolder.path()));
        // The updater receives the update folder, the installed version and "A".
        QCOMPARE(f.launcher.started[0].arguments, (QStringList{UpdateFolder, "4.21", "A"}));
    }
};

FERROVANE_TEST(UpdateCheckTest)
#include "UpdateCheckTest.moc"
