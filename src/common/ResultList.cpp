#include "common/ResultList.h"

namespace ferrovane {

namespace {

// A row with a place id also stands for its Details Link, the key of a row without one, so a
// results file with place ids and one without list the same business once.
const QString* linkKey(const BusinessRecord& record) {
    const QString& link = record[BusinessRecord::DetailsLink];
    return record.hasPlaceId && !link.isEmpty() ? &link : nullptr;
}

} // namespace

void ResultList::append(BusinessRecord record) {
    if (const QString* link = linkKey(record))
        m_metPlaces.insert(*link);
    m_model.append(std::move(record));
    m_changed = true;
}

void ResultList::addLoaded(std::vector<BusinessRecord> records) {
    std::erase_if(records, [this](const BusinessRecord& record) {
        if (!record.hasPlaceId)
            return !m_metPlaces.insert(record[BusinessRecord::DetailsLink]);
        const QString* link = linkKey(record);
        if (m_metPlaces.contains(record.placeId) || (link && m_metPlaces.contains(*link)))
            return true;
        m_metPlaces.insert(record.placeId);
        if (link)
            m_metPlaces.insert(*link);
        return false;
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
        if (const QString* link = linkKey(record))
            m_metPlaces.remove(*link);
    }
    m_model.removeRows(rows);
}

} // namespace ferrovane
