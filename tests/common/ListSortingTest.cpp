#include "TaskColumns.h"
#include "common/ResultsModel.h"
#include "common/SortClickState.h"
#include "common/TaskListModel.h"
#include "support/TestMain.h"

#include <QItemSelectionModel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace ferrovane;
using namespace ferrovane::test;

namespace {

SearchTask task(const QString& category, const QString& location = "Boston") {
    return SearchTask{category, location, "", "", ""};
}

BusinessRecord record(const QString& name, const QString& city = "Boston") {
    BusinessRecord r;
    r.values[3] = name;
    r.values[6] = city;
    return r;
}

constexpr int NameColumn = 3;
constexpr int CityColumn = 6;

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

} // namespace

class ListSortingTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void headerClicksFollowTheSequence_data() {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        QTest::newRow("first click on column 0") << QList<int>{0} << 0 << true;
        QTest::newRow("second click on column 0") << QList<int>{0, 0} << 0 << false;
        QTest::newRow("first click on column 2") << QList<int>{2} << 2 << false;
        QTest::newRow("second click on column 2") << QList<int>{2, 2} << 2 << true;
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
        QTest::newRow("numbers as text")
            << QStringList{"9", "10", "2", "11"} << QStringList{"10", "11", "2", "9"};
        QTest::newRow("a-z folded, order kept for equals")
            << QStringList{"beta", "ALPHA", "alpha", "Beta"}
            << QStringList{"ALPHA", "alpha", "beta", "Beta"};
        QTest::newRow("accents keep their codes")
            << QStringList{QString::fromUtf8("é"), QString::fromUtf8("É"), "z"}
            << QStringList{"z", QString::fromUtf8("É"), QString::fromUtf8("é")};
        QTest::newRow("a prefix sorts first")
            << QStringList{"abc", "ab", "ABCD"} << QStringList{"ab", "abc", "ABCD"};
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
        QCOMPARE(names(model), QStringList(expected).filter(QRegularExpression("^[a-f]$")));
        // A loader's batch merges the same way.
        model.appendMany({record("g")});
        QCOMPARE(names(model), expected);
        QCOMPARE(shownNames(model), expected);
        const QModelIndexList selected = selection.selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().siblingAtColumn(NameColumn).data().toString(), "d");
    }

    void aNewRowFollowsTheRowsItEquals() {
        ResultsModel model;
        model.append(record("first", "Boston"));
        model.append(record("second", "Austin"));
        model.sort(CityColumn, Qt::AscendingOrder);
        model.append(record("third", "boston"));
        model.append(record("fourth", "Austin"));
        model.publishPending();
        QCOMPARE(shownNames(model), (QStringList{"second", "fourth", "first", "third"}));
    }

    void theRunTakesTheSortedFirstTaskAndKeepsHoldOfItsRow() {
        TaskListModel model;
        const auto held = model.append(task("m"));
        model.append(task("b"));
        model.sort(TaskListModel::CategoryColumn, Qt::DescendingOrder);
        model.append(task("z"));
        QCOMPARE(model.task(0).category, "z");
        QCOMPARE(model.rowOf(held), 1);
        model.sort(TaskListModel::CategoryColumn, Qt::AscendingOrder);
        QCOMPARE(model.rowOf(held), 1);
        model.removeRows({0});
        QCOMPARE(model.rowOf(held), 0);
        QCOMPARE(model.taskId(0), 1);
    }

    void removingRowsKeepsIdsAndAvoidsAResetPerRow_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("removals");
        QTest::addColumn<int>("resets");
        QTest::newRow("one range") << 1 << 1 << 0;
        QTest::newRow("a few ranges") << 50 << 4 << 0;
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
            QCOMPARE(row < 0, doomed.contains(i));
            if (row >= 0)
                QCOMPARE(model.taskId(row), i + 1);
        }
    }
};

FERROVANE_TEST(ListSortingTest)
#include "ListSortingTest.moc"
