#pragma once

#include <QWidget>

#include <optional>

class QGridLayout;
class QListView;
class QPushButton;

namespace ferrovane {

class AppSession;
class CommandGuard;

// The location list: its caption, the check list and the buttons of its commands.
class LocationListPanel final : public QWidget {
    Q_OBJECT

public:
    LocationListPanel(AppSession& session, CommandGuard& guard, QWidget* parent = nullptr);

    QListView* list() const { return m_list; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* editButton() const { return m_edit; }

public Q_SLOTS:
    // Opens the location picker and appends the entry it describes, checked, unless it is
    // empty or present; writes the list and the check marks also after a cancel.
    void addLocation();
    // Opens the picker on the highlighted entry and replaces it in place with the new one.
    void editLocation();
    // Asks, then removes the checked locations.
    void deleteChecked();
    // Appends the uploaded lines, each with the upload's country; writes the list only.
    void uploadLocations();
    void selectAll();
    void clearSelection();

private:
    std::optional<QString> pickLocation(QPushButton* button, const QString& title,
                                        const std::optional<QString>& entry);
    void saveListAndCheckMarks();
    bool listsBusy() const;

    AppSession& m_session;
    CommandGuard& m_guard;
    QListView* m_list = nullptr;
    QGridLayout* m_buttons = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
};

} // namespace ferrovane
