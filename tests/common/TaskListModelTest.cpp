/*
 * Checks TaskListModel and ResultsModel. Task ids keep counting past removals, and handles from
 * append follow their rows through sorts. Sorting compares text with ASCII-only case folding.
 * Appended rows reach views in batches: count() includes a new row at once, but rowCount() grows
 * only when the pending rows are published, either on a timer or before any other change. The
 * column helper reads one column top to bottom, so checks can compare whole columns.
 */
#include "common/TaskListModel.h"
#include "TaskColumns.h"
#include "common/ResultsModel.h"
#include "support/TestMain.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>

using namespace ferrovane;
using namespace ferrovane::test;

namespace {

// Every test task has the same location, so only the category tells tasks apart.
SearchTask task(const QString& category) {
    return SearchTask{category, "Boston", "", "", ""};
}

} // namespace

class TaskListModelTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void taskIdsCountRowsAndAreNeverRenumbered() {
        TaskListModel model;
        model.append(task("a"));
        model.append(task("b"));
        model.append(task("c"));
        model.removeAt(0);
        model.append(task("d"));
        // A new id is the row count plus one at the time of the append. After removing id 1, two
        // rows remain, so "d" gets 3 again, while the remaining rows keep 2 and 3.
        QCOMPARE(column(model, TaskListModel::TaskIdColumn), (QStringList{"2", "3", "3"}));
        model.appendMany({task("e"), task("f")});
        QCOMPARE(column(model, TaskListModel::TaskIdColumn).mid(3), (QStringList{"4", "5"}));
    }

    void heldRowIsFoundAfterSortAndGoneAfterRemoval() {
        TaskListModel model;
        model.append(task("b"));
        // append returns a handle that rowOf maps to the row the task holds now.
        const auto held = model.append(task("c"));
        model.append(task("a"));
        model.sort(TaskListModel::CategoryColumn, Qt::AscendingOrder);
        QCOMPARE(column(model, TaskListModel::CategoryColumn), (QStringList{"a", "b", "c"}));
        // The sort moved "c" from row 1 to row 2, and the handle followed it.
        QCOMPARE(model.rowOf(held), 2);
        model.removeAt(2);
        // Once its row is removed, the handle maps to no row and rowOf gives -1.
        QCOMPARE(model.rowOf(held), -1);
    }

    void sortsAsTextWithAsciiFolding() {
        TaskListModel model;
        for (int i = 0; i < 11; ++i)
            model.append(task(i % 2 ? "apple" : "Banana"));
        // Ids sort as text, so "10" and "11" come before "2".
        model.sort(TaskListModel::TaskIdColumn, Qt::AscendingOrder);
        QCOMPARE(column(model, TaskListModel::TaskIdColumn).mid(0, 4),
                 (QStringList{"1", "10", "11", "2"}));
        model.sort(TaskListModel::CategoryColumn, Qt::DescendingOrder);
        // With folding, "Banana" ranks above "apple" and leads a descending sort. A plain
        // code-unit comparison ranks "B" below "a" and would put "apple" first.
        QCOMPARE(model.task(0).category, QString("Banana"));
    }

    void viewsLearnOfAppendedRowsInBatches() {
        TaskListModel model;
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        for (int i = 0; i < 5; ++i)
            model.append(task(QString::number(i)));
        QCOMPARE(model.count(), 5);
        // All five rows are counted, but views have not been told of any yet.
        QCOMPARE(model.rowCount(), 0);
        // QTRY_COMPARE runs the event loop until the timed publish happens, and the check after it
        // requires that all five rows arrive in one rowsInserted signal.
        QTRY_COMPARE(model.rowCount(), 5);
        QCOMPARE(inserted.size(), 1);

        // Any other change publishes pending rows first, so views never see a gap.
        model.append(task("5"));
        // removeAt publishes the pending "5" before removing row 0, so four earlier rows and "5"
        // remain, with "5" at row 4.
        model.removeAt(0);
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.index(4, TaskListModel::CategoryColumn).data().toString(), QString("5"));
    }

    // QItemSelectionModel tracks rows through persistent indexes, so this passes only if
    // ResultsModel::sort moves them along with their records.
    void selectionFollowsRowsThroughSort() {
        ResultsModel results;
        for (const char* name : {"c", "a", "b"}) {
            BusinessRecord r;
            r[BusinessRecord::BusinessName] = name;
            results.append(r);
        }
        // Publishing at once makes index(0, 0) valid without waiting for the timer.
        results.publishPending();
        QItemSelectionModel selection(&results);
        selection.select(results.index(0, 0),
                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        results.sort(BusinessRecord::BusinessName, Qt::AscendingOrder);
        const QModelIndexList rows = selection.selectedRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(results.record(rows.first().row())[BusinessRecord::BusinessName], QString("c"));
    }

    void viewsLearnOfAppendedResultsInBatches() {
        ResultsModel results;
        QSignalSpy inserted(&results, &QAbstractItemModel::rowsInserted);
        for (const char* name : {"b", "c", "a"}) {
            BusinessRecord r;
            r[BusinessRecord::BusinessName] = name;
            results.append(r);
        }
        QCOMPARE(results.count(), 3);
        QCOMPARE(results.record(2)[BusinessRecord::BusinessName], QString("a"));
        QCOMPARE(results.rowCount(), 0);
        QTRY_COMPARE(results.rowCount(), 3);
        QCOMPARE(inserted.size(), 1);

        // Sorting, removing and loading publish waiting rows first.
        results.append(BusinessRecord{});
        // The pending empty record is published before the sort, giving 4 rows, and the descending
        // order puts "c" first.
        results.sort(BusinessRecord::BusinessName, Qt::DescendingOrder);
        QCOMPARE(results.rowCount(), 4);
        QCOMPARE(results.index(0, BusinessRecord::BusinessName).data().toString(), QString("c"));
        results.append(BusinessRecord{});
        // The pending record is published before row 0 is removed, so the count stays at 4.
        results.removeRows({0});
        QCOMPARE(results.rowCount(), 4);
        results.append(BusinessRecord{});
        results.appendMany({BusinessRecord{}, BusinessRecord{}});
        // appendMany publishes the earlier pending record and its own two at once: 4 + 1 + 2 = 7
        // rows.
        QCOMPARE(results.rowCount(), 7);
        results.append(BusinessRecord{});
        // clear also drops the record still waiting, so no row turns up after two publish
        // intervals.
        results.clear();
        QCOMPARE(results.rowCount(), 0);
        QTest::qWait(2 * ResultsModel::PublishInterval);
        QCOMPARE(results.rowCount(), 0);
    }

    void resultsRemoveScatteredRowsInOnePass() {
        ResultsModel results;
        for (int i = 0; i < 6; ++i) {
            BusinessRecord r;
            r[BusinessRecord::Category] = QString::number(i);
            results.append(r);
        }
        // Indexes may come in any order, and repeats such as the second 4 and strays such as 9 are
        // ignored. Rows 0, 1, 4 and 5 go, leaving "2" and "3".
        results.removeRows({4, 0, 1, 5, 4, 9});
        QCOMPARE(results.count(), 2);
        QCOMPARE(results.record(0)[BusinessRecord::Category], QString("2"));
        QCOMPARE(results.record(1)[BusinessRecord::Category], QString("3"));
    }
};

FERROVANE_TEST(TaskListModelTest)
#include "TaskListModelTest.moc"
