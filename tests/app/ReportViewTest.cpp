/*
 * Checks that the view made by makeReportView behaves, as model rows are removed, exactly like a
 * plain QTableView with Qt's own row header. Both views share one QStringListModel of 40 rows but
 * have their own selection models. Each gets the same size, current row, selection and prepared
 * Setup, and the two are compared after each removal. rowGeometry flattens everything a view
 * derives from its header into text, so one QCOMPARE shows any difference line by line. Selection,
 * current index and sectionCountChanged emissions are compared as well.
 */
#include "app/ReportView.h"
#include "common/MessagePump.h"
#include "support/TestMain.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace ferrovane;

namespace {

using Removal = std::pair<int, int>; // first row, row count

// Each value is one change that prepare() makes before any removal, so removals meet hidden,
// resized, moved, sort-marked and scrolled headers.
enum class Setup { Plain, HiddenRow, TallerRow, MovedRow, SortIndicator, ScrolledToEnd };

constexpr int Rows = 40;

QStringList rowTexts() {
    QStringList texts;
    for (int i = 0; i < Rows; ++i)
        texts.append(QStringLiteral("row %1").arg(i));
    return texts;
}

// A table view set up as the report view is, with Qt's own row header.
std::unique_ptr<QTableView> stockView(QAbstractItemModel* model, QItemSelectionModel* selection,
                                      int rowHeight) {
    // Matches the report's set-up: row selection, a hidden vertical header and fixed row heights.
    // The caller takes the height from the report view, so both lay out the same pixels.
    auto view = std::make_unique<QTableView>();
    view->setModel(model);
    view->setSelectionModel(selection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    QHeaderView* rows = view->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(rowHeight);
    return view;
}

void prepare(QTableView& view, Setup setup) {
    switch (setup) {
    case Setup::Plain:
        break;
    case Setup::HiddenRow:
        view.setRowHidden(20, true);
        break;
    case Setup::TallerRow:
        view.verticalHeader()->resizeSection(5, 50);
        break;
    case Setup::MovedRow:
        // moveSection takes visual indexes, so logical and visual order differ for the rows in
        // between.
        view.verticalHeader()->moveSection(3, 8);
        break;
    case Setup::SortIndicator:
        view.verticalHeader()->setSortIndicator(12, Qt::DescendingOrder);
        break;
    case Setup::ScrolledToEnd:
        view.scrollToBottom();
        break;
    }
}

// Everything a view derives from its row header.
QStringList rowGeometry(const QTableView& view) {
    // First comes one line for the header as a whole and one for the scroll bar. Then each row
    // gets a line with its visual index, position, size and hidden state. Last, rowAt is sampled
    // every 7 pixels down the viewport, which shows any stale mapping from y to row.
    const QHeaderView* header = view.verticalHeader();
    QStringList lines;
    lines << QStringLiteral("count %1 length %2 hidden %3 moved %4 sort %5")
                 .arg(header->count())
                 .arg(header->length())
                 .arg(header->hiddenSectionCount())
                 .arg(header->sectionsMoved())
                 .arg(header->sortIndicatorSection());
    lines << QStringLiteral("scroll %1 of %2")
                 .arg(view.verticalScrollBar()->value())
                 .arg(view.verticalScrollBar()->maximum());
    for (int row = 0; row < header->count(); ++row)
        lines << QStringLiteral("row %1: visual %2 at %3 size %4 hidden %5 shown at %6")
                     .arg(row)
                     .arg(header->visualIndex(row))
                     .arg(header->sectionPosition(row))
                     .arg(header->sectionSize(row))
                     .arg(header->isSectionHidden(row))
                     .arg(view.rowViewportPosition(row));
    for (int y = 0; y < view.viewport()->height(); y += 7)
        lines << QStringLiteral("y %1: row %2").arg(y).arg(view.rowAt(y));
    return lines;
}

QList<int> selectedRows(const QItemSelectionModel& selection) {
    QList<int> rows;
    for (const QModelIndex& index : selection.selectedRows())
        rows.append(index.row());
    // Sorted so the comparison does not depend on the order selectedRows() reports.
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

class ReportViewTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void removedRowsLeaveTheViewAsQtsOwnHeaderWould_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QList<Removal>>("removals");
        // Four removals of row 0 in turn leave rows 4 to 39 of the original, each one shifting
        // every row up.
        const QList<Removal> firstRows = {{0, 1}, {0, 1}, {0, 1}, {0, 1}};
        QTest::newRow("first row, again and again") << Setup::Plain << firstRows;
        QTest::newRow("ranges") << Setup::Plain << QList<Removal>{{10, 5}, {0, 2}, {30, 3}};
        QTest::newRow("last row") << Setup::Plain << QList<Removal>{{Rows - 1, 1}};
        // {1, Rows - 1} removes rows 1 to 39 and leaves only row 0; {0, Rows} empties the model,
        // leaving headers with no sections.
        QTest::newRow("all but one") << Setup::Plain << QList<Removal>{{1, Rows - 1}};
        QTest::newRow("every row") << Setup::Plain << QList<Removal>{{0, Rows}};
        QTest::newRow("a row hidden") << Setup::HiddenRow << QList<Removal>{{0, 1}, {15, 2}};
        QTest::newRow("a taller row") << Setup::TallerRow << QList<Removal>{{0, 1}, {10, 1}};
        QTest::newRow("a moved row") << Setup::MovedRow << QList<Removal>{{0, 1}, {5, 3}};
        QTest::newRow("sort indicator on a row")
            << Setup::SortIndicator << QList<Removal>{{0, 2}, {12, 1}, {0, 1}};
        QTest::newRow("scrolled to the end") << Setup::ScrolledToEnd << firstRows;
    }

    void removedRowsLeaveTheViewAsQtsOwnHeaderWould() {
        QFETCH(Setup, setup);
        QFETCH(QList<Removal>, removals);

        QStringListModel model(rowTexts());
        QItemSelectionModel reportSelection(&model);
        QItemSelectionModel stockSelection(&model);
        std::unique_ptr<QTableView> report(
            makeReportView(QStringLiteral("list"), &model, &reportSelection, nullptr));
        const auto stock =
            stockView(&model, &stockSelection, report->verticalHeader()->defaultSectionSize());
        for (QTableView* view : {report.get(), stock.get()}) {
            view->resize(300, 200);
            view->show();
            // The same current row in both, or the focused one takes the first row.
            view->selectionModel()->setCurrentIndex(model.index(Rows / 2, 0),
                                                    QItemSelectionModel::NoUpdate);
            prepare(*view, setup);
            // Rows 1, 12, 25 and 39 are selected, so the removals hit selected rows, rows before
            // them and the last row.
            for (const int row : {1, 12, 25, Rows - 1})
                view->selectionModel()->select(model.index(row, 0), QItemSelectionModel::Select |
                                                                        QItemSelectionModel::Rows);
        }
        // Lets pending layout work run in both views before the first comparison.
        ProcessMessages();
        QCOMPARE(rowGeometry(*report), rowGeometry(*stock));

        QSignalSpy reportCounts(report->verticalHeader(), &QHeaderView::sectionCountChanged);
        QSignalSpy stockCounts(stock->verticalHeader(), &QHeaderView::sectionCountChanged);
        // Each removal is compared twice. The first check comes straight after removeRows, when
        // only what the views did synchronously is in place. The second comes after events are
        // processed and deferred layout has run.
        for (const auto& [first, count] : removals) {
            QVERIFY(model.removeRows(first, count));
            QCOMPARE(rowGeometry(*report), rowGeometry(*stock));
            ProcessMessages();
            QCOMPARE(rowGeometry(*report), rowGeometry(*stock));
            QCOMPARE(selectedRows(reportSelection), selectedRows(stockSelection));
            QCOMPARE(reportSelection.currentIndex(), stockSelection.currentIndex());
        }
        // Each spy holds every emission's arguments, so equal spies mean both headers announced
        // the same count changes in the same order.
        QCOMPARE(reportCounts, stockCounts);
    }
};

FERROVANE_TEST(ReportViewTest)
#include "ReportViewTest.moc"
