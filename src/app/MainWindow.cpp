/*
 * Builds the program's main window around an AppSession: a top bar over two vertical splitters of
 * lists, and a status bar whose six panels and progress bar are fed by a StatusBarMirror from the
 * session's RunView. The constructor lays everything out and sizes the window. The first showEvent
 * moves the progress bar into its panel and starts a 100 ms single-shot timer, whose startUp
 * reports load problems and starts the run controller. closeEvent asks mayClose and, when allowed,
 * closes the run controller. Every step that can fail goes through m_guard, which is built on the
 * session's message boxes.
 */
#include "app/MainWindow.h"

#include "app/AppSession.h"
#include "app/DesktopIdentity.h"
#include "app/StatusBarMirror.h"
#include "app/StatusPanel.h"
#include "app/panels/CategoryListPanel.h"
#include "app/panels/LocationListPanel.h"
#include "app/panels/ResultListPanel.h"
#include "app/panels/TaskListPanel.h"
#include "app/panels/TopBar.h"
#include "platform/MessageBoxes.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace ferrovane {

MainWindow::MainWindow(AppSession& session, QWidget* parent)
    : QMainWindow(parent)
    , m_session(session)
    , m_guard(session.seams().boxes) {
    setObjectName(QStringLiteral("mainWindow"));
    const Edition& edition = m_session.edition();
    setWindowTitle(edition.productName + QLatin1Char(' ') + edition.appVersion);
    setWindowIcon(programIcon());

    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_categories = new CategoryListPanel(m_session, m_guard, central);
    m_locations = new LocationListPanel(m_session, m_guard, central);
    m_tasks = new TaskListPanel(m_session, m_guard, central);
    m_results = new ResultListPanel(m_session, m_guard, central);
    // The result panel must already exist here, because TopBar is handed *m_results.
    m_topBar = new TopBar(m_session, m_guard, *m_results, central);
    outer->addWidget(m_topBar);

    auto* lists = new QSplitter(Qt::Vertical, central);
    lists->setObjectName(QStringLiteral("listSplitter"));
    lists->addWidget(m_categories);
    lists->addWidget(m_locations);
    lists->setSizes({258, 272});

    auto* work = new QSplitter(Qt::Vertical, central);
    work->setObjectName(QStringLiteral("workSplitter"));
    work->addWidget(m_tasks);
    work->addWidget(m_results);
    work->setSizes({258, 272});

    auto* halves = new QSplitter(Qt::Horizontal, central);
    halves->setObjectName(QStringLiteral("halvesSplitter"));
    halves->addWidget(lists);
    halves->addWidget(work);
    // 297 + 760 = 1057, the window width set below; stretch factor 1 on the work side sends any
    // extra width to the task and result lists, while the category and location lists keep theirs.
    halves->setSizes({297, 760});
    halves->setStretchFactor(1, 1);
    outer->addWidget(halves, 1);
    setCentralWidget(central);

    buildStatusBar();

    m_startupTimer = new QTimer(this);
    m_startupTimer->setObjectName(QStringLiteral("startupTimer"));
    // Started by the first showEvent, so startUp runs about 100 ms after the window first appears
    // instead of inside the constructor.
    m_startupTimer->setInterval(100);
    m_startupTimer->setSingleShot(true);
    connect(m_startupTimer, &QTimer::timeout, this, &MainWindow::startUp);

    // 577 is the height above the status bar. Example: with a 1280 x 720 available area the bound
    // is 1248 x 656, so the width stays 1057 and the height is cut to 656 if 577 plus the status
    // bar's hint exceeds it.
    QSize size(1057, 577 + statusBar()->sizeHint().height());
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A smaller screen gets a window that fits it, frame included, as far as the lists allow.
    if (screen != nullptr)
        size = size.boundedTo(screen->availableGeometry().size() - QSize(32, 64));
    resize(size);
    if (screen != nullptr) {
        // geometry() is read after resize, so the centring uses the final size; it holds the
        // client area without the window frame.
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    m_topBar->startButton()->setFocus();

    // The updater has started: close the ordinary way, close question and autosave included.
    connect(&m_session.events(), &SessionEvents::closeForUpdateRequested, this, &MainWindow::close);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildStatusBar() {
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("statusBar"));
    bar->setSizeGripEnabled(false);
    // Each panel's maximum is its preferred width, so none grows past it; the preferred widths add
    // to 1020 pixels, and the minimums to 620, so only the activity panel can give up space, at
    // most 400 pixels.
    static constexpr std::array<int, RunView::PanelCount> widths = {500, 100, 150, 70, 150, 50};
    // Only the activity panel gives way, so the window fits a screen 1024 pixels wide; the
    // lists need more width than the other panels would ever have to yield.
    static constexpr std::array<int, RunView::PanelCount> minimumWidths = {100, 100, 150,
                                                                           70,  150, 50};
    static constexpr std::array<const char*, RunView::PanelCount> names = {
        "activityPanel",      "pagePanel",  "countPanel",
        "progressLabelPanel", "gaugePanel", "sparePanel"};
    for (int panel = 0; panel < RunView::PanelCount; ++panel) {
        auto* item = new StatusPanel(QString(), widths[size_t(panel)], bar);
        item->setObjectName(QLatin1String(names[size_t(panel)]));
        item->setMinimumWidth(minimumWidths[size_t(panel)]);
        item->setMaximumWidth(widths[size_t(panel)]);
        bar->addWidget(item);
        m_statusPanels[size_t(panel)] = item;
    }
    // Created with the window as parent; showEvent later moves it into the gauge panel and fits it
    // to that panel's contents.
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setAccessibleName(QStringLiteral("Progress"));
    m_progress->setTextVisible(false);
    setStatusBar(bar);
    // Texts and the gauge reach the panels through the mirror, which owns their pace.
    new StatusBarMirror(m_session.view(), m_statusPanels, m_progress, this);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show does the work below; later shows after a hide return here.
    if (m_shown)
        return;
    m_shown = true;
    // The progress bar lives inside its status panel.
    StatusPanel* panel = statusPanel(RunView::GaugePanel);
    m_progress->setParent(panel);
    // Fitted once, to the panel's contents rect at this moment.
    m_progress->setGeometry(panel->contentsRect());
    m_progress->show();
    m_session.view().setGaugePosition(0);
    m_startupTimer->start();
}

void MainWindow::startUp() {
    m_guard.run([this] { m_session.tellLoadProblems(); });
    // The second callable given to the guard clears runInProgress, for a startup that does not
    // complete.
    m_guard.run([this] { m_session.run().startUp(); },
                [this] { m_session.state().runInProgress = false; });
}

bool MainWindow::mayClose() {
    // With no results there is nothing to lose, so the window closes without asking; otherwise the
    // user's answer to the confirmation decides.
    if (m_session.results().count() == 0)
        return true;
    return m_session.seams().boxes.confirm(QStringLiteral(
        "If you close your application you will lose your current results in case you didn't "
        "saved them. Do you want to close application now?"));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    bool closing = true;
    // closing starts true, so if mayClose does not return through the guard, the window still goes
    // on to close.
    m_guard.run([&] { closing = mayClose(); });
    if (!closing) {
        event->ignore();
        return;
    }
    // The same steps as Stop, and no run begins after it. A failing autosave is shown, and the
    // window still closes.
    m_guard.run([this] { m_session.run().close(); });
    event->accept();
}

} // namespace ferrovane
