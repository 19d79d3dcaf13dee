/*
 * Checks that location-database entries in the location list become search tasks. One test
 * prepares tasks through a session fixture and expects every task to carry the entry's state and
 * city and a zip of five characters. The other starts a run from the window's top bar with an
 * entry that lacks its last part. It expects one error box naming that entry, no run in progress,
 * and the activity panel showing the expansion's waiting text again.
 */
#include "WindowFixture.h"
#include "engine/LocationExpansion.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestMain.h"

#include <QLabel>
#include <QTest>

using namespace ferrovane;
using namespace ferrovane::test;

// The window expands location-database entries from the database beside the program.
class DatabaseTasksTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void preparationExpandsFromTheShippedDatabase() {
        SessionFixture f;
        AppSession& w = f.session;
        w.lists().categories.append("Dentist", true);
        w.lists().locations.append("[US Location: Texas (TX)-Austin-All Zips]", true);
        w.preparation().prepareTasks();
        // Only a single entry is listed, so more than ten tasks means that one entry expanded into
        // many.
        QVERIFY(w.lists().tasks.count() > 10);
        for (int r = 0; r < w.lists().tasks.count(); ++r) {
            const SearchTask& task = w.lists().tasks.task(r);
            QCOMPARE(task.state + "|" + task.city, QString("TX|Austin"));
            QCOMPARE(task.zip.size(), 5);
        }
    }

    void anEntryWithTooFewPiecesEndsStartWithItsError() {
        WindowFixture f;
        ScriptedMessageBoxes& boxes = f.boxes;
        AppSession& w = f.session;
        w.lists().categories.append("Dentist", true);
        w.lists().locations.append("[US Location: Texas (TX)-Austin]", true);
        f.window.topBar().start();
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown().first().kind, MessageBoxes::Kind::Error);
        QVERIFY(boxes.shown().first().text.contains("[US Location: Texas (TX)-Austin]"));
        QVERIFY(!w.state().runInProgress);
        // QTRY_COMPARE keeps retrying until a timeout, so the panel text may settle after start()
        // returns.
        QTRY_COMPARE(f.panelText(RunView::ActivityPanel), LocationExpansion::waitText());
    }
};

FERROVANE_TEST(DatabaseTasksTest)
#include "DatabaseTasksTest.moc"
