#pragma once

#include "common/KeySet.h"
#include "common/ResultsModel.h"

#include <QItemSelectionModel>

#include <vector>

namespace ferrovane {

// The listed records and the places met since the program started. A place counts as met
// once its details are asked for, before (and whether or not) a record is listed for it.
class ResultList final {
public:
    ResultsModel& model() { return m_model; }
    const ResultsModel& model() const { return m_model; }
    QItemSelectionModel& selection() { return m_selection; }
    const QItemSelectionModel& selection() const { return m_selection; }

    int count() const { return m_model.count(); }
    const BusinessRecord& record(int row) const { return m_model.record(row); }

    bool isMet(const QString& placeId) const { return m_metPlaces.contains(placeId); }
    // True when the place was not met before.
    bool markMet(const QString& placeId) { return m_metPlaces.insert(placeId); }
    // Forgets a place whose details request was cut by a stop, so a continued task asks again.
    void forgetMet(const QString& placeId) { m_metPlaces.remove(placeId); }
    qsizetype metCount() const { return m_metPlaces.size(); }
    // True once rows were listed, loaded or removed in this run of the program: until then the
    // list holds nothing of its own, and the autosave leaves the saved results as they are.
    bool changed() const { return m_changed; }

    // A row with a place id also marks its Details Link as met (see addLoaded).
    void append(BusinessRecord record);
    // Rows of a results file, keyed by their place id, or by their Details Link when the file
    // kept none; a row with a place id stands for its Details Link as well. A row whose key is
    // met already is dropped.
    void addLoaded(std::vector<BusinessRecord> records);
    // Removes the rows; a row that carries a place id takes its keys with it.
    void removeRows(const QList<int>& rows);

private:
    ResultsModel m_model;
    QItemSelectionModel m_selection{&m_model};
    KeySet m_metPlaces;
    bool m_changed = false;
};

} // namespace ferrovane
