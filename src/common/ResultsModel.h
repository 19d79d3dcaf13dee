#pragma once

#include "common/BusinessRecord.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <vector>

namespace ferrovane {

// The results list: one BusinessRecord per row, 17 visible columns; the place id is held with
// the row and shown by no column.
class ResultsModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ResultsModel(QObject* parent = nullptr);

    // The 17 column captions in column order.
    static const QStringList& captions();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    int count() const { return int(m_rows.size()); }
    const BusinessRecord& record(int row) const { return m_rows[size_t(row)]; }

    void append(BusinessRecord record);
    // Appends many rows with one notification (a loader's "suspend repainting").
    void appendMany(std::vector<BusinessRecord> records);
    // Removes the given rows in one pass; the list may be in any order.
    void removeRows(QList<int> rows);
    void clear();

private:
    std::vector<BusinessRecord> m_rows;
};

} // namespace ferrovane
