/*
 * Tests the results files and task files. A results line holds 17 fields joined by "^", and an
 * 18th when the record carries a place id; a task line holds the five fields of a search task.
 * Loading fills a ResultList or TaskQueue; these keep keys of businesses or tasks already seen, so
 * a repeated row adds nothing. The load also shows progress text in a RunView's activity panel and
 * the total in its count panel. After a save and load, values come back with "^" and line breaks
 * turned into spaces, and the writers always produce valid UTF-8 with CRLF line ends.
 */
#include "DataTestHelpers.h"
#include "common/ResultList.h"
#include "common/ResultsModel.h"
#include "common/RunView.h"
#include "common/TaskListModel.h"
#include "common/TaskQueue.h"
#include "data/ResultsFile.h"
#include "data/SafeFile.h"
#include "data/TaskFile.h"
#include "support/ActivityTexts.h"
#include "support/TestMain.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ferrovane;
using namespace ferrovane::test;

namespace {

// Each row becomes one string of all its column texts joined by "|"; the first column holds the
// task ID, so a loaded row reads like "1|Dentist|Boston, MA|||".
QStringList taskRows(const TaskListModel& tasks) {
    QStringList rows;
    for (int r = 0; r < tasks.count(); ++r) {
        QStringList cells;
        for (int c = 0; c < TaskListModel::ColumnCount; ++c)
            cells.append(tasks.text(r, c));
        rows.append(cells.join('|'));
    }
    return rows;
}

// Collects each row's Details Link in display order; the loading tests use it to see which of two
// duplicate rows survived.
QStringList detailLinks(const ResultsModel& results) {
    QStringList links;
    for (int r = 0; r < results.count(); ++r)
        links.append(results.record(r)[BusinessRecord::DetailsLink]);
    return links;
}

// A results line of 17 fields whose Details Link is the given key.
QByteArray resultLine(const QByteArray& name, const QByteArray& key) {
    QByteArrayList fields;
    // The 16 leading fields are the name plus their index, so resultLine("a", "k") is
    // "a0^a1^...^a15^k" with 16 separators, and "a3" lands in the Business Name column.
    for (int c = 0; c < 16; ++c)
        fields.append(name + QByteArray::number(c));
    fields.append(key);
    return fields.join('^');
}

} // namespace

