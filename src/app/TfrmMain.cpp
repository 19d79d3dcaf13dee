/*
 * Builds a main window that owns its run state, lists, RunView, file store and run controller
 * itself. The constructor wires the location expansion into preparation, chooses the task runner
 * and creates the RunController. It then builds the widgets and runs FormCreate to load saved data
 * and set the title. The first show moves the gauge into status panel 4 and starts tmrStartup,
 * whose slot starts the run controller. The buttons and closing go through m_guard on the message
 * boxes, and the status labels and the gauge change at once on every RunView signal.
 */
#include "app/TfrmMain.h"

#include "common/LocationDatabase.h"
#include "data/CsvExport.h"
#include "data/KmlExport.h"
#include "platform/MessageBoxes.h"
#include "platform/OsVersion.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace ferrovane {

namespace {

// A bold caption in a styled frame with a 3-pixel margin, placed above each list.
QWidget* headerPanel(const QString& caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setFrameShape(QFrame::StyledPanel);
    label->setMargin(3);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// A tree view made to act as a table: no root decoration or expanding, uniform row heights, and
// cell borders drawn by the style sheet in the palette's midlight colour. The selection model must
// be built on the same model, or Qt rejects it with a warning.
QTreeView* reportView(const QString& name, QAbstractItemModel* model,
                      QItemSelectionModel* selection, QWidget* parent) {
    auto* view = new QTreeView(parent);
    view->setObjectName(name);
    view->setModel(model);
    view->setSelectionModel(selection);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setItemsExpandable(false);
    view->setAllColumnsShowFocus(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setStyleSheet(
        QStringLiteral("QTreeView::item { border-right: 1px solid palette(midlight); "
                       "border-bottom: 1px solid palette(midlight); }"));
    view->header()->setStretchLastSection(false);
    return view;
}

// Uniform item sizes let the view size every row from one item; editing is turned off.
QListView* checkList(const QString& name, QAbstractItemModel* model, QWidget* parent) {
    auto* view = new QListView(parent);
    view->setObjectName(name);
    view->setModel(model);
    view->setUniformItemSizes(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}

// The list takes all the stretch, so the header and button rows keep their own heights as a
// splitter moves.
QWidget* listPanel(QWidget* header, QWidget* list, QWidget* buttons, QWidget* parent) {
    auto* panel = new QWidget(parent);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(header);
    layout->addWidget(list, 1);
    layout->addWidget(buttons);
    return panel;
}

// Every button panel gets the same object name, "buttons", so a lookup by that name matches each
// of them.
QWidget* buttonPanel(QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("buttons"));
    auto* layout = new QGridLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);
    return panel;
}

} // namespace

TfrmMain::TfrmMain(const QStringList& arguments, MessageBoxes& boxes, TaskRunner* runner,
                   QWidget* parent)
    : QMainWindow(parent)
    , m_boxes(boxes)
    , m_guard(boxes)
    , m_preparation(m_lists, m_state)
    , m_locationExpansion(LocationDatabasePath(), m_lists, m_state, m_view) {
    setObjectName(QStringLiteral("frmMain"));
    // Preparation's database expansion is forwarded to m_locationExpansion with the same category
    // and entry.
    m_preparation.setDatabaseExpansion([this](const QString& category, const QString& entry) {
        m_locationExpansion.expand(category, entry);
    });
    // A null runner falls back to m_places, so m_runner points at a runner before RunController is
    // built.
    m_runner = runner != nullptr ? runner : &m_places;
    // Lets the run controller disconnect the downloader's main client through m_hooks.
    m_hooks.disconnectMainClient = [this] { m_downloader.disconnectMainClient(); };
    m_run = std::make_unique<RunController>(m_state, m_lists, m_view, m_boxes, m_preparation,
                                            *m_runner, m_hooks);
    // Widgets are built before FormCreate, which then sets the title and parents the file dialogs
    // to this window.
    buildWindow();
    FormCreate(arguments);
}

TfrmMain::~TfrmMain() {
    // FormDestroy: the key lists are emptied with the window.
    m_lists.DupList.clear();
    m_lists.TaskDupList.clear();
}

void TfrmMain::FormCreate(const QStringList& arguments) {
    m_state.currentPage = -1;
    // The first command-line argument becomes SearchFlag; with no arguments, it is empty.
    m_state.SearchFlag = arguments.isEmpty() ? QString() : arguments.first();

    m_files.prepareFolder(appDataLocation(), osVersionCode());
    // Each load on its own: a failing one ends where it failed and the next still runs.
    const auto quietly = [](const std::function<std::optional<QString>()>& load) {
        try {
            // The optional message each loader returns is dropped, and the catch swallows any
            // exception, so a failed load leaves no trace here.
            load();
        } catch (...) {
        }
    };
    quietly([this] { return m_files.loadLocations(); });
    quietly([this] { return m_files.loadCategories(); });
    quietly([this] { return m_files.loadSettings(); });
    quietly([this] { return m_files.loadCheckMarks(); });
    // These hooks are assigned only now, after m_run was already built from m_hooks in the
    // constructor.
    m_hooks.autosave = [this] { m_files.autosave(); };
    m_hooks.loadTasks = [this](const QString& file) { m_files.loadTasks(file); };
    m_hooks.loadResults = [this](const QString& file) { m_files.loadResults(file); };
    m_ownDialogs.setParentWidget(this);

    m_edition = CurrentEdition();
    setWindowTitle(m_edition.ProductName + QLatin1Char(' ') + m_edition.AppVersion);

    // Keywords are filled last, after the lists and settings have been loaded.
    m_harvester.fillKeywords();
}

void TfrmMain::buildWindow() {
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* panTop = new QWidget(central);
    panTop->setObjectName(QStringLiteral("panTop"));
    // The top bar keeps a fixed height of 47 pixels, and the splitters below take the rest.
    panTop->setFixedHeight(47);
    auto* topLayout = new QHBoxLayout(panTop);
    btnStart = new QPushButton(QStringLiteral("Start"), panTop);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStop = new QPushButton(QStringLiteral("Stop"), panTop);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnExportAll = new QPushButton(QStringLiteral("Export Data"), panTop);
    btnExportAll->setObjectName(QStringLiteral("btnExportAll"));
    btnExportToKML = new QPushButton(QStringLiteral("Export as KML"), panTop);
    btnExportToKML->setObjectName(QStringLiteral("btnExportToKML"));
    topLayout->addWidget(btnStart);
    topLayout->addWidget(btnStop);
    topLayout->addWidget(btnExportAll);
    topLayout->addWidget(btnExportToKML);
    topLayout->addStretch(1);
    outer->addWidget(panTop);

    chlCategories = checkList(QStringLiteral("chlCategories"), &m_lists.categories, central);
    chlLocations = checkList(QStringLiteral("chlLocations"), &m_lists.locations, central);
    lvwTasks =
        reportView(QStringLiteral("lvwTasks"), &m_lists.tasks, &m_lists.taskSelection, central);
    lvwResults = reportView(QStringLiteral("lvwResults"), &m_lists.results,
                            &m_lists.resultSelection, central);
    // The task id column is 80 pixels wide; every other task and result column gets 100.
    lvwTasks->setColumnWidth(TaskListModel::TaskIdColumn, 80);
    for (int c = 1; c < TaskListModel::ColumnCount; ++c)
        lvwTasks->setColumnWidth(c, 100);
    for (int c = 0; c < BusinessRecord::FieldCount; ++c)
        lvwResults->setColumnWidth(c, 100);

    auto* Splitter1 = new QSplitter(Qt::Vertical, central);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(listPanel(headerPanel(QStringLiteral("Categories"), central),
                                   chlCategories, buttonPanel(central), central));
    Splitter1->addWidget(listPanel(headerPanel(QStringLiteral("Locations"), central), chlLocations,
                                   buttonPanel(central), central));
    // 297 + 760 = 1057, the width set below, and stretch factor 1 gives any extra width to the
    // right half.
    Splitter1->setSizes({258, 272});

    auto* Splitter3 = new QSplitter(Qt::Vertical, central);
    Splitter3->setObjectName(QStringLiteral("Splitter3"));
    Splitter3->addWidget(listPanel(headerPanel(QStringLiteral("Task to Do"), central), lvwTasks,
                                   buttonPanel(central), central));
    Splitter3->addWidget(listPanel(headerPanel(QStringLiteral("Results"), central), lvwResults,
                                   buttonPanel(central), central));
    Splitter3->setSizes({258, 272});

    auto* Splitter2 = new QSplitter(Qt::Horizontal, central);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->addWidget(Splitter1);
    Splitter2->addWidget(Splitter3);
    Splitter2->setSizes({297, 760});
    Splitter2->setStretchFactor(1, 1);
    outer->addWidget(Splitter2, 1);
    setCentralWidget(central);

    buildStatusBar();

    tmrStartup = new QTimer(this);
    tmrStartup->setObjectName(QStringLiteral("tmrStartup"));
    // Not single-shot: startUp stops the timer as its first step, so it fires only once.
    tmrStartup->setInterval(100);

    connect(btnStart, &QPushButton::clicked, this, &TfrmMain::start);
    connect(btnStop, &QPushButton::clicked, this, &TfrmMain::stop);
    connect(btnExportAll, &QPushButton::clicked, this, &TfrmMain::btnExportAllClick);
    connect(btnExportToKML, &QPushButton::clicked, this, &TfrmMain::btnExportToKMLClick);
    connect(tmrStartup, &QTimer::timeout, this, &TfrmMain::startUp);
    // The Start button's enabled state follows RunView.
    connect(&m_view, &RunView::startEnabledChanged, btnStart, &QPushButton::setEnabled);

    // The height is 577 plus the status bar's hint; the size is set before centring so that
    // geometry() already holds it.
    resize(1057, 577 + StatusBar1->sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    btnStart->setFocus();
}

void TfrmMain::buildStatusBar() {
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // Each label has a fixed width, and the six widths add to 1020 pixels.
    static constexpr std::array<int, RunView::PanelCount> widths = {500, 100, 150, 70, 150, 50};
    for (int panel = 0; panel < RunView::PanelCount; ++panel) {
        auto* label = new QLabel(m_view.statusText(panel), StatusBar1);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(panel));
        label->setFixedWidth(widths[size_t(panel)]);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        StatusBar1->addWidget(label);
        m_panels[size_t(panel)] = label;
    }
    MainGauge = new QProgressBar(this);
    MainGauge->setObjectName(QStringLiteral("MainGauge"));
    MainGauge->setTextVisible(false);
    MainGauge->setRange(0, m_view.gaugeMax());
    MainGauge->setValue(m_view.gaugePosition());
    setStatusBar(StatusBar1);

    // Every text change is written to its label at once, with no throttling.
    connect(&m_view, &RunView::statusTextChanged, this,
            [this](int panel, const QString& text) { m_panels[size_t(panel)]->setText(text); });
    // MainGauge is the context object, so this connection ends when the gauge is deleted.
    connect(&m_view, &RunView::gaugeChanged, MainGauge, [this](int position, int max) {
        MainGauge->setRange(0, max);
        MainGauge->setValue(position);
    });
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show runs FormShow.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmMain::FormShow() {
    // The progress bar lives inside status panel 4.
    QLabel* panel = m_panels[4];
    // The bar was created with the window as parent; here it moves into the label and is sized to
    // the label's contents rect at this moment.
    MainGauge->setParent(panel);
    MainGauge->setGeometry(panel->contentsRect());
    MainGauge->show();
    m_view.setGaugePosition(0);
    tmrStartup->start();
}

void TfrmMain::clearRunAfterError() {
    m_state.runInProgress = false;
}

void TfrmMain::start() {
    // clearRunAfterError is the second callable given to the guard, for a start that does not
    // complete.
    m_guard.run([this] { m_run->start(); }, [this] { clearRunAfterError(); });
}

void TfrmMain::stop() {
    m_guard.run([this] { m_run->stop(); });
}

void TfrmMain::btnExportAllClick() {
    m_guard.run([this] {
        // A new CsvExport is made for each click from the current results, selection, settings and
        // dialogs.
        CsvExport(m_lists.results, m_lists.resultSelection, m_settings, m_view, m_boxes, *m_dialogs)
            .btnExportAllClick();
    });
}

void TfrmMain::btnExportToKMLClick() {
    m_guard.run([this] {
        KmlExport(m_lists.results, m_lists.resultSelection, m_view, m_boxes, *m_dialogs)
            .btnExportToKMLClick();
    });
}

void TfrmMain::startUp() {
    // Stopped first, so the repeating timer does not call startUp again.
    tmrStartup->stop();
    m_guard.run([this] { m_run->startUp(); }, [this] { clearRunAfterError(); });
}

bool TfrmMain::FormCloseQuery() {
    // No results means nothing to lose, so no question is asked.
    if (m_lists.results.count() == 0)
        return true;
    return m_boxes.confirm(QStringLiteral(
        "If you close your application you will lose your current results in case you didn't "
        "saved them. Do you want to close application now?"));
}

void TfrmMain::FormClose() {
    // The same steps as Stop. A failing autosave is shown, and the window still closes.
    m_guard.run([this] { m_run->stop(); });
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    bool mayClose = true;
    // mayClose starts true, so if FormCloseQuery does not return through the guard, the window
    // still closes.
    m_guard.run([&] { mayClose = FormCloseQuery(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    // The event is accepted right after FormClose, which runs its stop through the guard.
    FormClose();
    event->accept();
}

} // namespace ferrovane
