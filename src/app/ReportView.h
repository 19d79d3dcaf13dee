#pragma once

class QAbstractItemModel;
class QItemSelectionModel;
class QString;
class QTableView;
class QWidget;

namespace ferrovane {

// A list view in report style for the task and results lists: whole rows selected, several at
// a time, grid lines, no editing. A table view with fixed row heights, so adding or removing a
// row never lays out every row again (a tree view rebuilds its whole row list on each change).
QTableView* makeReportView(const QString& name, QAbstractItemModel* model,
                           QItemSelectionModel* selection, QWidget* parent);

} // namespace ferrovane
