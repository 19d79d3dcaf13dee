/*
 * Builds the category panel: a header, a check list shown directly over the session's category
 * model, and two rows of three command buttons. Every command runs inside the CommandGuard. The
 * commands that change the list first return when task preparation is running. Edits go through
 * the checklist helpers, which keep texts unique, and end by writing the list and the check marks
 * through the session's data files. A click on a check box writes the settings and the check marks
 * instead, since no text changes.
 */
#include "app/panels/CategoryListPanel.h"

#include "app/AppSession.h"
#include "app/CommandGuard.h"
#include "app/dialogs/ListDialogs.h"
#include "app/panels/CheckListEdits.h"
#include "app/panels/PanelParts.h"
#include "common/Utilities.h"
#include "platform/MessageBoxes.h"

#include <QGridLayout>
#include <QListView>
#include <QPushButton>

namespace ferrovane {

namespace {

// Serves as the field label in both the Add and the Edit dialog.
const QString Title = QStringLiteral("Category");

} // namespace

CategoryListPanel::CategoryListPanel(AppSession& session, CommandGuard& guard, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_guard(guard) {
    // The view shares the session's model, so each change to the model shows at once.
    m_list = panelparts::checkList(QStringLiteral("categoryList"), &m_session.categories(), this);
    m_buttons =
        panelparts::stack(this, panelparts::header(QStringLiteral("Categories"), this), m_list);

    // The location list has buttons of the same captions: a screen reader names the list.
    auto* addButton =
        panelparts::button(QStringLiteral("Add"), this, QStringLiteral("Add category"));
    auto* editButton =
        panelparts::button(QStringLiteral("Edit"), this, QStringLiteral("Edit category"));
    auto* deleteButton = panelparts::button(QStringLiteral("Delete"), this,
                                            QStringLiteral("Delete checked categories"));
    auto* uploadButton =
        panelparts::button(QStringLiteral("Upload "), this, QStringLiteral("Upload categories"));
    auto* selectAllButton = panelparts::button(QStringLiteral("Select All"), this,
                                               QStringLiteral("Select all categories"));
    auto* clearButton = panelparts::button(QStringLiteral("Clear Selection"), this,
                                           QStringLiteral("Clear selection of categories"));
    // Add, Edit and Delete form the first row; Upload, Select All and Clear Selection form the
    // second.
    panelparts::buttonRows(m_buttons, {addButton, editButton, deleteButton},
                           {uploadButton, selectAllButton, clearButton});

    connect(addButton, &QPushButton::clicked, this, &CategoryListPanel::addCategory);
    connect(editButton, &QPushButton::clicked, this, &CategoryListPanel::editCategory);
    connect(deleteButton, &QPushButton::clicked, this, &CategoryListPanel::deleteChecked);
    connect(uploadButton, &QPushButton::clicked, this, &CategoryListPanel::uploadCategories);
    connect(selectAllButton, &QPushButton::clicked, this, &CategoryListPanel::selectAll);
    connect(clearButton, &QPushButton::clicked, this, &CategoryListPanel::clearSelection);
    connect(&m_session.categories(), &CheckListModel::checkClicked, this, [this] {
        m_guard.run([this] {
            m_session.dataFiles().saveSettings();
            m_session.dataFiles().saveCheckMarks();
        });
    });
}

bool CategoryListPanel::listsBusy() const {
    // Task preparation reads the lists between message pumps; items must not come, change or
    // go under it.
    return m_session.preparation().preparing();
}

void CategoryListPanel::saveListAndCheckMarks() {
    m_session.dataFiles().saveCategories();
    m_session.dataFiles().saveCheckMarks();
}

void CategoryListPanel::addCategory() {
    m_guard.run([this] {
        if (listsBusy())
            return;
        const std::optional<QString> text =
            m_session.seams().listDialogs.inputText(QStringLiteral("Add Category"), Title, {});
        CheckListModel& list = m_session.categories();
        // A cancel or a text that is already present leaves the list as it was.
        if (text && !checklist::contains(list, *text))
            list.append(*text, true);
        // This runs after a cancel or a duplicate as well.
        saveListAndCheckMarks();
    });
}

void CategoryListPanel::editCategory() {
    m_guard.run([this] {
        if (listsBusy())
            return;
        CheckListModel& list = m_session.categories();
        // Only a highlighted row counts; without one the command ends before any dialog opens.
        const QPersistentModelIndex item = checklist::currentItem(*m_list);
        if (!item.isValid())
            return;
        // The old text is kept so that stillHolds can tell, once the dialog closes, whether the
        // same item is still in its place.
        const QString before = list.text(item.row());
        const std::optional<QString> text =
            m_session.seams().listDialogs.inputText(QStringLiteral("Edit Category"), Title, before);
        // The item is held, not its row: when it went while the dialog was open, nothing
        // else is changed in its place.
        if (text && checklist::stillHolds(list, item, before) && !checklist::contains(list, *text))
            list.setText(item.row(), *text);
        saveListAndCheckMarks();
    });
}

void CategoryListPanel::deleteChecked() {
    m_guard.run([this] {
        // An empty list ends the command before the question is asked, and nothing is written.
        if (listsBusy() || m_session.categories().count() == 0)
            return;
        if (!m_session.seams().boxes.confirm(
                QStringLiteral("Are you sure to delete selected categories?")))
            return;
        // When no item is checked, nothing is removed, but the list is still written.
        checklist::removeChecked(m_session.categories());
        saveListAndCheckMarks();
    });
}

void CategoryListPanel::uploadCategories() {
    m_guard.run([this] {
        if (listsBusy())
            return;
        if (const std::optional<QStringList> lines =
                m_session.seams().listDialogs.uploadCategories()) {
            QStringList texts;
            texts.reserve(lines->size());
            for (const QString& line : *lines) {
                // Lines that TrimControls leaves empty are dropped. For example, with "Cafe"
                // already listed, the lines "Bakery", "" and "Bakery" give two texts, and
                // appendNew appends one "Bakery".
                const QString text = TrimControls(line);
                if (!text.isEmpty())
                    texts.append(text);
            }
            checklist::appendNew(m_session.categories(), texts);
        }
        m_session.dataFiles().saveCategories();
    });
}

void CategoryListPanel::selectAll() {
    m_guard.run([this] { m_session.categories().setAllChecked(true); });
}

void CategoryListPanel::clearSelection() {
    m_guard.run([this] { m_session.categories().setAllChecked(false); });
}

} // namespace ferrovane
