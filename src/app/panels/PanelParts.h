#pragma once

#include <QString>

#include <initializer_list>

class QAbstractItemModel;
class QGridLayout;
class QLabel;
class QListView;
class QPushButton;
class QWidget;

namespace ferrovane {

// Building blocks shared by the four list panels: a caption above the list, the list itself,
// and a row of buttons under it.
namespace panelparts {

QLabel* header(const QString& caption, QWidget* parent);
// A check list over a check-list model; a click on a box toggles it.
QListView* checkList(const QString& name, QAbstractItemModel* model, QWidget* parent);
// Stacks the header, the list and the button row in the panel; returns the row's grid. The
// list is announced by its header.
QGridLayout* stack(QWidget* panel, QLabel* header, QWidget* list);
// A button whose accessible name is its caption, or spokenName where the caption alone does
// not say which list the button acts on.
QPushButton* button(const QString& caption, QWidget* parent, const QString& spokenName = {});
// Lays the buttons out in two rows of equal columns.
void buttonRows(QGridLayout* grid, std::initializer_list<QPushButton*> first,
                std::initializer_list<QPushButton*> second);

} // namespace panelparts

} // namespace ferrovane
