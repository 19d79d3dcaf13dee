/*
 * Tests TaskPreparation::prepareTasks through a RunFixture. It covers how checked categories and
 * checked locations are paired in list order and how bracketed database entries go to the
 * expansion callback. It also covers duplicate keys collapsing, a stop request ending preparation
 * part way, and lines removed while preparation pumps messages being skipped.
 */
#include "RunFixture.h"

#include "support/TestMain.h"

#include <QTest>
#include <QTimer>

using namespace ferrovane;
using namespace ferrovane::test;

class TaskPreparationTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Only checked rows take part: Dentist and Baker (not Skipped), and Boston, the Texas entry
    // and Oslo (not Unchecked). That gives 2×3 = 6 rows. A plain location fills location and
    // leaves city empty; the bracketed entry goes to the callback, whose task has an empty
    // location and city Austin.
    void pairsComeCategoryByCategoryInListOrder() {
        RunFixture f;
        QStringList expanded;
        f.preparation.setDatabaseExpansion([&](const QString& c, const QString& e) {
            expanded.append(c + "|" + e);
            f.addPending({c, "", "TX", "Austin", "73301"});
        });
        f.check(f.lists.categories, {"Dentist", "Skipped", "Baker"}, {0, 2});
        f.check(f.lists.locations,
                {"Boston", "[US Location: Texas (TX)-Austin-73301]", "Unchecked", "Oslo"},
                {0, 1, 3});
        f.preparation.prepareTasks();
        QCOMPARE(expanded, (QStringList{"Dentist|[US Location: Texas (TX)-Austin-73301]",
                                        "Baker|[US Location: Texas (TX)-Austin-73301]"}));
        QStringList rows;
        for (int r = 0; r < f.lists.tasks.count(); ++r)
            rows.append(f.lists.tasks.task(r).category + "|" + f.lists.tasks.task(r).location +
                        "|" + f.lists.tasks.task(r).city);
        QCOMPARE(rows, (QStringList{"Dentist|Boston|", "Dentist||Austin", "Dentist|Oslo|",
                                    "Baker|Boston|", "Baker||Austin", "Baker|Oslo|"}));
        // The sixth row (index 5) shows id 6, consistent with ids numbered from 1 in row order.
        QCOMPARE(f.lists.tasks.text(5, TaskListModel::TaskIdColumn), QString("6"));
    }

    void duplicateKeysGiveOneTask_data() {
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<QStringList>("locations");
        QTest::addColumn<int>("tasks");
        // Four pairs give one key when keys ignore letter case.
        QTest::newRow("letter case of a-z")
            << QStringList{"Dentist", "DENTIST"} << QStringList{"Boston", "boston"} << 1;
        // é and É count as the same letter, so again one task.
        QTest::newRow("accented letters differ in case only")
            << QStringList{QString::fromUtf8("Caf\u00E9"), QString::fromUtf8("CAF\u00C9")}
            << QStringList{"Rome"} << 1;
        // Keys join category and location with a plain dash: a-b with c and a with b-c both give
        // a-b-c. So four pairs give three tasks.
        QTest::newRow("unescaped dash") << QStringList{"a-b", "a"} << QStringList{"c", "b-c"} << 3;
        // With no category checked no pair exists, so no task is made.
        QTest::newRow("nothing checked anywhere") << QStringList{} << QStringList{"Rome"} << 0;
    }
    void duplicateKeysGiveOneTask() {
        QFETCH(QStringList, categories);
        QFETCH(QStringList, locations);
        QFETCH(int, tasks);
        RunFixture f;
        QList<int> allC, allL;
        // Every row of both lists is checked.
        for (int i = 0; i < categories.size(); ++i)
            allC.append(i);
        for (int i = 0; i < locations.size(); ++i)
            allL.append(i);
        f.check(f.lists.categories, categories, allC);
        f.check(f.lists.locations, locations, allL);
        f.preparation.prepareTasks();
        QCOMPARE(f.lists.tasks.count(), tasks);
        // TaskDupList holds one key for each task added.
        QCOMPARE(f.lists.TaskDupList.size(), tasks);
    }

    // Dentist|Boston is added first; expanding the CA entry then sets the stop. Neither Oslo nor
    // any Baker pair follows, so one pending task remains.
    void stopDuringPreparationKeepsRowsAdded() {
        RunFixture f;
        f.check(f.lists.categories, {"Dentist", "Baker"}, {0, 1});
        f.check(f.lists.locations, {"Boston", "[US States: CA]", "Oslo"}, {0, 1, 2});
        f.preparation.setDatabaseExpansion(
            [&](const QString&, const QString&) { f.state.stopRequested = true; });
        f.preparation.prepareTasks();
        QCOMPARE(f.pendingCategories(), QStringList{"Dentist"});
    }

    void linesRemovedWhilePreparingAreNotRead() {
        RunFixture f;
        f.check(f.lists.categories, {"Dentist"}, {0});
        f.check(f.lists.locations, {"Boston", "Oslo", "Rome"}, {0, 1, 2});
        // A command handled while preparation pumps messages deletes the last two lines.
        QTimer::singleShot(0, this, [&] {
            f.lists.locations.removeAt(2);
            f.lists.locations.removeAt(1);
        });
        f.preparation.prepareTasks();
        // Only Boston survives, so one task remains.
        QCOMPARE(f.lists.tasks.count(), 1);
        QCOMPARE(f.lists.tasks.task(0).location, QString("Boston"));
    }
};

FERROVANE_TEST(TaskPreparationTest)
#include "TaskPreparationTest.moc"
