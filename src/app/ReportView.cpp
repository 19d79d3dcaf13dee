#include "app/ReportView.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

namespace ferrovane {

namespace {

// The hidden row header of a report view. Qt's own handling of removed rows walks every
// remaining row to carry over hidden rows, so removing the first of a million rows costs
// milliseconds. While every row is visible, in place and of the same height, removing rows
// anywhere leaves the header as removing as many from the end would, which costs nothing per
// row; otherwise the stock handling runs.
class UniformRowHeader final : public QHeaderView {
public:
    explicit UniformRowHeader(QWidget* parent)
        : QHeaderView(Qt::Vertical, parent) {
        connect(this, &QHeaderView::sectionResized, this, [this](int, int, int newSize) {
            if (newSize != defaultSectionSize())
                m_mixedHeights = true;
        });
    }

    void setModel(QAbstractItemModel* model) override {
        if (m_rowsRemoved)
            disconnect(m_rowsRemoved);
        m_rowsRemoved = {};
        QHeaderView::setModel(model);
        if (model == nullptr)
            return;
        // Only when the stock handler was connected and is now cut off does ours take over.
        if (disconnect(model, SIGNAL(rowsRemoved(QModelIndex, int, int)), this,
                       SLOT(_q_sectionsRemoved(QModelIndex, int, int))))
            m_rowsRemoved =
                connect(model, &QAbstractItemModel::rowsRemoved, this, &UniformRowHeader::rowsGone);
    }

private:
    void rowsGone(const QModelIndex& parent, int first, int last) {
        const int removed = last - first + 1;
        const bool uniform = !m_mixedHeights && hiddenSectionCount() == 0 && !sectionsMoved() &&
                             !stretchLastSection();
        if (!uniform || parent.isValid() || first < 0 || removed <= 0 || last >= count() ||
            removed >= count()) {
            QMetaObject::invokeMethod(this, "_q_sectionsRemoved", Qt::DirectConnection,
                                      Q_ARG(QModelIndex, parent), Q_ARG(int, first),
                                      Q_ARG(int, last));
            return;
        }
        // The sort indicator follows its row as the stock handling has it.
        const int sorted = sortIndicatorSection();
        if (sorted >= first)
            setSortIndicator(sorted <= last ? -1 : sorted - removed, sortIndicatorOrder());
        const int kept = count() - removed;
        initializeSections(kept - 1, kept - 1);
    }

    QMetaObject::Connection m_rowsRemoved;
    bool m_mixedHeights = false;
};

} // namespace

QTableView* makeReportView(const QString& name, QAbstractItemModel* model,
                           QItemSelectionModel* selection, QWidget* parent) {
    auto* view = new QTableView(parent);
    view->setObjectName(name);
    // Before the model, so the header hears of removed rows before the view does, as Qt's own.
    view->setVerticalHeader(new UniformRowHeader(view));
    view->setModel(model);
    if (selection != nullptr)
        view->setSelectionModel(selection);
    view->setShowGrid(true);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView* rows = view->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(view->fontMetrics().height() + 6);

    QHeaderView* columns = view->horizontalHeader();
    columns->setStretchLastSection(false);
    columns->setHighlightSections(false);
    columns->setSectionsClickable(true);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return view;
}

} // namespace ferrovane
