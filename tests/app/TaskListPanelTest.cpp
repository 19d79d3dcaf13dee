/*
 * Tests the main window's task list panel: its buttons, deleting selected rows with its
 * confirmation and autosave, saving selected rows to a task file, the load commands with their
 * autosave and the setting aside of earlier temp files, and sorting by header clicks. Helpers add
 * tasks to the TaskQueue and publish them, select whole rows through the queue's selection model,
 * and read task ids or column texts back in model row order. WindowFixture supplies the window and
 * session along with scripted message boxes and file dialogs. Each test sets the answers first,
 * then acts, then inspects what was asked, kept and written.
 */
#include "WindowFixture.h"
#include "common/MessagePump.h"
#include "engine/TaskRunner.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <functional>

using namespace ferrovane;
using namespace ferrovane::test;

namespace {

const QString DeleteQuestion = QStringLiteral("Are you sure to delete selected tasks?");

// Adds one Boston task per category with the other fields empty, then calls publishPending once
// after all of them.
void addTasks(TaskQueue& tasks, const QStringList& categories) {
    for (const QString& category : categories)
        tasks.addNew({category, QStringLiteral("Boston"), {}, {}, {}});
    tasks.model().publishPending();
}

// Adds each listed row to the selection as a whole row; an empty list selects nothing and leaves
// the selection as it was.
void select(TaskQueue& tasks, const QList<int>& rows) {
    for (int row : rows)
        tasks.selection().select(tasks.model().index(row, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Reads ids in the current model row order, so after a sort or a delete the result shows both
// which rows remain and their order.
QList<int> taskIds(const TaskQueue& tasks) {
    QList<int> ids;
    for (int r = 0; r < tasks.count(); ++r)
        ids.append(tasks.model().taskId(r));
    return ids;
}

QStringList column(const TaskQueue& tasks, int column) {
    QStringList texts;
    for (int r = 0; r < tasks.count(); ++r)
        texts.append(tasks.model().text(r, column));
    return texts;
}

// A missing or unreadable file reads as an empty array, the same value the tests expect for a file
// written empty.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A header click as the user makes it.
void clickHeader(QTableView* view, int column) {
    QHeaderView* header = view->horizontalHeader();
    // The middle of the section in viewport coordinates, so the click lands on that section
    // wherever the header is scrolled.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class TaskListPanelTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theButtonsStandUnderTheListInOrder() {
        WindowFixture f;
        QWidget* buttons = f.window.taskPanel().findChild<QWidget*>("buttons");
        QStringList captions;
        for (QPushButton* b : buttons->findChildren<QPushButton*>()) {
            // Hidden buttons are skipped, so the hidden Load Results button checked below is not
            // among the captions.
            if (!b->isHidden())
                captions.append(b->text());
        }
        QCOMPARE(captions, (QStringList{"Select All", "Clear Selection", "Delete Selected",
                                        "Save Tasks", "Load Tasks"}));
        QPushButton* hidden = f.window.taskPanel().loadResultsButton();
        QCOMPARE(hidden->text(), QString("Button1"));
        QVERIFY(hidden->isHidden());
    }

    void deleteSelected_data() {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QList<int>>("remainingIds");
        QTest::addColumn<bool>("autosaved");
        // Rows 1 and 3 hold ids 2 and 4; deleting them leaves 1, 3, 5 because ids are not
        // renumbered. A cancel keeps every row and writes no autosave, while a confirmed delete
        // with nothing selected still autosaves.
        QTest::newRow("cancel") << QList<int>{1, 3} << false << QList<int>{1, 2, 3, 4, 5} << false;
        QTest::newRow("nothing selected")
            << QList<int>{} << true << QList<int>{1, 2, 3, 4, 5} << true;
        QTest::newRow("ids keep their gaps")
            << QList<int>{1, 3} << true << QList<int>{1, 3, 5} << true;
        QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4} << true << QList<int>{} << true;
    }

    void deleteSelected() {
        QFETCH(QList<int>, selected);
        QFETCH(bool, answer);
        QFETCH(QList<int>, remainingIds);
        QFETCH(bool, autosaved);
        WindowFixture f;
        TaskQueue& tasks = f.session.tasks();
        // Removed first so that the existence check at the end shows whether this delete wrote the
        // autosave.
        QFile::remove(f.session.state().tempTasksPath);
        addTasks(tasks, {"A", "B", "C", "D", "E"});
        select(tasks, selected);
        f.boxes.answer({answer});

        f.window.taskPanel().deleteSelected();

        // The question is asked exactly once in every data row, including the one with nothing
        // selected.
        QCOMPARE(f.boxes.texts(), QStringList{DeleteQuestion});
        QCOMPARE(taskIds(tasks), remainingIds);
        // Keys go with their rows, no more and no fewer.
        QCOMPARE(tasks.keyCount(), qsizetype(remainingIds.size()));
        // Every row left in the list is still pending.
        for (int r = 0; r < tasks.count(); ++r)
            QVERIFY(tasks.isPending(tasks.task(r)));
        QCOMPARE(QFile::exists(f.session.state().tempTasksPath), autosaved);
        QVERIFY(f.window.taskPanel().deleteButton()->isEnabled());
    }

    void aKeySharedByTwoRowsGoesWithTheFirstDeleted() {
        QTemporaryDir dir;
        const QString file = dir.filePath("twice.tsk");
        writeFile(file, "Dentist^Boston^^^\r\n");
        WindowFixture f;
        TaskQueue& tasks = f.session.tasks();
        // The same file loaded twice gives two identical rows sharing one key, so count is 2 while
        // keyCount is 1.
        f.session.dataFiles().loadTasks(file);
        f.session.dataFiles().loadTasks(file);
        tasks.model().publishPending();
        QCOMPARE(tasks.count(), 2);
        QCOMPARE(tasks.keyCount(), 1);

        select(tasks, {0});
        f.window.taskPanel().deleteSelected();
        QCOMPARE(tasks.count(), 1);
        QCOMPARE(tasks.keyCount(), 0); // although a row with that key is still pending

        select(tasks, {0});
        f.window.taskPanel().deleteSelected(); // finds no key, deletes the row all the same
        QCOMPARE(tasks.count(), 0);
    }

    void deletingTheRunningTaskLetsTheRunGoOnWithTheNextRow() {
        LambdaRunner runner;
        WindowFixture f({}, &runner);
        TaskQueue& tasks = f.session.tasks();
        addTasks(tasks, {"A", "B", "C"});
        QStringList ran;
        // Runs inside runTasks; deleting rows 0 and 1 while A runs removes A and the not-yet-run
        // B, so the run takes C next.
        runner.onTask = [&](const SearchTask& task) {
            ran.append(task.category);
            if (task.category == "A") {
                // The user deletes the task being run, and the next one, from inside the run.
                select(tasks, {0, 1});
                f.window.taskPanel().deleteSelected();
                QCOMPARE(column(tasks, TaskListModel::CategoryColumn), QStringList{"C"});
                QVERIFY(!tasks.isPending({"A", "Boston", {}, {}, {}}));
            }
        };
        f.session.run().runTasks();
        // B never ran, and once C has run the list and its keys are both empty.
        QCOMPARE(ran, (QStringList{"A", "C"}));
        QCOMPARE(tasks.count(), 0);
        QCOMPARE(tasks.keyCount(), 0);
    }

    void saveTasksWritesTheSelectedRowsInListOrder_data() {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QByteArray>("written");
        // With nothing selected the file is still created, only empty, as the existence check
        // below requires.
        QTest::newRow("none") << QList<int>{} << QByteArray();
        // Sorted descending by Task ID first: the rows of C and A in that order.
        QTest::newRow("two") << QList<int>{0, 2} << QByteArray("C^Boston^^^\r\nA^Boston^^^\r\n");
    }

    void saveTasksWritesTheSelectedRowsInListOrder() {
        QFETCH(QList<int>, selected);
        QFETCH(QByteArray, written);
        QTemporaryDir dir;
        WindowFixture f;
        TaskQueue& tasks = f.session.tasks();
        addTasks(tasks, {"A", "B", "C"});
        // After this sort rows 0 and 2 are C and A, so the file follows list order, not the order
        // the tasks were added.
        f.window.taskPanel().sortByColumn(0); // descending: C, B, A
        select(tasks, selected);
        // Removed so the last check can show that saving to a chosen file writes no autosave.
        QFile::remove(f.session.state().tempTasksPath);
        f.dialogs.saveAnswer = dir.filePath("picked"); // typed without an extension

        f.window.taskPanel().saveTasks();

        QCOMPARE(f.dialogs.saveRequests.size(), 1);
        const FileDialogs::SaveFileRequest& request = f.dialogs.saveRequests.first();
        QCOMPARE(request.title, QString("Save tasks"));
        QCOMPARE(request.filter, QString("Task file (*.tsk)|*.tsk"));
        QCOMPARE(request.defaultExtension, QString(".tsk"));
        QVERIFY(request.fileName.isEmpty());
        // The dialog's default extension .tsk is added to the typed name, which had none.
        QVERIFY(QFile::exists(dir.filePath("picked.tsk")));
        QCOMPARE(readFile(dir.filePath("picked.tsk")), written);
        QVERIFY(!QFile::exists(f.session.state().tempTasksPath)); // no autosave
    }

    // A task file that could not be written used to be reported by nothing.
    void aTaskFileThatCannotBeWrittenIsToldWithItsName() {
        QTemporaryDir dir;
        WindowFixture f;
        addTasks(f.session.tasks(), {"A"});
        select(f.session.tasks(), {0});
        // The folder missing does not exist, so the write fails with ENOENT; the error box must
        // name both the path and the system text for that error.
        f.dialogs.saveAnswer = dir.filePath("missing/picked.tsk");

        f.window.taskPanel().saveTasks();

        QCOMPARE(f.boxes.shown().size(), 1);
        QCOMPARE(f.boxes.shown().first().kind, MessageBoxes::Kind::Error);
        QVERIFY(f.boxes.texts().first().contains(dir.filePath("missing/picked.tsk")));
        QVERIFY(f.boxes.texts().first().contains(QString::fromLocal8Bit(strerror(ENOENT))));
        // The failed save leaves the list as it was.
        QCOMPARE(f.session.tasks().count(), 1);
    }

    void theLoadCommandsAutosaveEvenAfterACancel_data() {
        QTest::addColumn<bool>("results");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("tasks") << false << false;
        QTest::newRow("tasks, cancelled") << false << true;
        QTest::newRow("results") << true << false;
        QTest::newRow("results, cancelled") << true << true;
    }

    // The autosave that follows writes a list only once it was loaded or changed: a cancelled
    // "Load Tasks" after a start without "c" wrote empty files over the saved run. A confirmed
    // one writes over it only once it is kept aside, and tells where.
    void theLoadCommandsAutosaveEvenAfterACancel() {
        QFETCH(bool, results);
        QFETCH(bool, cancel);
        QTemporaryDir dir;
        const QString file = dir.filePath(results ? "some.csv" : "some.tsk");
        const QByteArray loaded = results
                                      ? QByteArray("Dentist^^^Bakery^^^^^^^^^^^^^http://d/1\r\n")
                                      : QByteArray("Dentist^Boston^^^\r\nFlorist^Boston^^^\r\n");
        writeFile(file, loaded);
        WindowFixture f;
        QDir folder(f.session.dataFiles().folder());
        // Kept-aside copies left by an earlier data row are removed, so the counts below see only
        // this row's copies.
        for (const QString& kept : folder.entryList({"temptasks.*.tsk", "tempitems.*.csv"}))
            QVERIFY(folder.remove(kept)); // kept aside by an earlier row
        const QByteArray savedTasks = "Saved^Rome^^^\r\n";
        const QByteArray savedItems = "Saved^^^Inn^^^^^^^^^^^^^http://d/9\r\n";
        // Both temp files hold an earlier saved run: a cancel must leave them as they are, a
        // confirmed load must set them aside under new names before writing.
        writeFile(f.session.state().tempTasksPath, savedTasks);
        writeFile(f.session.state().tempItemsPath, savedItems);
        if (!cancel)
            f.dialogs.openAnswer = file;

        TaskListPanel& panel = f.window.taskPanel();
        // The results command is reached by clicking its hidden button, the tasks command by
        // calling it directly.
        results ? panel.loadResultsButton()->click() : panel.loadTasks();

        QCOMPARE(f.dialogs.openRequests.size(), 1);
        const FileDialogs::OpenFileRequest& request = f.dialogs.openRequests.first();
        QCOMPARE(request.title, results ? QString("Load RESULTS") : QString("Load tasks"));
        QCOMPARE(request.filter,
                 results ? QString("CSVfiles (*.cdv)|*.csv") : QString("Task files (*.tsk)|*.tsk"));
        // Only the loaded list gains rows, two tasks from the .tsk file or one result from the
        // .csv file; a cancel loads nothing into either.
        QCOMPARE(f.session.tasks().count(), results || cancel ? 0 : 2);
        QCOMPARE(f.session.results().count(), results && !cancel ? 1 : 0);
        // Data saved! shows after a cancel as well, since the autosave follows either outcome.
        QCOMPARE(f.session.view().statusText(RunView::ActivityPanel), QString("Data saved!"));
        const QStringList keptTasks = folder.entryList({"temptasks.*.tsk"});
        const QStringList keptItems = folder.entryList({"tempitems.*.csv"});
        if (cancel) {
            QCOMPARE(readFile(f.session.state().tempTasksPath), savedTasks);
            QCOMPARE(readFile(f.session.state().tempItemsPath), savedItems);
            QVERIFY(keptTasks.isEmpty() && keptItems.isEmpty());
            QVERIFY(f.boxes.shown().isEmpty());
            return;
        }
        // After a confirmed load both temp files are written: the loaded list's file holds the
        // loaded bytes, the other list's file is empty.
        QCOMPARE(readFile(f.session.state().tempTasksPath), results ? QByteArray() : loaded);
        QCOMPARE(readFile(f.session.state().tempItemsPath), results ? loaded : QByteArray());
        QCOMPARE(keptTasks.size(), 1);
        QCOMPARE(keptItems.size(), 1);
        // Each kept copy holds the earlier run's contents, and one information box reports the
        // move.
        QCOMPARE(readFile(folder.filePath(keptTasks.first())), savedTasks);
        QCOMPARE(readFile(folder.filePath(keptItems.first())), savedItems);
        QCOMPARE(f.boxes.shown().size(), 1);
        QCOMPARE(f.boxes.shown().first().kind, MessageBoxes::Kind::Information);
    }

    void headerClicksSortByTheirRules() {
        WindowFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        TaskQueue& tasks = f.session.tasks();
        // Task IDs 1 to 11; the locations run against them.
        QStringList names;
        // Locations are ax to kx except that task c has b, so ascending by location gives ax, b,
        // bx, dx, and so on: the shorter text before bx.
        for (int i = 0; i < 11; ++i)
            names.append(QString(QChar('a' + i)));
        for (const QString& name : names)
            tasks.addNew({"Dentist", name == "c" ? QString("b") : name + "x", {}, {}, {}});
        tasks.model().publishPending();
        // Lets pending events run before the header's section positions are read for the clicks.
        ProcessMessages();
        QTableView* view = f.window.taskPanel().list();
        // Task IDs compared as text, so 10 and 11 fall between 1 and 2.
        const QStringList idsUp = {"1", "10", "11", "2", "3", "4", "5", "6", "7", "8", "9"};
        QStringList idsDown = idsUp;
        std::reverse(idsDown.begin(), idsDown.end());

        clickHeader(view, 0); // the first click on column 0 sorts descending
        QCOMPARE(column(tasks, 0), idsDown);
        clickHeader(view, 0);
        QCOMPARE(column(tasks, 0), idsUp); // numbers as text
        clickHeader(view, 2);
        QCOMPARE(column(tasks, 2).first(), QString("ax"));
        QCOMPARE(column(tasks, 2).at(1), QString("b")); // the shorter text first
        clickHeader(view, 2);
        QCOMPARE(column(tasks, 2).first(), QString("kx"));
        clickHeader(view, 0); // another column again: ascending
        QCOMPARE(column(tasks, 0), idsUp);

        // Rows added later take their sorted places.
        tasks.addNew({"Dentist", "z", {}, {}, {}});
        // The new task gets ID 12, which as text sorts between 11 and 2.
        QCOMPARE(column(tasks, 0).mid(0, 5), (QStringList{"1", "10", "11", "12", "2"}));
    }
};

FERROVANE_TEST(TaskListPanelTest)
#include "TaskListPanelTest.moc"
