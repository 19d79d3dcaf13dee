/*
 * Builds the fixed-height bar with its row of command buttons. Start, Stop, settings, updates,
 * help and Make Money go to slots of the bar, and each slot runs its work through the command
 * guard. The two export buttons go straight to the slots of the results panel. Help and Make Money
 * are shown only when the edition asks for them. The bar also follows the run view's
 * startEnabledChanged, so Start turns on and off with the run, and focus goes back to Start when
 * the user has not moved it.
 */
#include "app/panels/TopBar.h"

#include "app/AppSession.h"
#include "app/CommandGuard.h"
#include "app/dialogs/SettingsDialog.h"
#include "app/panels/PanelParts.h"
#include "app/panels/ResultListPanel.h"
#include "platform/Shell.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace ferrovane {

namespace {

QPushButton* namedButton(const QString& caption, const char* name, QWidget* parent) {
    QPushButton* button = panelparts::button(caption, parent);
    // The object name lets each button be found by name.
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

TopBar::TopBar(AppSession& session, CommandGuard& guard, ResultListPanel& results, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_guard(guard) {
    setObjectName(QStringLiteral("topBar"));
    setFixedHeight(47);
    auto* layout = new QHBoxLayout(this);
    m_start = namedButton(QStringLiteral("Start"), "startButton", this);
    m_stop = namedButton(QStringLiteral("Stop"), "stopButton", this);
    auto* exportCsv = namedButton(QStringLiteral("Export Data"), "exportCsvButton", this);
    auto* exportKml = namedButton(QStringLiteral("Export as KML"), "exportKmlButton", this);
    auto* settings = namedButton(QStringLiteral("Settings"), "settingsButton", this);
    auto* updates = namedButton(QStringLiteral("Get Updates"), "updatesButton", this);
    m_help = namedButton(QStringLiteral("Help"), "helpButton", this);
    m_makeMoney = namedButton(QStringLiteral("Make Money"), "makeMoneyButton", this);
    // Tab order is the order of adding.
    for (QPushButton* button :
         {m_start, m_stop, exportCsv, exportKml, settings, updates, m_help, m_makeMoney})
        layout->addWidget(button);
    // The stretch after the buttons keeps them at the left end of the bar.
    layout->addStretch(1);
    const bool showHelp = m_session.edition().showHelpAndMakeMoney;
    m_help->setVisible(showHelp);
    m_makeMoney->setVisible(showHelp);

    connect(m_start, &QPushButton::clicked, this, &TopBar::start);
    connect(m_stop, &QPushButton::clicked, this, &TopBar::stop);
    connect(exportCsv, &QPushButton::clicked, &results, &ResultListPanel::exportCsv);
    connect(exportKml, &QPushButton::clicked, &results, &ResultListPanel::exportKml);
    connect(settings, &QPushButton::clicked, this, &TopBar::editSettings);
    connect(updates, &QPushButton::clicked, this, &TopBar::getUpdates);
    connect(m_help, &QPushButton::clicked, this, &TopBar::openHelp);
    connect(m_makeMoney, &QPushButton::clicked, this, &TopBar::openMakeMoney);
    connect(&m_session.view(), &RunView::startEnabledChanged, this, &TopBar::enableStart);
}

void TopBar::enableStart(bool enabled) {
    // The window's focus widget, not the application's: the step may run before the window
    // is active.
    if (!enabled) {
        // Read before disabling, because disabling Start moves the focus away from it.
        m_startHadFocus = window()->focusWidget() == m_start;
        m_start->setEnabled(false);
        // Read after disabling, so this is the widget that got the focus, e.g. Stop. It is null
        // when Start did not have the focus.
        m_focusTakenFromStart = m_startHadFocus ? window()->focusWidget() : nullptr;
        return;
    }
    m_start->setEnabled(true);
    // With Start focused, disabled (focus to Stop) and enabled again while Stop still has the
    // focus, Start gets it back. If the user clicked elsewhere meanwhile, the focus stays there.
    // Both fields are reset in either case.
    if (m_startHadFocus && window()->focusWidget() == m_focusTakenFromStart.data())
        m_start->setFocus();
    m_startHadFocus = false;
    m_focusTakenFromStart = nullptr;
}

void TopBar::start() {
    // The second callable given to the guard clears the session's runInProgress flag.
    m_guard.run([this] { m_session.run().start(); },
                [this] { m_session.state().runInProgress = false; });
}

void TopBar::stop() {
    m_guard.run([this] { m_session.run().stop(); });
}

void TopBar::editSettings() {
    m_guard.run([this] {
        const Seams& seams = m_session.seams();
        std::optional<Settings> edited =
            SettingsDialog::edit(m_session.settings(), seams.boxes, seams.launcher, window());
        // A cancelled dialog leaves the settings as they were and writes no file.
        if (!edited)
            return;
        m_session.settings() = std::move(*edited);
        // The settings are written only after the edited copy has replaced the session's settings.
        m_session.dataFiles().saveSettings();
    });
}

void TopBar::getUpdates() {
    m_guard.run([this] { (void)m_session.checkForUpdates(false); });
}

void TopBar::openHelp() {
    // The result of openUrl is ignored.
    m_guard.run([this] { (void)m_session.seams().launcher.openUrl(m_session.edition().helpUrl); });
}

void TopBar::openMakeMoney() {
    m_guard.run(
        [this] { (void)m_session.seams().launcher.openUrl(m_session.edition().makeMoneyUrl); });
}

} // namespace ferrovane
