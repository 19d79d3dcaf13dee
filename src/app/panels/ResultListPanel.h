#pragma once

#include "common/BusinessRecord.h"
#include "common/SortClickState.h"

#include <QWidget>

class QGridLayout;
class QTableView;

namespace ferrovane {

class AppSession;
class CommandGuard;

// The listed records: their caption, the list, and the commands that act on its rows.
class ResultListPanel final : public QWidget {
    Q_OBJECT

public:
    ResultListPanel(AppSession& session, CommandGuard& guard, QWidget* parent = nullptr);

    QTableView* list() const { return m_list; }

public Q_SLOTS:
    void selectAll();
    void clearSelection();
    // Asks, then removes the highlighted rows with their place ids, and autosaves.
    void deleteSelected();
    // Open the Website, Details Link or Map Link of the highlighted row nearest the top.
    void openWebsite();
    void openDetails();
    void openMaps();
    // A header click: sorts by the column, or flips the order of the sort column.
    void sortByColumn(int column);
    // Writes the highlighted rows to a delimited file the user names.
    void exportCsv();
    // Writes one KML file per highlighted row into a folder the user picks.
    void exportKml();

private:
    void exportCsvCommand();
    void exportKmlCommand();
    void deleteSelectedCommand();
    void openLink(BusinessRecord::Field field);

    AppSession& m_session;
    CommandGuard& m_guard;
    QTableView* m_list = nullptr;
    QGridLayout* m_buttons = nullptr;
    SortClickState m_sort;
};

} // namespace ferrovane
