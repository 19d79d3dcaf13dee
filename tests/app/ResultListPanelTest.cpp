/*
 * Drives the result list panel of a WindowFixture window against the session's ResultList. It
 * covers the button order, selecting and clearing, deleting selected rows, opening a selected
 * row's links and sorting by name. Helpers build records whose links derive from the name, list
 * them, select whole rows and read names back in the list's current order. Questions go to the
 * fixture's scripted boxes and opened links land in its launcher, so each test checks the texts
 * asked and the links opened.
 */
#include "app/panels/ResultListPanel.h"
#include "WindowFixture.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTableView>
#include <QTest>

using namespace ferrovane;
using namespace ferrovane::test;

namespace {

const QString DeleteQuestion = QStringLiteral("Are you sure to delete selected results?");
const QString SelectAnItem = QStringLiteral("Please select an item.");

// A record of the places search (with its place id) or of a results file (without).
BusinessRecord record(const QString& name, bool fromSearch = true) {
    BusinessRecord r;
    r[BusinessRecord::BusinessName] = name;
    r[BusinessRecord::Website] = "http://www." + name + ".example";
    r[BusinessRecord::MapLink] = "https://maps.example/" + name;
    r[BusinessRecord::DetailsLink] = "https://places.example/" + name;
    if (fromSearch) {
        r.hasPlaceId = true;
        r.placeId = "id-" + name;
    }
    return r;
}

// A record's place id is marked met before it is appended; a record without one, like a row from a
// results file, marks nothing. publishPending then brings the appended rows into the model, so
// indexes, selection and sorting can reach them.
void list(ResultList& results, const QList<BusinessRecord>& records) {
    for (const BusinessRecord& r : records) {
        if (r.hasPlaceId)
            results.markMet(r.placeId);
        results.append(r);
    }
    results.model().publishPending();
}

void select(ResultList& results, const QList<int>& rows) {
    for (int row : rows)
        results.selection().select(results.model().index(row, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Reads names in the list's current order, which after sortByColumn is the sorted order.
QStringList names(const ResultList& results) {
    QStringList texts;
    for (int r = 0; r < results.count(); ++r)
        texts.append(results.record(r)[BusinessRecord::BusinessName]);
    return texts;
}

} // namespace

class ResultListPanelTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theButtonsStandUnderTheListInOrder() {
        WindowFixture f;
        QWidget* buttons = f.window.resultPanel().findChild<QWidget*>("buttons");
        QStringList captions;
        for (QPushButton* b : buttons->findChildren<QPushButton*>())
            captions.append(b->text());
        QCOMPARE(captions, (QStringList{"Select All", "Clear Selection", "Delete Selected",
                                        "Open Website", "Open Details URL", "Open Maps URL"}));
    }

    void selectAllAndClearSelection() {
        WindowFixture f;
        ResultList& results = f.session.results();
        list(results, {record("a"), record("b"), record("c")});
        f.window.resultPanel().selectAll();
        QCOMPARE(results.selection().selectedRows().size(), 3);
        f.window.resultPanel().clearSelection();
        QVERIFY(!results.selection().hasSelection());
    }

    void deleteSelected_data() {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<QStringList>("met");
        // met holds the keys still marked after the delete. autosaved says whether the temp items
        // file is written and the count panel refreshed.
        QTest::addColumn<bool>("autosaved");
        // A row listed with a place id marks its Details Link as met too.
        const QStringList a = {"id-a", "https://places.example/a"};
        const QStringList c = {"id-c", "https://places.example/c"};
        const QStringList all = a + c;
        // Cancel keeps every row, writes nothing and leaves the count panel stale.
        QTest::newRow("cancel") << QList<int>{0, 1} << false << QStringList{"a", "b", "c"} << all
                                << false;
        // Yes with nothing selected still asks and removes nothing, yet it autosaves and refreshes
        // the count to 3.
        QTest::newRow("nothing selected")
            << QList<int>{} << true << QStringList{"a", "b", "c"} << all << true;
        // b came from a results file: it takes no key with it.
        QTest::newRow("a and the loaded row")
            << QList<int>{0, 1} << true << QStringList{"c"} << c << true;
        QTest::newRow("all") << QList<int>{0, 1, 2} << true << QStringList{} << QStringList{}
                             << true;
    }

    void deleteSelected() {
        QFETCH(QList<int>, selected);
        QFETCH(bool, answer);
        QFETCH(QStringList, remaining);
        QFETCH(QStringList, met);
        QFETCH(bool, autosaved);
        WindowFixture f;
        ResultList& results = f.session.results();
        // Removed first, so that the file existing afterwards proves the delete saved it.
        QFile::remove(f.session.state().tempItemsPath);
        list(results, {record("a"), record("b", false), record("c")});
        results.markMet("https://places.example/b"); // as loading a results file does
        // A stale count text shows whether the delete refreshed the count panel.
        f.session.view().setStatusText(RunView::CountPanel, "stale");
        select(results, selected);
        f.boxes.answer({answer});

        f.window.resultPanel().deleteSelected();

        // The question is asked once in every case, even with nothing selected.
        QCOMPARE(f.boxes.texts(), QStringList{DeleteQuestion});
        QCOMPARE(names(results), remaining);
        // The +1 is b's Details Link, marked by hand above. Deleting b, which has no place id,
        // never unmarks it. In "a and the loaded row", c's two keys plus b's make 3.
        QCOMPARE(results.metCount(), qsizetype(met.size()) + 1); // b's key always stays
        for (const QString& id : met)
            QVERIFY(results.isMet(id));
        QCOMPARE(QFile::exists(f.session.state().tempItemsPath), autosaved);
        QTRY_COMPARE(f.panelText(RunView::CountPanel),
                     autosaved ? QString::number(remaining.size()) + " items listed" : "stale");
    }

    // Deleting a listed row unmarks its place id, so markMet, which reports whether the key was
    // new, returns true for it again.
    void aDeletedPlaceCountsAsNotMet() {
        WindowFixture f;
        ResultList& results = f.session.results();
        list(results, {record("a")});
        select(results, {0});
        f.window.resultPanel().deleteSelected();
        // What the places search asks before it lists a place: it is new again.
        QVERIFY(results.markMet("id-a"));
    }

    void openLinks_data() {
        QTest::addColumn<int>("command"); // 0 website, 1 details, 2 maps
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("website, none") << 0 << QList<int>{} << QStringList{};
        QTest::newRow("details, none") << 1 << QList<int>{} << QStringList{};
        QTest::newRow("maps, none") << 2 << QList<int>{} << QStringList{};
        QTest::newRow("website, one") << 0 << QList<int>{2} << QStringList{"http://www.c.example"};
        QTest::newRow("details, one")
            << 1 << QList<int>{2} << QStringList{"https://places.example/c"};
        QTest::newRow("maps, one") << 2 << QList<int>{2} << QStringList{"https://maps.example/c"};
        // Sorted descending by name (d, c, b, a): b, c and d are selected, d is on top.
        QTest::newRow("website, three")
            << 0 << QList<int>{1, 2, 3} << QStringList{"http://www.d.example"};
        // Row 4 is the bare record: its empty website still goes to the launcher as an empty link
        // instead of prompting for a selection.
        QTest::newRow("empty website") << 0 << QList<int>{4} << QStringList{""};
    }

    void openLinks() {
        QFETCH(int, command);
        QFETCH(QList<int>, selected);
        QFETCH(QStringList, opened);
        WindowFixture f;
        ResultList& results = f.session.results();
        // An extra row with an empty name and no website; its other links still get the bare
        // prefixes.
        BusinessRecord bare = record("");
        bare[BusinessRecord::Website].clear();
        list(results, {record("a"), record("b"), record("c"), record("d"), bare});
        select(results, selected);
        ResultListPanel& panel = f.window.resultPanel();
        // Each open command uses only the topmost selected row after sorting, so one link opens
        // even with three rows selected.
        panel.sortByColumn(BusinessRecord::BusinessName);
        panel.sortByColumn(BusinessRecord::BusinessName); // descending; the selection follows

        command == 0 ? panel.openWebsite() : command == 1 ? panel.openDetails() : panel.openMaps();

        QCOMPARE(f.launcher.opened, opened);
        // The prompt appears exactly when nothing was selected, and then nothing opens.
        QCOMPARE(f.boxes.texts(), opened.isEmpty() ? QStringList{SelectAnItem} : QStringList{});
    }

    // Each name is listed on its own. The first click sorts ascending with only A to Z folded, so
    // APPLE and apple count as equal and Zed precedes Éclair. A second click on the same column
    // reverses to descending, and a click on a different column starts ascending again.
    void sortingFoldsOnlyAToZ() {
        WindowFixture f;
        ResultList& results = f.session.results();
        for (const char* name : {"b", "APPLE", "\u00e9clair", "apple", "\u00c9clair", "Zed"})
            list(results, {record(QString::fromUtf8(name))});
        ResultListPanel& panel = f.window.resultPanel();
        panel.sortByColumn(BusinessRecord::BusinessName);
        // Equal texts keep their order; É (201) and é (233) keep their codes.
        QCOMPARE(names(results),
                 (QStringList{"APPLE", "apple", "b", "Zed", "\u00c9clair", "\u00e9clair"}));
        panel.sortByColumn(BusinessRecord::BusinessName);
        QCOMPARE(names(results).first(), QString("\u00e9clair"));
        panel.sortByColumn(0); // a new column: ascending
        QVERIFY(results.model().sortOrder() == Qt::AscendingOrder);
    }
};

FERROVANE_TEST(ResultListPanelTest)
#include "ResultListPanelTest.moc"
