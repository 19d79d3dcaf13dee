/*
 * Checks that the main window and several dialogs fit a 1024 x 768 screen: their sizes stay within
 * kUsableWidth by kUsableHeight, and at their minimum size layoutFaults reports nothing cut off.
 * The main window test also checks status bar panel widths: at 1057 wide each panel has its
 * preferred width, and when shrunk only the activity panel narrows. Dialogs come from factories in
 * data rows, each built on a fresh Dialogs bundle of scripted services.
 */
#include "LayoutFaults.h"
#include "WindowFixture.h"
#include "app/dialogs/CategoryUploadDialog.h"
#include "app/dialogs/LocationPickerDialog.h"
#include "app/dialogs/LocationUploadDialog.h"
#include "app/dialogs/SettingsDialog.h"
#include "app/dialogs/TextInputDialog.h"
#include "common/LocationDatabase.h"
#include "engine/LocationPickerData.h"
#include "support/TestMain.h"

#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace ferrovane;
using namespace ferrovane::test;

namespace {

// Room for a window frame and a desktop panel on a screen of 1024 x 768.
constexpr int kUsableWidth = 1000;
constexpr int kUsableHeight = 700;

// Scripted services and picker data the dialogs take by reference; it outlives the dialog built
// from it within a test.
struct Dialogs {
    ScriptedMessageBoxes boxes;
    ScriptedFileDialogs files;
    ScriptedLauncher launcher;
    LocationPickerData pickerData{LocationDatabasePath()};
};

using DialogFactory = std::function<std::unique_ptr<QDialog>(Dialogs&)>;

} // namespace

// Lets a std::function factory be stored in a QTest data column.
Q_DECLARE_METATYPE(DialogFactory)

class SmallScreenTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theMainWindowFitsAndTheActivityPanelGivesWayFirst() {
        WindowFixture f;
        MainWindow& w = f.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY2(w.minimumSize().width() <= kUsableWidth,
                 qPrintable(QString::number(w.minimumSize().width())));
        QVERIFY(w.minimumSize().height() <= kUsableHeight);
        // It opens no wider than the screen leaves room for (the offscreen one is 800 wide).
        const QRect available = w.screen()->availableGeometry();
        // Only when the available width is below 1089 is the opening width checked: the available
        // width less 32, but never below the minimum width.
        if (available.width() < 1057 + 32)
            QCOMPARE(w.width(), std::max(w.minimumWidth(), available.width() - 32));

        // Preferred widths in Panel order, 1020 in all.
        const QList<int> preferred = {500, 100, 150, 70, 150, 50};
        w.resize(1057, w.height());
        for (int panel = 0; panel < RunView::PanelCount; ++panel)
            QCOMPARE(w.statusPanel(RunView::Panel(panel))->width(), preferred.at(panel));

        // At the minimum size the activity panel shrinks to between 100 and 499 while each panel
        // from PagePanel on keeps its preferred width.
        w.resize(w.minimumSize());
        QVERIFY(w.statusPanel(RunView::ActivityPanel)->width() < 500);
        QVERIFY(w.statusPanel(RunView::ActivityPanel)->width() >= 100);
        for (int panel = RunView::PagePanel; panel < RunView::PanelCount; ++panel)
            QCOMPARE(w.statusPanel(RunView::Panel(panel))->width(), preferred.at(panel));
        const QStringList faults = layoutFaults(w);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    }

    void dialogsKeepTheirContentsWholeAtTheirMinimumSize_data() {
        QTest::addColumn<DialogFactory>("make");
        // Each row builds a new dialog on the Dialogs the test passes in.
        QTest::newRow("Add Category") << DialogFactory([](Dialogs& d) {
            return std::unique_ptr<QDialog>(
                new TextInputDialog("Add Category", "Category", {}, d.boxes));
        });
        QTest::newRow("Upload Categories") << DialogFactory([](Dialogs& d) {
            return std::unique_ptr<QDialog>(new CategoryUploadDialog(d.files, d.boxes));
        });
        QTest::newRow("Upload Locations") << DialogFactory([](Dialogs& d) {
            return std::unique_ptr<QDialog>(new LocationUploadDialog(d.files, d.boxes));
        });
        QTest::newRow("Settings") << DialogFactory([](Dialogs& d) {
            return std::unique_ptr<QDialog>(new SettingsDialog(Settings{}, d.boxes, d.launcher));
        });
        QTest::newRow("Add Location") << DialogFactory([](Dialogs& d) {
            return std::unique_ptr<QDialog>(new LocationPickerDialog(d.pickerData, d.boxes));
        });
    }

    void dialogsKeepTheirContentsWholeAtTheirMinimumSize() {
        QFETCH(DialogFactory, make);
        Dialogs d;
        const std::unique_ptr<QDialog> dialog = make(d);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QVERIFY(dialog->width() <= kUsableWidth && dialog->height() <= kUsableHeight);

        // The resize is confirmed to take effect, so layoutFaults inspects the smallest layout.
        dialog->resize(dialog->minimumSize());
        QCOMPARE(dialog->size(), dialog->minimumSize());
        const QStringList faults = layoutFaults(*dialog);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    }
};

FERROVANE_TEST(SmallScreenTest)
#include "SmallScreenTest.moc"