class ResultsAndTaskFilesTest final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const char* name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    // The first record's name mixes quotes, a comma and a non-ASCII letter that must come back
    // unchanged, and the third has an empty Email field. The descending sort fixes the row order
    // that the file must follow.
    void resultsSurviveSaveAndLoadWithTheirPlaceIds() {
        ResultsModel saved;
        BusinessRecord first = makeRecord(QString::fromUtf8("Zürich \"Café\", Inc."));
        first.placeId = "place-1";
        first.hasPlaceId = true;
        saved.append(first);
        saved.append(makeRecord("second"));
        BusinessRecord third = makeRecord("third");
        third[BusinessRecord::Email].clear();
        saved.append(third);
        saved.sort(BusinessRecord::BusinessName, Qt::DescendingOrder);
        writeResultsFile(path("tempitems.dat"), saved);

        const QByteArray bytes = readBytes(path("tempitems.dat"));
        // Three rows, each ending in CRLF, with no extra blank line.
        QCOMPARE(bytes.count("\r\n"), 3);
        // The listed place keeps its id as an 18th field; a row without one has 17.
        QVERIFY(bytes.split('\n').first().trimmed().endsWith("^place-1"));
        QCOMPARE(bytes.split('\n').first().count('^'), 17);
        QCOMPARE(bytes.split('\n').at(1).count('^'), 16);
        // After the record with the place id comes "third", so the file follows the model's sorted
        // order, not the append order.
        QVERIFY(bytes.split('\n').at(1).startsWith("third 0^third 1^")); // the sorted order

        ResultList loadedList;
        // The model belongs to the ResultList; loaded is only a reference used to inspect the rows
        // that the read adds.
        ResultsModel& loaded = loadedList.model();
        RunView view;
        // The spy records every status-text change, so the sequence of activity texts can be
        // compared: the loading message first, then an empty text once the load is done.
        QSignalSpy spy(&view, &RunView::statusTextChanged);
        readResultsFile(path("tempitems.dat"), loadedList, view);
        QCOMPARE(loaded.count(), 3);
        for (int r = 0; r < 3; ++r) {
            // The model's order and the file's order agree, so row r on each side is the same
            // record, and the empty Email must also match.
            QCOMPARE(loaded.record(r).values, saved.record(r).values);
            QCOMPARE(loaded.record(r).hasPlaceId, r == 0);
        }
        QCOMPARE(loaded.record(0).placeId, QString("place-1"));
        QCOMPARE(view.statusText(RunView::CountPanel), QString("3 items listed"));
        QCOMPARE(activityTexts(spy), (QStringList{"Wait...loading items...", ""}));
        // Keyed by the place id where the file kept one, else by the Details Link.
        QVERIFY(loadedList.isMet("PLACE-1"));
        // The record with a place id is also known by its Details Link, not only by its id.
        QVERIFY(loadedList.isMet(saved.record(0)[BusinessRecord::DetailsLink]));
        // An upper-cased Details Link still matches, so the lookup ignores case for links as well
        // as ids.
        QVERIFY(loadedList.isMet(saved.record(1)[BusinessRecord::DetailsLink].toUpper()));
    }

    // A "^" or a line break inside a value once shifted every later field of its row, so the
    // Details Link read back as a coordinate, or dropped the row.
    void separatorsInsideValuesStayInTheirField() {
        ResultsModel saved;
        BusinessRecord record = makeRecord("r");
        // A CRLF pair turns into a single space, while each lone CR or LF turns into one space
        // each; that is why "A^B\r\nC" reads as "A B C" and the address ends in a space from its
        // trailing CR.
        record[BusinessRecord::BusinessName] = "A^B\r\nC";
        record[BusinessRecord::FullAddress] = "1 Main St\nUnit 2\r";
        record.placeId = "id^1";
        record.hasPlaceId = true;
        saved.append(record);
        writeResultsFile(path("separators.dat"), saved);
        ResultList loaded;
        RunView view;
        readResultsFile(path("separators.dat"), loaded, view);
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(loaded.record(0)[BusinessRecord::BusinessName], QString("A B C"));
        QCOMPARE(loaded.record(0)[BusinessRecord::FullAddress], QString("1 Main St Unit 2 "));
        // The untouched Details Link comes back intact, which proves that no field moved left or
        // right.
        QCOMPARE(loaded.record(0)[BusinessRecord::DetailsLink],
                 record[BusinessRecord::DetailsLink]);
        // The place id is cleaned the same way, so "id^1" becomes "id 1".
        QCOMPARE(loaded.record(0).placeId, QString("id 1"));

        TaskListModel tasks;
        // Task fields follow the same rule: the trailing LF of the postal code comes back as a
        // trailing space.
        tasks.append({"Bakery^Cafe", "Boston\r\nMA", "", "", "02108\n"});
        QItemSelectionModel selection(&tasks);
        // The selection is empty, and passing true writes every row regardless of it.
        QVERIFY(writeTaskFile(path("separators.tsk"), tasks, selection, true).ok());
        TaskQueue queue;
        readTaskFile(path("separators.tsk"), queue, view);
        QCOMPARE(queue.count(), 1);
        QCOMPARE(queue.task(0), (SearchTask{"Bakery Cafe", "Boston MA", "", "", "02108 "}));
    }

    // A lone surrogate (a UTF-16 list file can give one) made the writer emit bytes that are
    // not UTF-8, so the next load read the whole file as Windows-1252; a U+FEFF starting the
    // first value was taken for the mark and lost.
    void oddCharactersSurviveSaveAndLoad() {
        const QString feff(QChar(0xFEFF));
        const QString fffd(QChar(0xFFFD));
        ResultsModel saved;
        BusinessRecord record = makeRecord("r");
        record[BusinessRecord::Category] = feff + "Bakery";
        // 0xD83D is a high surrogate with no low surrogate after it, and 0xDE00 below is a low
        // surrogate with none before it; after the load each reads back as U+FFFD.
        record[BusinessRecord::BusinessName] = "Caf" + QString(QChar(0xD83D));
        record[BusinessRecord::FullAddress] = QString(QChar(0xDE00)) + "x";
        record[BusinessRecord::City] = u"Zürich"_qs;
        saved.append(record);
        writeResultsFile(path("odd.dat"), saved);
        const QByteArray bytes = readBytes(path("odd.dat"));
        QVERIFY(QByteArrayView(bytes).isValidUtf8());
        // Exactly 16 separators means no field was split and no place id was written.
        QCOMPARE(bytes.count('^'), 16);

        ResultList loaded;
        RunView view;
        readResultsFile(path("odd.dat"), loaded, view);
        QCOMPARE(loaded.count(), 1);
        // Only the two surrogate fields change; the Category still starts with U+FEFF, because
        // expected copies it from the record.
        BusinessRecord expected = record;
        expected[BusinessRecord::BusinessName] = "Caf" + fffd;
        expected[BusinessRecord::FullAddress] = fffd + "x";
        QCOMPARE(loaded.record(0).values, expected.values);

        TaskListModel tasks;
        // 0xDBFF is a lone high surrogate at the end of a task value; it must come back as U+FFFD
        // while the leading U+FEFF is kept.
        tasks.append({feff + "A", "B" + QString(QChar(0xDBFF)), "", "", u"ü"_qs});
        QItemSelectionModel selection(&tasks);
        QVERIFY(writeTaskFile(path("odd.tsk"), tasks, selection, true).ok());
        QVERIFY(QByteArrayView(readBytes(path("odd.tsk"))).isValidUtf8());
        TaskQueue queue;
        readTaskFile(path("odd.tsk"), queue, view);
        QCOMPARE(queue.count(), 1);
        QCOMPARE(queue.task(0), (SearchTask{feff + "A", "B" + fffd, "", "", u"ü"_qs}));
    }

    // Saving an empty model truncates the existing file to zero bytes instead of leaving "old" in
    // place.
    void anEmptyResultsListWritesAnEmptyFile() {
        writeBytes(path("tempitems.dat"), "old");
        writeResultsFile(path("tempitems.dat"), ResultsModel());
        QCOMPARE(readBytes(path("tempitems.dat")), QByteArray());
    }

    // Each row gives file bytes and the Details Links of the rows kept, in order; the count panel
    // must then show exactly that many items.
    void loadingResultLines_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("links");
        // The links differ only in case, so they form one key and only the first line's row is
        // kept.
        QTest::newRow("same Details Link twice: the first")
            << resultLine("a", "http://d/1") + "\r\n" + resultLine("b", "HTTP://D/1") + "\r\n"
            << QStringList{"http://d/1"};
        // An empty link is a key like any other: the second empty-link row is dropped, while the
        // "x" row is added.
        QTest::newRow("empty links count as one key")
            << resultLine("a", "") + "\r\n" + resultLine("b", "") + "\r\n" + resultLine("c", "x") +
                   "\r\n"
            << QStringList{"", "x"};
        QTest::newRow("more than 17 fields: the 17th is the key")
            << resultLine("a", "k") + "^extra^more\r\n"
            << QStringList{"k"};
        // "a^b^c" has too few fields and the empty line is skipped. A lone LF ends the third line.
        // The last line cut to 20 bytes is "b0^b1^b2^b3^b4^b5^b6", only 7 fields, so it is skipped
        // too.
        QTest::newRow("short and empty lines are skipped")
            << "a^b^c\r\n\r\n" + resultLine("a", "k") + "\n" + resultLine("b", "j").left(20)
            << QStringList{"k"};
        // A byte that is not valid UTF-8 still lets the line load, decoded from the code page.
        QTest::newRow("code page 1252") << resultLine("M\xFCnchen", "k") + "\r\n"
                                        << QStringList{"k"};
    }
    void loadingResultLines() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, links);
        writeBytes(path("results.dat"), file);
        ResultList list;
        ResultsModel& results = list.model();
        RunView view;
        readResultsFile(path("results.dat"), list, view);
        QCOMPARE(detailLinks(results), links);
        QCOMPARE(view.statusText(RunView::CountPanel),
                 QString::number(links.size()) + " items listed");
    }

    // Blank lines make no room for rows: a large file of them made the load reserve a whole
    // record for each (hundreds of bytes a line) and could run out of memory.
    void theLineReaderExpectsOnlyLinesThatHoldSomething() {
        // The file holds one record and 200000 groups of CRLF, LF and CR, then a record with no
        // final break.
        QByteArray bytes = resultLine("a", "1") + "\r\n";
        for (int i = 0; i < 200000; ++i)
            bytes += "\r\n\n\r";
        bytes += resultLine("b", "2");
        writeBytes(path("blank.dat"), bytes);
        qsizetype expected = -1;
        qsizetype lines = 0;
        // The first callback runs once per line and the last receives the expected number of
        // lines.
        QVERIFY(ForEachFileLine(
            path("blank.dat"), [&](QStringView) { ++lines; }, nullptr,
            [&](qsizetype n) { expected = n; }));
        // Only the two lines that hold text are counted as expected, so blank lines make no room.
        QCOMPARE(expected, 2);
        // CRLF, a lone LF and a lone CR each end one line, so every group adds three empty lines:
        // 1 + 3 * 200000 breaks, plus the unterminated last line.
        QCOMPARE(lines, 1 + 3 * 200000 + 1);
        ResultList list;
        const ResultsModel& results = list.model();
        RunView view;
        readResultsFile(path("blank.dat"), list, view);
        QCOMPARE(detailLinks(results), (QStringList{"1", "2"}));
    }

    // The row added beforehand has its own link, and loading the same two lines a second time adds
    // nothing, so 1 + 2 gives 3.
    void loadingTheSameResultsTwiceAddsThemOnce() {
        writeBytes(path("results.dat"), resultLine("a", "1") + "\r\n" + resultLine("b", "2"));
        ResultList list;
        ResultsModel& results = list.model();
        results.append(makeRecord("listed before"));
        RunView view;
        readResultsFile(path("results.dat"), list, view);
        readResultsFile(path("results.dat"), list, view);
        QCOMPARE(results.count(), 3);
        QCOMPARE(view.statusText(RunView::CountPanel), QString("3 items listed"));
    }

    // A results file with place ids and an older one without them, loaded together, listed
    // the same business twice.
    void aBusinessIsListedOnceWithOrWithoutItsPlaceId_data() {
        QTest::addColumn<QByteArrayList>("steps"); // a file to load, or "listed" for a run's row
        QTest::addColumn<QString>("kept");         // the business name of the one row
        QTest::addColumn<bool>("forgottenOnDelete");
        // Both lines share one link, apart from case, but only the first carries a place id as its
        // 18th field. The names given to resultLine make the Business Name read "with id 3" or
        // "without id 3".
        const QByteArray withId = resultLine("with id ", "http://d/1") + "^place-1\r\n";
        const QByteArray withoutId = resultLine("without id ", "HTTP://D/1") + "\r\n";
        QTest::newRow("file with ids first")
            << QByteArrayList{withId, withoutId} << "with id 3" << true;
        // A row loaded without an id takes no key with it when deleted.
        QTest::newRow("file without ids first")
            << QByteArrayList{withoutId, withId} << "without id 3" << false;
        // Here a run's row is registered by its place id before the file without ids arrives; that
        // file, matched only by link, still adds no row.
        QTest::newRow("listed by a run, then a file without ids")
            << QByteArrayList{"listed", withoutId} << "listed 3" << true;
    }
    void aBusinessIsListedOnceWithOrWithoutItsPlaceId() {
        QFETCH(QByteArrayList, steps);
        QFETCH(QString, kept);
        QFETCH(bool, forgottenOnDelete);
        ResultList list;
        RunView view;
        // Each step rewrites the same file before reading it, so every load sees only that step's
        // bytes.
        const auto load = [&](const QByteArray& bytes) {
            writeBytes(path("step.dat"), bytes);
            readResultsFile(path("step.dat"), list, view);
        };
        for (const QByteArray& step : steps) {
            if (step != "listed") {
                load(step);
                continue;
            }
            BusinessRecord record = makeRecord("listed");
            record[BusinessRecord::DetailsLink] = "http://d/1";
            record.placeId = "place-1";
            record.hasPlaceId = true;
            list.markMet(record.placeId);
            list.append(record);
        }
        QCOMPARE(list.count(), 1);
        QCOMPARE(list.record(0)[BusinessRecord::BusinessName], kept);

        // After the one row is deleted, a file with the same link is loaded. It comes back only
        // where deleting the row also dropped its key; a row loaded without an id leaves its link
        // key in place.
        list.removeRows({0});
        load(resultLine("again ", "http://d/1") + "\r\n");
        QCOMPARE(list.count(), forgottenOnDelete ? 1 : 0);
    }

    // With no file there is nothing to load, yet the count panel still shows the existing row and
    // the activity panel is left empty.
    void aMissingResultsFileStillShowsTheCount() {
        ResultList list;
        ResultsModel& results = list.model();
        results.append(makeRecord("a"));
        RunView view;
        readResultsFile(path("none.dat"), list, view);
        QCOMPARE(results.count(), 1);
        QCOMPARE(view.statusText(RunView::CountPanel), QString("1 items listed"));
        QCOMPARE(view.statusText(RunView::ActivityPanel), QString());
    }

    void tasksSurviveSaveAndLoad() {
        TaskListModel saved;
        QItemSelectionModel selection(&saved);
        saved.append({"Dentist", "Boston, MA", "", "", ""});
        saved.append({"Dentist", "", "CA", "Fresno", "93650"});
        saved.append({QString::fromUtf8("Café"), "(02108, Boston),US", "", "", "02108"});
        // The expected bytes show the task format: five fields joined by "^", with empty fields
        // left empty between separators, UTF-8 text and CRLF after every row.
        QVERIFY(writeTaskFile(path("temptasks.dat"), saved, selection, true).ok());
        QCOMPARE(readBytes(path("temptasks.dat")),
                 QByteArray("Dentist^Boston, MA^^^\r\nDentist^^CA^Fresno^93650\r\n"
                            "Caf\xC3\xA9^(02108, Boston),US^^^02108\r\n"));

        TaskQueue loadedQueue;
        const TaskListModel& loaded = loadedQueue.model();
        RunView view;
        QSignalSpy spy(&view, &RunView::statusTextChanged);
        readTaskFile(path("temptasks.dat"), loadedQueue, view);
        // IDs are numbered from 1 in load order and shown as the first column.
        QCOMPARE(taskRows(loaded),
                 (QStringList{"1|Dentist|Boston, MA|||", "2|Dentist||CA|Fresno|93650",
                              u"3|Café|(02108, Boston),US|||02108"_qs}));
        QCOMPARE(loadedQueue.keyCount(), 3);
        // Pending keys are stored upper-cased, so "Dentist" and "Fresno" match as "DENTIST" and
        // "FRESNO", while empty fields stay empty.
        QVERIFY(loadedQueue.isPending({"DENTIST", "", "CA", "FRESNO", "93650"}));
        QCOMPARE(activityTexts(spy), (QStringList{"Wait...loading tasks...", ""}));

        // Loaded again while these are pending: the rows double, IDs count on, keys stay once.
        readTaskFile(path("temptasks.dat"), loadedQueue, view);
        QCOMPARE(loaded.count(), 6);
        // The second load continues numbering from 4 and does not restart at 1.
        QCOMPARE(loaded.taskId(3), 4);
        QCOMPARE(loaded.taskId(5), 6);
        QCOMPARE(loadedQueue.keyCount(), 3);
    }

    void taskLinesWithMissingFieldsGiveNoRow() {
        // A task line needs at least five fields. "a^b^c^d" and "short" are dropped, and so is the
        // empty line. The sixth field "extra" is ignored, and "x^^^^" loads even though it ends
        // with a lone LF.
        writeBytes(path("tasks.tsk"), "a^b^c^d\r\n\r\nPlumber^Austin^^^^extra\r\nx^^^^\nshort\r\n");
        TaskQueue queue;
        const TaskListModel& tasks = queue.model();
        RunView view;
        readTaskFile(path("tasks.tsk"), queue, view);
        QCOMPARE(taskRows(tasks), (QStringList{"1|Plumber|Austin|||", "2|x||||"}));
        QCOMPARE(queue.keyCount(), 2);
    }

    void onlyTheHighlightedTasksAreSavedWhenAsked() {
        TaskListModel tasks;
        QItemSelectionModel selection(&tasks);
        for (int i = 0; i < 5; ++i)
            tasks.append({QStringLiteral("C%1").arg(i), "L", "", "", ""});
        tasks.publishPending();
        // With false, only highlighted rows are written, so an empty selection gives an empty
        // file.
        QVERIFY(writeTaskFile(path("sel.tsk"), tasks, selection, false).ok());
        QCOMPARE(readBytes(path("sel.tsk")), QByteArray());

        // Rows 3 and then 1 are selected, but the file lists them in row order, 1 before 3.
        selection.select(tasks.index(3, 0),
                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection.select(tasks.index(1, 0),
                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(writeTaskFile(path("sel.tsk"), tasks, selection, false).ok());
        QCOMPARE(readBytes(path("sel.tsk")), QByteArray("C1^L^^^\r\nC3^L^^^\r\n"));
    }

    void aTaskFileThatCannotBeWrittenTellsWhy() {
        TaskListModel tasks;
        QItemSelectionModel selection(&tasks);
        tasks.append({"C", "L", "", "", ""});
        // writeTaskFile reports failure through its Status instead of throwing, and the error text
        // contains the full path.
        const Status written = writeTaskFile(path("missing/x.tsk"), tasks, selection, true);
        QVERIFY(!written.ok());
        QVERIFY(written.errorText().contains(path("missing/x.tsk")));
    }
};

FERROVANE_TEST(ResultsAndTaskFilesTest)
#include "ResultsAndTaskFilesTest.moc"
