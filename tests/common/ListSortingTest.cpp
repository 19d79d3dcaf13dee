/*
 * Tests sorting in ResultsModel and TaskListModel, and the header-click order kept by
 * SortClickState. Texts compare by character code with only a to z folded, and task ids sort as
 * text. Once a model is sorted, appended rows go where a stable sort of all rows would put them,
 * so rows with equal keys stay in arrival order. Tests call publishPending before reading a run of
 * appends through the item model. Row handles returned by append follow their task through sorts
 * and removals. Helpers read names back either through the model's own accessors or through the
 * item model interface alone.
 */
#include "TaskColumns.h"
#include "common/ResultsModel.h"
#include "common/SortClickState.h"
#include "common/TaskListModel.h"
#include "common/Utilities.h"
#include "support/TestMain.h"

#include <QItemSelectionModel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace ferrovane;
using namespace ferrovane::test;

namespace {

// Fills only the category and location.
SearchTask task(const QString& category, const QString& location = "Boston") {
    return SearchTask{category, location, "", "", ""};
}

// Fills only slots 3 and 6, which match NameColumn and CityColumn below.
BusinessRecord record(const QString& name, const QString& city = "Boston") {
    BusinessRecord r;
    r.values[3] = name;
    r.values[6] = city;
    return r;
}

constexpr int NameColumn = 3;
constexpr int CityColumn = 6;

// Reads through count and record, the model's own accessors, unlike shownNames.
QStringList names(const ResultsModel& model) {
    QStringList texts;
    for (int r = 0; r < model.count(); ++r)
        texts.append(model.record(r).values[NameColumn]);
    return texts;
}

// What the views see, through the item model interface only.
QStringList shownNames(const ResultsModel& model) {
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
        texts.append(model.index(r, NameColumn).data().toString());
    return texts;
}

// Texts "<prefix>0".."<prefix>n-1" taken every step-th, wrapping, so they come unsorted.
QStringList spread(const QString& prefix, int n, int step) {
    QStringList texts;
    for (int i = 0; i < n; ++i)
        texts.append(prefix + QString::number((qint64(i) * step) % n));
    return texts;
}

// n texts "<prefix>0".."<prefix>kinds-1" over and over.
QStringList cycle(const QString& prefix, int n, int kinds) {
    QStringList texts;
    for (int i = 0; i < n; ++i)
        texts.append(prefix + QString::number(i % kinds));
    return texts;
}

} // namespace

class ListSortingTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void headerClicksFollowTheSequence_data() {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        // Column 0 starts descending and column 2 ascending, and a second click on the same column
        // flips the order.
        QTest::newRow("first click on column 0") << QList<int>{0} << 0 << true;
        QTest::newRow("second click on column 0") << QList<int>{0, 0} << 0 << false;
        QTest::newRow("first click on column 2") << QList<int>{2} << 2 << false;
        QTest::newRow("second click on column 2") << QList<int>{2, 2} << 2 << true;
        // After two clicks on column 2, a click on column 0 yields ascending, unlike a first-ever
        // click on it.
        QTest::newRow("then column 0") << QList<int>{2, 2, 0} << 0 << false;
    }
    void headerClicksFollowTheSequence() {
        QFETCH(QList<int>, clicks);
        QFETCH(int, column);
        QFETCH(bool, descending);
        SortClickState state;
        for (const int c : clicks)
            state.click(c);
        QCOMPARE(state.column(), column);
        QCOMPARE(state.order(), descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }

    void textsCompareWithOnlyAToZFolded_data() {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("ascending");
        // Digits compare as characters, so "10" precedes "2".
        QTest::newRow("numbers as text")
            << QStringList{"9", "10", "2", "11"} << QStringList{"10", "11", "2", "9"};
        // "ALPHA" and "alpha" compare equal and keep their input order.
        QTest::newRow("a-z folded, order kept for equals")
            << QStringList{"beta", "ALPHA", "alpha", "Beta"}
            << QStringList{"ALPHA", "alpha", "beta", "Beta"};
        // Accented letters are not folded, so they sort after z by code, with É (U+00C9) before é
        // (U+00E9).
        QTest::newRow("accents keep their codes")
            << QStringList{QString::fromUtf8("é"), QString::fromUtf8("É"), "z"}
            << QStringList{"z", QString::fromUtf8("É"), QString::fromUtf8("é")};
        QTest::newRow("a prefix sorts first")
            << QStringList{"abc", "ab", "ABCD"} << QStringList{"ab", "abc", "ABCD"};
        // Folding maps small letters onto capitals, so "_" (code 95) sorts after both "a" (as 65)
        // and "B" (66).
        QTest::newRow("underscore between capitals and small letters")
            << QStringList{"a", "_", "B"} << QStringList{"a", "B", "_"};
    }
    void textsCompareWithOnlyAToZFolded() {
        QFETCH(QStringList, values);
        QFETCH(QStringList, ascending);
        ResultsModel model;
        for (const QString& v : values)
            model.append(record(v));
        model.sort(NameColumn, Qt::AscendingOrder);
        QCOMPARE(names(model), ascending);
    }

    // Eleven tasks get ids 1 to 11, and as text "10" and "11" come before "2".
    void taskIdsSortAsText() {
        TaskListModel model;
        for (int i = 0; i < 11; ++i)
            model.append(task("x"));
        model.sort(TaskListModel::TaskIdColumn, Qt::AscendingOrder);
        QCOMPARE(column(model, TaskListModel::TaskIdColumn).mid(0, 4),
                 (QStringList{"1", "10", "11", "2"}));
    }

    void appendedRowsTakeTheirSortedPlace_data() {
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("ascending")
            << Qt::AscendingOrder << QStringList{"a", "b", "c", "d", "e", "f", "g"};
        QTest::newRow("descending")
            << Qt::DescendingOrder << QStringList{"g", "f", "e", "d", "c", "b", "a"};
    }
    void appendedRowsTakeTheirSortedPlace() {
        QFETCH(Qt::SortOrder, order);
        QFETCH(QStringList, expected);
        ResultsModel model;
        // The selection on row d must still point at d after rows are inserted around it.
        QItemSelectionModel selection(&model);
        for (const char* name : {"b", "d", "f"})
            model.append(record(name));
        model.sort(NameColumn, order);
        const int dRow = int(names(model).indexOf("d"));
        selection.select(model.index(dRow, 0),
                         QItemSelectionModel::Select | QItemSelectionModel::Rows);

        // One by one as a run lists them; the accessors see them in place at once.
        for (const char* name : {"e", "a", "c"})
            model.append(record(name));
        // Only a to f have arrived so far, so the expected list is filtered down to them.
        QCOMPARE(names(model), QStringList(expected).filter(QRegularExpression("^[a-f]$")));
        // A loader's batch merges the same way.
        model.appendMany({record("g")});
        QCOMPARE(names(model), expected);
        QCOMPARE(shownNames(model), expected);
        const QModelIndexList selected = selection.selectedRows();
        QCOMPARE(selected.size(), 1);
        // The selection moved with d to its new row.
        QCOMPARE(selected.first().siblingAtColumn(NameColumn).data().toString(), "d");
    }

    void aBatchMergesAsAStableSortOfAllRows_data() {
        QTest::addColumn<QStringList>("sorted");
        QTest::addColumn<QStringList>("arrived");
        QTest::addColumn<Qt::SortOrder>("order");
        // Names m0 to m499 in scrambled order; 7 shares no factor with 500, so each appears once.
        const QStringList many = spread("m", 500, 7);
        QTest::newRow("newcomers before every sorted row")
            << many << spread("a", 300, 11) << Qt::AscendingOrder;
        QTest::newRow("newcomers after every sorted row")
            << many << spread("z", 300, 11) << Qt::AscendingOrder;
        // The newcomers m0 to m699 repeat every sorted name, so each equal newcomer must land
        // after its sorted twin.
        QTest::newRow("newcomers among the sorted rows")
            << many << spread("m", 700, 13) << Qt::AscendingOrder;
        QTest::newRow("descending") << many << spread("m", 700, 13) << Qt::DescendingOrder;
        QTest::newRow("one newcomer") << many << QStringList{"m250"} << Qt::AscendingOrder;
        QTest::newRow("many newcomers, few sorted rows")
            << QStringList{"m1", "M5"} << spread("m", 600, 7) << Qt::AscendingOrder;
        // "Same k" and "same k" fold equal, giving long runs of equal keys where only arrival
        // order decides.
        QTest::newRow("equal texts, folded")
            << cycle("Same ", 240, 4) << cycle("same ", 360, 3) << Qt::AscendingOrder;
        QTest::newRow("no sorted rows yet") << QStringList{} << many << Qt::DescendingOrder;
    }
    void aBatchMergesAsAStableSortOfAllRows() {
        QFETCH(QStringList, sorted);
        QFETCH(QStringList, arrived);
        QFETCH(Qt::SortOrder, order);
        ResultsModel results;
        TaskListModel tasks;
        for (const QString& name : sorted) {
            // The city holds the arrival index, so equal names can be told apart when read back.
            results.append(record(name, QString::number(results.count())));
            tasks.append(task(name));
        }
        results.sort(NameColumn, order);
        tasks.sort(TaskListModel::CategoryColumn, order);
        for (const QString& name : arrived) {
            results.append(record(name, QString::number(results.count())));
            tasks.append(task(name));
        }
        // Publishes the pending appends before rows are read through rowCount and index.
        results.publishPending();
        tasks.publishPending();

        // Each row as "name#arrival", so equal names are told apart: they keep arrival order.
        QStringList all = sorted + arrived;
        for (qsizetype i = 0; i < all.size(); ++i)
            all[i] += "#" + QString::number(i);
        // The reference is a stable sort of all rows with the same comparison, reversed for
        // descending order. Equal names keep arrival order in both directions.
        std::stable_sort(all.begin(), all.end(), [order](const QString& a, const QString& b) {
            const int c = CompareTextAscii(a.section('#', 0, 0), b.section('#', 0, 0));
            return order == Qt::DescendingOrder ? c > 0 : c < 0;
        });
        QStringList shownResults;
        for (int r = 0; r < results.rowCount(); ++r)
            shownResults.append(results.index(r, NameColumn).data().toString() + "#" +
                                results.index(r, CityColumn).data().toString());
        QStringList shownTasks;
        for (int r = 0; r < tasks.rowCount(); ++r)
            shownTasks.append(tasks.index(r, TaskListModel::CategoryColumn).data().toString() +
                              "#" + QString::number(tasks.taskId(r) - 1));
        QCOMPARE(shownResults, all);
        QCOMPARE(shownTasks, all);
    }

    void taskIdsMergeAsText() {
        TaskListModel model;
        for (int i = 0; i < 150; ++i)
            model.append(task("x"));
        model.sort(TaskListModel::TaskIdColumn, Qt::AscendingOrder);
        for (int i = 0; i < 250; ++i)
            model.append(task("x"));
        model.publishPending();
        QStringList expected;
        for (int id = 1; id <= 400; ++id)
            expected.append(QString::number(id));
        // The expected ids 1 to 400 are sorted as text, matching the model's order.
        std::sort(expected.begin(), expected.end()); // as text: "1", "10", "100", "101"...
        QCOMPARE(column(model, TaskListModel::TaskIdColumn), expected);
    }

    void aNewRowFollowsTheRowsItEquals() {
        ResultsModel model;
        model.append(record("first", "Boston"));
        model.append(record("second", "Austin"));
        // Sorted by city, the rows become Austin then Boston.
        model.sort(CityColumn, Qt::AscendingOrder);
        model.append(record("third", "boston"));
        model.append(record("fourth", "Austin"));
        model.publishPending();
        // "boston" equals "Boston" once folded, so each newcomer follows the row it equals:
        // second, fourth, first, then third.
        QCOMPARE(shownNames(model), (QStringList{"second", "fourth", "first", "third"}));
    }

    void theRunTakesTheSortedFirstTaskAndKeepsHoldOfItsRow() {
        TaskListModel model;
        // The returned handle follows this row through the sorts and the removal below.
        const auto held = model.append(task("m"));
        model.append(task("b"));
        model.sort(TaskListModel::CategoryColumn, Qt::DescendingOrder);
        model.append(task("z"));
        // Descending puts z in row 0, m in row 1 and b in row 2.
        QCOMPARE(model.task(0).category, "z");
        QCOMPARE(model.rowOf(held), 1);
        // Ascending gives b, m, z, so m stays in row 1.
        model.sort(TaskListModel::CategoryColumn, Qt::AscendingOrder);
        QCOMPARE(model.rowOf(held), 1);
        // Removing b moves m to row 0, and it keeps id 1, the id it got as the first append.
        model.removeRows({0});
        QCOMPARE(model.rowOf(held), 0);
        QCOMPARE(model.taskId(0), 1);
    }

    void removingRowsKeepsIdsAndAvoidsAResetPerRow_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("removals");
        QTest::addColumn<int>("resets");
        // Rows 10 to 29 form one range and give one rowsRemoved signal.
        QTest::newRow("one range") << 1 << 1 << 0;
        // Rows 0, 50, 100 and 150 are four separate ranges, so four signals.
        QTest::newRow("a few ranges") << 50 << 4 << 0;
        // A hundred scattered rows give one reset instead of a hundred removals.
        QTest::newRow("scattered rows") << 2 << 0 << 1;
    }
    void removingRowsKeepsIdsAndAvoidsAResetPerRow() {
        QFETCH(int, step);
        QFETCH(int, removals);
        QFETCH(int, resets);
        TaskListModel model;
        std::vector<TaskListModel::RowId> ids;
        for (int i = 0; i < 200; ++i)
            ids.push_back(model.append(task(QString::number(i))));
        model.publishPending();
        // Rows 10..29 for one range, every 50th row, or every other row.
        QList<int> doomed;
        // One range runs from row 10 to 29; the other rows start at 0 and step to 199.
        for (int r = step == 1 ? 10 : 0; r < (step == 1 ? 30 : 200); r += step)
            doomed.append(r);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.removeRows(doomed);
        QCOMPARE(removed.size(), removals);
        QCOMPARE(reset.size(), resets);
        QCOMPARE(model.count(), 200 - int(doomed.size()));
        QCOMPARE(model.rowCount(), model.count());
        for (int i = 0; i < 200; ++i) {
            const int row = model.rowOf(ids[size_t(i)]);
            // A removed task's handle gives a negative row, and each surviving task keeps its id
            // i+1.
            QCOMPARE(row < 0, doomed.contains(i));
            if (row >= 0)
                QCOMPARE(model.taskId(row), i + 1);
        }
    }
};

FERROVANE_TEST(ListSortingTest)
#include "ListSortingTest.moc"
