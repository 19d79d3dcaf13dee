#include "app/panels/LocationListPanel.h"

#include "app/AppSession.h"
#include "app/CommandGuard.h"
#include "app/dialogs/ListDialogs.h"
#include "app/panels/CheckListEdits.h"
#include "app/panels/PanelParts.h"
#include "common/LocationEntry.h"
#include "platform/MessageBoxes.h"

#include <QGridLayout>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>

namespace ferrovane {

LocationListPanel::LocationListPanel(AppSession& session, CommandGuard& guard, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_guard(guard) {
    m_list = panelparts::checkList(QStringLiteral("locationList"), &m_session.locations(), this);
    m_buttons =
        panelparts::stack(this, panelparts::header(QStringLiteral("Locations"), this), m_list);

    // The category list has buttons of the same captions: a screen reader names the list.
    m_add = panelparts::button(QStringLiteral("Add"), this, QStringLiteral("Add location"));
    m_edit = panelparts::button(QStringLiteral("Edit"), this, QStringLiteral("Edit location"));
    auto* deleteButton = panelparts::button(QStringLiteral("Delete"), this,
                                            QStringLiteral("Delete checked locations"));
    auto* uploadButton =
        panelparts::button(QStringLiteral("Upload"), this, QStringLiteral("Upload locations"));
    auto* selectAllButton = panelparts::button(QStringLiteral("Select All"), this,
                                               QStringLiteral("Select all locations"));
    auto* clearButton = panelparts::button(QStringLiteral("Clear Selection"), this,
                                           QStringLiteral("Clear selection of locations"));
    panelparts::buttonRows(m_buttons, {m_add, m_edit, deleteButton},
                           {uploadButton, selectAllButton, clearButton});

    connect(m_add, &QPushButton::clicked, this, &LocationListPanel::addLocation);
    connect(m_edit, &QPushButton::clicked, this, &LocationListPanel::editLocation);
    connect(deleteButton, &QPushButton::clicked, this, &LocationListPanel::deleteChecked);
    connect(uploadButton, &QPushButton::clicked, this, &LocationListPanel::uploadLocations);
    connect(selectAllButton, &QPushButton::clicked, this, &LocationListPanel::selectAll);
    connect(clearButton, &QPushButton::clicked, this, &LocationListPanel::clearSelection);
    connect(&m_session.locations(), &CheckListModel::checkClicked, this, [this] {
        m_guard.run([this] {
            m_session.dataFiles().saveSettings();
            m_session.dataFiles().saveCheckMarks();
        });
    });
}

bool LocationListPanel::listsBusy() const {
    // Task preparation reads the lists between message pumps; items must not come, change or
    // go under it.
    return m_session.preparation().preparing();
}

void LocationListPanel::saveListAndCheckMarks() {
    m_session.dataFiles().saveLocations();
    m_session.dataFiles().saveCheckMarks();
}

std::optional<QString> LocationListPanel::pickLocation(QPushButton* button, const QString& title,
                                                       const std::optional<QString>& entry) {
    // Creating and filling the picker processes messages: the command's button stays disabled
    // until then, so the command cannot start again, and is enabled before the picker shows.
    // Disabling moves the keyboard focus on, so it is handed back to the button, which the
    // window then focuses again when the picker closes.
    const bool hadFocus = button->hasFocus();
    const auto enableAgain = [button, hadFocus] {
        button->setEnabled(true);
        if (hadFocus)
            button->setFocus();
    };
    button->setEnabled(false);
    const auto atTheEnd = qScopeGuard(enableAgain);
    return m_session.seams().listDialogs.pickLocation(title, entry, enableAgain);
}

void LocationListPanel::addLocation() {
    m_guard.run([this] {
        if (listsBusy())
            return;
        const std::optional<QString> entry =
            pickLocation(m_add, QStringLiteral("Add Location"), std::nullopt);
        CheckListModel& list = m_session.locations();
        if (entry && !entry->isEmpty() && !checklist::contains(list, *entry))
            list.append(*entry, true);
        saveListAndCheckMarks();
    });
}

void LocationListPanel::editLocation() {
    m_guard.run([this] {
        const QPersistentModelIndex item = checklist::currentItem(*m_list);
        // Without an item to edit the user is taken to the list to choose one.
        if (listsBusy() || !item.isValid()) {
            m_list->setFocus();
            return;
        }
        CheckListModel& list = m_session.locations();
        const QString before = list.text(item.row());
        const std::optional<QString> entry =
            pickLocation(m_edit, QStringLiteral("Edit Location"), before);
        // The picker processes messages while it fills, so the list may change meanwhile. The
        // item is held, not its row: when it went, the command ends without a change.
        if (entry && !entry->isEmpty() && checklist::stillHolds(list, item, before) &&
            !checklist::contains(list, *entry))
            list.setText(item.row(), *entry);
        saveListAndCheckMarks();
    });
}

void LocationListPanel::deleteChecked() {
    m_guard.run([this] {
        if (listsBusy() || m_session.locations().count() == 0)
            return;
        if (!m_session.seams().boxes.confirm(
                QStringLiteral("Are you sure to delete selected locations?")))
            return;
        checklist::removeChecked(m_session.locations());
        saveListAndCheckMarks();
    });
}

void LocationListPanel::uploadLocations() {
    m_guard.run([this] {
        if (listsBusy())
            return;
        if (const std::optional<LocationUpload> upload =
                m_session.seams().listDialogs.uploadLocations()) {
            QStringList entries;
            entries.reserve(upload->lines.size());
            for (const QString& line : upload->lines) {
                const QString entry = uploadedLocationEntry(line, upload->country);
                if (!entry.isEmpty())
                    entries.append(entry);
            }
            checklist::appendNew(m_session.locations(), entries);
        }
        m_session.dataFiles().saveLocations();
    });
}

void LocationListPanel::selectAll() {
    m_guard.run([this] { m_session.locations().setAllChecked(true); });
}

void LocationListPanel::clearSelection() {
    m_guard.run([this] { m_session.locations().setAllChecked(false); });
}

} // namespace ferrovane
