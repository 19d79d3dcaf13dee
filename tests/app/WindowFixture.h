#pragma once

#include "SessionFixture.h"
#include "app/MainWindow.h"
#include "app/StatusPanel.h"
#include "app/panels/TaskListPanel.h"
#include "app/panels/TopBar.h"

#include <QPushButton>

namespace ferrovane::test {

// The main window over a session whose questions scripts answer.
struct WindowFixture : SessionFixture {
    MainWindow window{session};

    explicit WindowFixture(const QStringList& arguments = {}, TaskRunner* runner = nullptr)
        : SessionFixture(arguments, runner) {}

    QPushButton* startButton() { return window.topBar().startButton(); }
    QPushButton* stopButton() { return window.topBar().stopButton(); }
    QString panelText(RunView::Panel panel) const { return window.statusPanel(panel)->text(); }
};

} // namespace ferrovane::test
