#include "common/ResultList.h"

namespace ferrovane {

void ResultList::addLoaded(std::vector<BusinessRecord> records) {
    std::erase_if(records, [this](const BusinessRecord& record) {
        return !m_metPlaces.insert(record.hasPlaceId ? record.placeId
                                                     : record[BusinessRecord::DetailsLink]);
    });
    m_changed = m_changed || !records.empty();
    m_model.appendMany(std::move(records));
}

void ResultList::removeRows(const QList<int>& rows) {
    for (int row : rows) {
        if (row < 0 || row >= m_model.count())
            continue;
        m_changed = true;
        const BusinessRecord& record = m_model.record(row);
        if (record.hasPlaceId)
            m_metPlaces.remove(record.placeId);
    }
    m_model.removeRows(rows);
}

} // namespace ferrovane
