#include "common/BatchedTableModel.h"

#include <QTimer>

namespace ferrovane {

BatchedTableModel::BatchedTableModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_publishTimer(new QTimer(this)) {
    m_publishTimer->setSingleShot(true);
    m_publishTimer->setInterval(PublishInterval);
    connect(m_publishTimer, &QTimer::timeout, this, &BatchedTableModel::publishPending);
}

int BatchedTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_published;
}

void BatchedTableModel::publishPending() {
    m_publishTimer->stop();
    const int total = storedRowCount();
    if (m_published == total)
        return;
    beginInsertRows(QModelIndex(), m_published, total - 1);
    m_published = total;
    endInsertRows();
}

void BatchedTableModel::schedulePublish() {
    if (!m_publishTimer->isActive())
        m_publishTimer->start();
}

void BatchedTableModel::syncPublished() {
    m_published = storedRowCount();
}

void BatchedTableModel::cancelPublish() {
    m_publishTimer->stop();
}

} // namespace ferrovane
