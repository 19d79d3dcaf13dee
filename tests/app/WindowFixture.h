#pragma once

#include "SessionFixture.h"
#include "app/MainWindow.h"
#include "app/StatusPanel.h"
#include "app/panels/TaskListPanel.h"
#include "app/panels/TopBar.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace ferrovane::test {

// The main window over a session whose questions scripts answer.
struct WindowFixture : SessionFixture {
    MainWindow window{session};

    explicit WindowFixture(const QStringList& arguments = {}, TaskRunner* runner = nullptr)
        : SessionFixture(arguments, runner) {}

    QPushButton* startButton() { return window.topBar().startButton(); }
    QPushButton* stopButton() { return window.topBar().stopButton(); }
    QString panelText(RunView::Panel panel) const { return window.statusPanel(panel)->text(); }

    // Shows the window and waits until its one-shot start-up step (the update check included)
    // has ended: Start is enabled before that step begins too, and a run begun then would meet
    // the step's texts half-way.
    void showAfterStartUp() {
        QSignalSpy steps(&session.view(), &RunView::startEnabledChanged);
        window.show();
        QTRY_VERIFY(steps.size() >= 2 && steps.last().at(0).toBool());
    }
};

} // namespace ferrovane::test
