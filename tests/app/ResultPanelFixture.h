#pragma once

#include "SessionFixture.h"
#include "app/CommandGuard.h"
#include "app/panels/ResultListPanel.h"

#include <QItemSelectionModel>

namespace ferrovane::test {

// The results panel alone over a session, with the parts its commands touch at hand.
struct ResultPanelFixture : SessionFixture {
    ResultsModel& results = session.results().model();
    QItemSelectionModel& selection = session.results().selection();
    Settings& settings = session.settings();
    RunView& view = session.view();
    CommandGuard guard{boxes};
    ResultListPanel panel{session, guard};
};

} // namespace ferrovane::test
