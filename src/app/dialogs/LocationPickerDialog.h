#pragma once

#include "common/CheckListModel.h"
#include "common/LocationEntry.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLineEdit;
class QListView;
class QPushButton;

namespace ferrovane {

class LocationPickerData;
class MessageBoxes;
struct LocationCountry;

// Chooses a place of the location database by country, state, city and zip code, several
// states at once, or a location typed by the user. Creating it fills it for the United
// States; the boxes form a cascade, each refill choosing the box's first item ("All ...").
class LocationPickerDialog final : public QDialog {
    Q_OBJECT

public:
    // data: the database reads; boxes: where an error while loading the states is shown.
    LocationPickerDialog(const LocationPickerData& data, MessageBoxes& boxes,
                         QWidget* parent = nullptr);

    // Shows an existing entry: the custom text for free text, otherwise its country, checked
    // state codes and the state, city and zip it names. Before the dialog is shown.
    void showEntry(const QString& entry);

    // What the picker shows now; the state list is the one taken when Ok was pressed.
    LocationChoice choice() const;

    // The entry the choices describe, once closed with Ok (possibly empty); nothing otherwise.
    std::optional<QString> answer() const;

private:
    void loadStates();
    void stateChanged();
    void cityChanged();
    void setAllStatesChecked(bool checked);
    QString checkedStateCodes() const;
    QString stateCodeShown() const;
    void acceptChoice();

    const LocationPickerData& m_data;
    MessageBoxes& m_boxes;
    const LocationCountry* m_tables = nullptr; // the last country recognised
    CheckListModel m_stateCodes;
    QComboBox* m_country = nullptr;
    QComboBox* m_state = nullptr;
    QComboBox* m_city = nullptr;
    QComboBox* m_zip = nullptr;
    QListView* m_stateChecks = nullptr;
    QLineEdit* m_custom = nullptr;
    QString m_stateList;
    // Fills process messages between rows, so a change handler can run inside a fill. The
    // flags make the handlers below a running fill wait for it; a newer fill of the city or
    // zip box makes an older one stop adding rows.
    bool m_fillingStates = false;
    bool m_fillingCities = false;
    quint64 m_cityFill = 0;
    quint64 m_zipFill = 0;
};

} // namespace ferrovane
