/*
 * Tests the main window's top bar: the order of its buttons, the help and Make Money addresses,
 * the Settings dialog's Ok and Cancel paths, and the update flow, including the window close that
 * follows a started updater. The settings test opens the modal dialog and drives it from a polling
 * timer set by whenDialogOpens, finding fields and buttons by accessible name. Update tests serve
 * an update description from a loopback server through UpdateFolder, which points the update
 * address setting at that server through an environment variable for its own lifetime.
 */
#include "WindowFixture.h"
#include "app/dialogs/SettingsDialog.h"
#include "common/Config.h"
#include "data/DataFolder.h"
#include "fakes/FakeHttpServer.h"
#include "platform/OsVersion.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace ferrovane;
using namespace ferrovane::test;
using ferrovane::fakes::FakeHttpServer;
using ferrovane::fakes::FakeResponse;

namespace {

// Works the modal dialog as the user would, once it is open. The watch ends with its owner.
void whenDialogOpens(QObject& owner, std::function<void(SettingsDialog&)> work) {
    // Parented to owner, so the timer is deleted with it even if no dialog ever opens; its 10 ms
    // timeouts are handled inside the modal dialog's event loop.
    auto* timer = new QTimer(&owner);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, work] {
        auto* dialog = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget());
        // Keeps polling until a SettingsDialog is the active modal widget.
        if (dialog == nullptr)
            return;
        // Stopped before the work runs, so the work runs once even if closing the dialog lets
        // further timeouts through.
        timer->stop();
        timer->deleteLater();
        work(*dialog);
    });
    timer->start();
}

// Returns the first descendant of type T with that accessible name, or nullptr; the callers
// dereference the result directly.
template <typename T> T* named(QWidget& root, const QString& accessibleName) {
    for (T* widget : root.findChildren<T*>()) {
        if (widget->accessibleName() == accessibleName)
            return widget;
    }
    return nullptr;
}

// The update folder served on loopback while the object lives; sessions built meanwhile use it.
struct UpdateFolder {
    FakeHttpServer server;
    // Read as the object is built, before the constructor body overwrites the variable, so the
    // destructor can put the earlier value back.
    QByteArray previous = qgetenv(config::envName(config::Setting::UpdateUrl));

    explicit UpdateFolder(const QByteArray& description) {
        server.route("/updates/mainappupdate.inf", FakeResponse::ok(description));
        // Without the server no update test can run, so the whole test program stops.
        if (!server.start())
            qFatal("no loopback server");
        qputenv(config::envName(config::Setting::UpdateUrl), server.url("/updates/").toUtf8());
    }
    ~UpdateFolder() { qputenv(config::envName(config::Setting::UpdateUrl), previous); }
};

} // namespace

class TopBarTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theButtonsStandInOrder() {
        WindowFixture f;
        QStringList captions;
        for (QPushButton* b : f.window.topBar().findChildren<QPushButton*>()) {
            if (!b->isHidden())
                captions.append(b->accessibleName());
        }
        QCOMPARE(captions, (QStringList{"Start", "Stop", "Export Data", "Export as KML", "Settings",
                                        "Get Updates", "Help", "Make Money"}));
    }

    void helpAndMakeMoneyOpenTheEditionsAddresses() {
        WindowFixture f;
        f.window.topBar().helpButton()->click();
        f.window.topBar().makeMoneyButton()->click();
        QCOMPARE(f.launcher.opened,
                 (QStringList{f.session.edition().helpUrl, f.session.edition().makeMoneyUrl}));
    }

    void settingsAreTakenOverAndSavedOnlyAfterOk_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("Ok") << true;
        QTest::newRow("Cancel") << false;
    }

    void settingsAreTakenOverAndSavedOnlyAfterOk() {
        QFETCH(bool, ok);
        // Built here from the data folder location and compared with the session's own path below,
        // so the checks watch the file the session writes.
        const QString settingsFile =
            DataFolderPath(appDataLocation()) + "/" + QString(datafile::Settings);
        // Removed so that its existence afterwards shows whether Ok saved the settings.
        QFile::remove(settingsFile);
        WindowFixture f;
        QCOMPARE(f.session.dataFiles().filePath(datafile::Settings), settingsFile);
        whenDialogOpens(f.window, [ok](SettingsDialog& dialog) {
            named<QLineEdit>(dialog, "Delimiter Char:")->setText(";");
            named<QAbstractButton>(dialog, ok ? "Ok" : "Cancel")->click();
        });

        // Returns only after the dialog has closed, so the checks below see the effect of the
        // button clicked in the timer's work.
        f.window.topBar().editSettings();

        // After Cancel the delimiter stays the default comma and no settings file is written.
        QCOMPARE(f.session.settings().Delimiter, ok ? QString(";") : QString(","));
        QCOMPARE(QFile::exists(settingsFile), ok);
    }

    void getUpdatesWithAMissingUpdaterWarnsAndStaysOpen() {
        UpdateFolder folder("[Update]\r\nName=Ferrovane\r\nVersion=4.22\r\n");
        WindowFixture f;
        QSignalSpy startUpStep(&f.session.view(), &RunView::startEnabledChanged);
        f.window.show();
        // The start-up step's silent check finds the update too; its boxes come first, or in
        // the middle of the button's check on a slow machine, unless the step has ended.
        QTRY_COMPARE(startUpStep.count(), 2);
        // Drops the boxes recorded by the start-up check and answers yes to the download question
        // of the button's own check.
        f.boxes.clear();
        f.boxes.answer({true});

        f.window.findChild<QPushButton*>("updatesButton")->click();

        QCOMPARE(f.boxes.texts(),
                 (QStringList{"There is a new update: (version 4.22) available for your "
                              "application!. Do you want download this update now?",
                              "The updater module is missing. Please reinstall again the "
                              "current version!"}));
        // No updater was started and the window stays shown.
        QVERIFY(f.launcher.started.isEmpty());
        QVERIFY(f.window.isVisible());
    }

    void aShortDescriptionIsAnErrorBoxNotACrash() {
        // The description has no Version line, which must end in a single error box rather than a
        // crash.
        UpdateFolder folder("[Update]\r\nName=Ferrovane\r\n");
        WindowFixture f;

        f.window.topBar().getUpdates();

        QCOMPARE(f.boxes.shown().size(), 1);
        QVERIFY(f.boxes.shown().first().kind == MessageBoxes::Kind::Error);
        QVERIFY(f.launcher.started.isEmpty());
    }

    void theStartedUpdaterClosesTheWindowTheOrdinaryWay_data() {
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("closed");
        // With no results listed the window closes without a question; with results, the answer to
        // the one question decides whether it closes.
        QTest::newRow("no results") << false << false << true;
        QTest::newRow("results, OK") << true << true << true;
        QTest::newRow("results, Cancel") << true << false << false;
    }

    void theStartedUpdaterClosesTheWindowTheOrdinaryWay() {
        QFETCH(bool, listed);
        QFETCH(bool, answer);
        QFETCH(bool, closed);
        WindowFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        if (listed)
            f.session.results().append(BusinessRecord{});
        f.boxes.answer({answer});

        // Emitted directly, as the updater start would emit it, to exercise the window's ordinary
        // close path.
        Q_EMIT f.session.events().closeForUpdateRequested();

        QCOMPARE(f.boxes.shown().size(), listed ? 1 : 0);
        QCOMPARE(f.window.isVisible(), !closed);
    }
};

FERROVANE_TEST(TopBarTest)
#include "TopBarTest.moc"
