#pragma once

#include <QWidget>

class QGridLayout;
class QTreeView;

namespace ferrovane {

class AppSession;
class CommandGuard;

// The listed records: their caption, the list, and the commands that act on its rows.
class ResultListPanel final : public QWidget {
    Q_OBJECT

public:
    ResultListPanel(AppSession& session, CommandGuard& guard, QWidget* parent = nullptr);

    QTreeView* list() const { return m_list; }

public Q_SLOTS:
    // Writes the highlighted rows to a delimited file the user names.
    void exportCsv();
    // Writes one KML file per highlighted row into a folder the user picks.
    void exportKml();

private:
    void exportCsvCommand();
    void exportKmlCommand();

    AppSession& m_session;
    CommandGuard& m_guard;
    QTreeView* m_list = nullptr;
    QGridLayout* m_buttons = nullptr;
};

} // namespace ferrovane
