#pragma once

#include <QAbstractTableModel>

class QTimer;

namespace ferrovane {

// A table model whose appended rows reach views in batches.
//
// Work that appends rows one by one while it keeps processing window messages (task
// preparation, a run of the places search) would make every attached view relayout once per
// row. Appended rows are therefore published to views at most every PublishInterval
// milliseconds. The derived model's own accessors always see every stored row; rowCount() and
// index() (what views and selections use) see the published ones. Every other change of the
// derived model publishes first, so views never see a gap.
class BatchedTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int PublishInterval = 100;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;

    // Tells the views about every row appended since the last publication.
    void publishPending();

protected:
    explicit BatchedTableModel(QObject* parent);

    // Every row the model holds, published or not.
    virtual int storedRowCount() const = 0;

    // After rows were stored at the end: the views hear of them with the next batch.
    void schedulePublish();
    // Inside a removal or a reset (between begin and end): every stored row counts as
    // published again.
    void syncPublished();
    // Before a reset: drops a batch that is waiting.
    void cancelPublish();
    int publishedRowCount() const { return m_published; }

private:
    QTimer* m_publishTimer;
    int m_published = 0;
};

} // namespace ferrovane
