/*
 * Checks TaskQueue's set of pending-task keys against KeySet filled with TaskKey texts, which
 * serves as the reference. TaskQueue takes its hash function as a TaskKeySet::KeyHash, so the
 * tests pass the default hash, a constant hash and a hash with few values, to force collisions and
 * entries that wrap round the table. One test compares pairs of tasks. The other runs random steps
 * of adding, loading, removing, sorting and clearing. After each step it checks keyCount and
 * isPending for every task in a fixed set against the reference.
 */
#include "common/TaskQueue.h"
#include "common/KeySet.h"
#include "support/TestMain.h"

#include <QTest>

#include <random>

using namespace ferrovane;

namespace {

// Every key lands on the same hash, so every lookup must tell keys apart by comparing their texts.
quint64 sameHashForAll(QStringView) {
    return 7;
}

// Few distinct values, placed so that runs of entries wrap round the end of a small table.
quint64 fewHashes(QStringView key) {
    return 13 + quint64(key.size() % 5);
}

using KeyHash = TaskKeySet::KeyHash;

} // namespace

// The hash function pointer and SearchTask are used as test columns, so both must be registered
// metatypes.
Q_DECLARE_METATYPE(KeyHash)
Q_DECLARE_METATYPE(ferrovane::SearchTask)

// The pending-task keys are hashes beside the row that brought them; these tests hold them to
// the program's rule, a set of TaskKey texts compared as KeySet compares them, also when every
// hash collides.
class TaskQueueTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each case runs twice, once with the default hash and once with every hash equal. The suffix
    // keeps the row names unique.
    void twoTasksShareAKeyByTheCaseRule_data() {
        QTest::addColumn<KeyHash>("hash");
        QTest::addColumn<SearchTask>("first");
        QTest::addColumn<SearchTask>("second");
        QTest::addColumn<bool>("sameKey");
        const QList<std::pair<const char*, KeyHash>> hashes = {
            {"", &TaskKeySet::defaultHash}, {", all colliding", &sameHashForAll}};
        for (const auto& [suffix, hash] : hashes) {
            // The lambda starts a row with its hash column already filled, so each case lists only
            // the two tasks and the expected answer.
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(QString::fromLatin1(name) + suffix)) << hash;
            };
            row("a-z case") << SearchTask{"Dentist", "Boston", "", "", ""}
                            << SearchTask{"DENTIST", "boston", "", "", ""} << true;
            row("accented letters by case folding")
                << SearchTask{"Caf\u00E9", "Rome", "", "", ""}
                << SearchTask{"CAF\u00C9", "rome", "", "", ""} << true;
            // TaskKey's ASCII upper-casing keeps the Kelvin sign and turns "k" into "K". Case
            // folding maps both to "k", so the two keys match.
            row("Kelvin sign folds to k") << SearchTask{"\u212A", "", "TX", "Austin", "1"}
                                          << SearchTask{"k", "", "tx", "AUSTIN", "1"} << true;
            // Unescaped dashes give both tasks the key "A-B-C---".
            row("unescaped dash") << SearchTask{"a-b", "c", "", "", ""}
                                  << SearchTask{"a", "b-c", "", "", ""} << true;
            row("fields differ") << SearchTask{"Dentist", "", "TX", "Austin", "73301"}
                                 << SearchTask{"Dentist", "", "TX", "Austin", "73344"} << false;
            // The same word in different fields gives different keys, "DENTIST-BOSTON---" and
            // "DENTIST--BOSTON--", because empty fields keep their positions.
            row("empty fields still count") << SearchTask{"Dentist", "Boston", "", "", ""}
                                            << SearchTask{"Dentist", "", "Boston", "", ""} << false;
        }
    }
    void twoTasksShareAKeyByTheCaseRule() {
        QFETCH(KeyHash, hash);
        QFETCH(SearchTask, first);
        QFETCH(SearchTask, second);
        QFETCH(bool, sameKey);
        KeySet reference;
        reference.insert(TaskKey(first));
        // The reference is checked first, so a wrong expectation fails here and not in the queue
        // checks.
        QCOMPARE(reference.contains(TaskKey(second)), sameKey);

        TaskQueue queue(hash);
        QVERIFY(queue.addNew(first));
        QCOMPARE(queue.isPending(second), sameKey);
        // When the key is already pending, addNew returns false and adds no row.
        QCOMPARE(queue.addNew(second), !sameKey);
        QCOMPARE(queue.count(), sameKey ? 1 : 2);
        // When the tasks shared a key, only one row was added, so removing row 0 leaves no key at
        // all.
        queue.removeAt(0);
        QCOMPARE(queue.isPending(first), false);
        QCOMPARE(queue.isPending(second), !sameKey);
        QCOMPARE(queue.keyCount(), sameKey ? 0 : 1);
    }

    // Random additions, task-file loads, removals and sorts, checked after every step against a
    // set of key texts.
    void keysFollowTheirRowsThroughEveryChange_data() {
        QTest::addColumn<KeyHash>("hash");
        QTest::newRow("good hash") << KeyHash(&TaskKeySet::defaultHash);
        QTest::newRow("every hash equal") << KeyHash(&sameHashForAll);
        QTest::newRow("few hashes, wrapping") << KeyHash(&fewHashes);
    }
    void keysFollowTheirRowsThroughEveryChange() {
        QFETCH(KeyHash, hash);
        // 3 × 3 × 3 × 3 = 81 tasks that differ by letter case, an embedded dash or accented case,
        // so many of them share keys.
        QList<SearchTask> universe;
        for (const char* category : {"a", "A", "a-b"})
            for (const char* location : {"", "b-c", "C"})
                for (const char* state : {"", "tx", "TX"})
                    for (const QString& city : {QString(), QString("\u00E9"), QString("\u00C9")})
                        universe.append({category, location, state, city, "1"});

        // A fixed seed makes every run take the same steps, so a failure repeats.
        std::mt19937 random(20240611);
        const auto pick = [&](qsizetype n) {
            return qsizetype(std::uniform_int_distribution<qsizetype>(0, n - 1)(random));
        };
        TaskQueue queue(hash);
        KeySet expected;
        for (int step = 0; step < 3000; ++step) {
            // Out of 20 values: 9 call addNew, 2 load, 4 remove one row, 2 remove several, 2 sort,
            // and 1 clears with one chance in ten. On an empty queue the removal values fall
            // through to that last branch.
            const int action = int(pick(20));
            if (action < 9) {
                const SearchTask& task = universe.at(pick(universe.size()));
                const bool added = expected.insert(TaskKey(task));
                QCOMPARE(queue.addNew(task), added);
            } else if (action < 11) {
                std::vector<SearchTask> loaded;
                // pick(4) gives 0 to 3, and the loop runs n + 1 times, so each load holds 1 to 4
                // tasks.
                for (qsizetype n = pick(4); n >= 0; --n)
                    loaded.push_back(universe.at(pick(universe.size())));
                for (const SearchTask& task : loaded)
                    expected.insert(TaskKey(task));
                // Rows are added even for keys already pending, while the reference set counts
                // each key once.
                queue.addLoaded(loaded); // every line becomes a row, repeats included
            } else if (action < 15 && queue.count() > 0) {
                const int row = int(pick(queue.count()));
                // The key goes away when any row holding it is removed, even if a loaded repeat
                // shares it, and the queue must do the same.
                expected.remove(TaskKey(queue.task(row)));
                queue.removeAt(row);
            } else if (action < 17 && queue.count() > 0) {
                QList<int> rows;
                // pick(count + 2) - 1 spans -1 to count, so one index below and one above the
                // valid rows can appear.
                for (qsizetype n = pick(5); n >= 0; --n)
                    rows.append(int(pick(queue.count() + 2)) - 1); // strays included
                // Repeats and strays are filtered out so the reference drops each row's key once,
                // matching what removeRows must do with the raw list.
                QList<int> valid;
                for (int row : rows)
                    if (row >= 0 && row < queue.count() && !valid.contains(row))
                        valid.append(row);
                for (int row : valid)
                    expected.remove(TaskKey(queue.task(row)));
                queue.removeRows(rows);
            } else if (action < 19) {
                // Sorting on any column in either order must leave each key tied to its row.
                queue.model().sort(int(pick(TaskListModel::ColumnCount)),
                                   pick(2) == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
            } else if (pick(10) == 0) {
                expected.clear();
                queue.clear();
            }
            // The count and the membership of every task in the set are both checked after every
            // step, so a drift shows at the step that caused it.
            QCOMPARE(queue.keyCount(), expected.size());
            for (const SearchTask& task : std::as_const(universe)) {
                if (queue.isPending(task) != expected.contains(TaskKey(task)))
                    QFAIL(qPrintable(QStringLiteral("step %1: %2 pending: %3")
                                         .arg(step)
                                         .arg(TaskKey(task))
                                         .arg(queue.isPending(task))));
            }
        }
    }
};

FERROVANE_TEST(TaskQueueTest)
#include "TaskQueueTest.moc"
