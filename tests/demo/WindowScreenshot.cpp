// ferrovane_window_screenshot: renders the main window after a whole run against the loopback
// stand-ins and writes it to a PNG file. scripts/screenshot starts the stand-ins with their
// sample data first and runs this offscreen, so the picture in the README can be made again.
//
//   ferrovane_window_screenshot OUTPUT.png

#include "app/AppSession.h"
#include "app/MainWindow.h"
#include "app/StatusPanel.h"
#include "app/dialogs/ListDialogs.h"
#include "app/panels/ResultListPanel.h"
#include "app/panels/TaskListPanel.h"
#include "app/panels/TopBar.h"
#include "common/MessagePump.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "platform/Shell.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QThread>

#include <cstdio>
#include <functional>

using namespace ferrovane;

namespace {

// Nobody is there to answer: every box is OK, every dialog cancelled, nothing is opened.
class NobodyAnswers final : public MessageBoxes,
                            public FileDialogs,
                            public ListDialogs,
                            public Launcher {
public:
    bool show(Kind, const QString& text, bool) override {
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
        return true;
    }
    std::optional<QString> saveFile(const SaveFileRequest&) override { return std::nullopt; }
    std::optional<QString> openFile(const OpenFileRequest&) override { return std::nullopt; }
    std::optional<QString> selectFolder(const QString&) override { return std::nullopt; }
    std::optional<QString> inputText(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QStringList> uploadCategories() override { return std::nullopt; }
    std::optional<LocationUpload> uploadLocations() override { return std::nullopt; }
    std::optional<QString> pickLocation(const QString&, const std::optional<QString>&,
                                        const std::function<void()>&) override {
        return std::nullopt;
    }
    bool openUrl(const QString&) override { return false; }
    bool startDetached(const QString&, const QStringList&) override { return false; }
};

bool waitFor(const std::function<bool()>& done, int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        ProcessMessages();
        QThread::msleep(10);
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: ferrovane_window_screenshot OUTPUT.png\n");
        return 2;
    }

    NobodyAnswers nobody;
    AppSession session({}, Seams{nobody, nobody, nobody, nobody});
    session.settings().RandomDelay = QStringLiteral("0"); // no waiting between requests
    MainWindow window(session);
    window.show();
    if (!waitFor([&] { return window.topBar().startButton()->isEnabled(); }, 10000)) {
        std::fprintf(stderr, "the start-up step did not end\n");
        return 1;
    }

    window.topBar().start();
    if (!waitFor([&] { return !session.run().runActive(); }, 120000)) {
        std::fprintf(stderr, "the run did not end\n");
        return 1;
    }
    session.results().model().publishPending();
    // The status bar takes the last texts and gauge state at its own pace.
    const auto statusShown = [&] {
        for (int panel = 0; panel < RunView::PanelCount; ++panel) {
            if (window.statusPanel(RunView::Panel(panel))->text() !=
                session.view().statusText(panel))
                return false;
        }
        return window.progressBar()->value() == session.view().gaugePosition();
    };
    if (!waitFor(statusShown, 5000)) {
        std::fprintf(stderr, "the status bar did not show the run's end\n");
        return 1;
    }
    // A few rows highlighted, as after a click, so the picture shows a selection.
    QTableView* results = window.resultPanel().list();
    results->selectRow(1);
    ProcessMessages();

    if (!window.grab().save(arguments.at(1), "PNG")) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    std::fprintf(stderr, "%d results, window written to %s\n", session.results().count(),
                 qPrintable(arguments.at(1)));
    return 0;
}
