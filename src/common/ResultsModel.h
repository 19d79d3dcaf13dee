#pragma once

#include "common/BatchedTableModel.h"
#include "common/BusinessRecord.h"

#include <QList>
#include <QStringList>

#include <vector>

namespace ferrovane {

// The results list: one BusinessRecord per row, 17 visible columns; the place id is held with
// the row and shown by no column.
//
// A run appends rows one by one, so they reach views in batches (BatchedTableModel): count()
// and record() see every row, rowCount() and index() the published ones.
class ResultsModel final : public BatchedTableModel {
    Q_OBJECT

public:
    explicit ResultsModel(QObject* parent = nullptr);

    // The 17 column captions in column order.
    static const QStringList& captions();

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    int count() const { return int(m_rows.size()); }
    const BusinessRecord& record(int row) const {
        settle();
        return m_rows[size_t(row)];
    }

    void append(BusinessRecord record);
    // Appends many rows with one notification (a loader's "suspend repainting").
    void appendMany(std::vector<BusinessRecord> records);
    // Removes the given rows in one pass; the list may be in any order.
    void removeRows(QList<int> rows);
    void clear();

protected:
    int storedRowCount() const override { return count(); }
    int compareStoredRows(int a, int b, int column) const override;
    bool sortsAsText(int column) const override;
    QStringView sortText(int row, int column) const override;
    void rearrangeStoredRows(const std::vector<int>& rows) override;
    void eraseStoredRows(int first, int last) override;

private:
    std::vector<BusinessRecord> m_rows;
};

} // namespace ferrovane
