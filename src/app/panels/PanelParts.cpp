/*
 * Builds the parts that a list panel is made of. A panel makes its caption with header and its
 * view with checkList, then hands both to stack, which installs a vertical layout on the panel and
 * returns an empty grid that sits under the list. Buttons made with button then go into that grid,
 * through buttonRows or through the panel's own placement.
 */
#include "app/panels/PanelParts.h"

#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace ferrovane::panelparts {

QLabel* header(const QString& caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    // The caption is shown in a framed panel with a 3 px margin and a bold font.
    label->setFrameShape(QFrame::StyledPanel);
    label->setMargin(3);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QListView* checkList(const QString& name, QAbstractItemModel* model, QWidget* parent) {
    auto* view = new QListView(parent);
    view->setObjectName(name);
    view->setModel(model);
    // Equal row heights let the view skip measuring each row, which keeps long lists quick.
    view->setUniformItemSizes(true);
    // Item texts cannot be edited in place; they change only through the panel's commands.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}

QGridLayout* stack(QWidget* panel, QLabel* header, QWidget* list) {
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The header's shortcut, when it has one, focuses the list, and the header's text becomes the
    // list's accessible name.
    header->setBuddy(list);
    list->setAccessibleName(header->text());
    layout->addWidget(header);
    // The list's stretch of 1 gives it all the spare height; the header and the buttons keep their
    // natural heights.
    layout->addWidget(list, 1);
    auto* buttons = new QWidget(panel);
    buttons->setObjectName(QStringLiteral("buttons"));
    auto* grid = new QGridLayout(buttons);
    grid->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(buttons);
    return grid;
}

QPushButton* button(const QString& caption, QWidget* parent, const QString& spokenName) {
    auto* button = new QPushButton(caption, parent);
    // An empty spokenName falls back to the caption.
    button->setAccessibleName(spokenName.isEmpty() ? caption : spokenName);
    return button;
}

void buttonRows(QGridLayout* grid, std::initializer_list<QPushButton*> first,
                std::initializer_list<QPushButton*> second) {
    int row = 0;
    // With {Add, Edit, Delete} and {Upload, Select All, Clear}, the first set fills columns 0 to 2
    // of row 0 and the second set fills columns 0 to 2 of row 1.
    for (const auto& buttons : {first, second}) {
        int column = 0;
        for (QPushButton* button : buttons)
            grid->addWidget(button, row, column++);
        ++row;
    }
}

} // namespace ferrovane::panelparts
