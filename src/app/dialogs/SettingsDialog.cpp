/*
 * Edits a copy of the settings on two tab pages, connections and data. The constructor builds both
 * pages, then load copies the settings into the widgets; applyEnablingRules keeps the proxy and
 * import fields enabled only while their mode or check box is on, and reruns on each toggle. Ok
 * runs acceptIfValid, which checks the proxy, list and delimiter fields in turn, stops with a
 * warning on the first failure, and otherwise collects the widgets into m_edited and accepts. edit
 * wraps that whole round trip.
 */
#include "app/dialogs/SettingsDialog.h"

#include "common/Config.h"
#include "common/ResultsModel.h"
#include "common/Utilities.h"
#include "engine/ProxyChoice.h"
#include "platform/MessageBoxes.h"
#include "platform/Shell.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace ferrovane {

namespace {

// Rows per column of the export columns: 17 captions fill three columns.
constexpr int ExportColumnsPerColumn = 6;

// Names the field for screen readers with the label's own text, colon included, so the label's
// shortcut and the accessible name stay in step.
QLabel* buddyLabel(const QString& text, QWidget* field, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(field);
    field->setAccessibleName(text);
    return label;
}

QLabel* wrappedText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QFrame* dividerLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The validator must match the whole text, so "80a" cannot be typed, but an empty box still
// matches and a blank port is caught only in acceptIfValid; the validator is owned by the edit.
QLineEdit* digitsOnly(QLineEdit* edit) {
    static const QRegularExpression digits(QStringLiteral("[0-9]*"));
    edit->setValidator(new QRegularExpressionValidator(digits, edit));
    return edit;
}

// The proxy list as one text, and back as a string list takes its lines: a line break at the
// very end opens no further line.
QString joinLines(const QStringList& lines) {
    return lines.join(QLatin1Char('\n'));
}

// Splitting "a\nb\n" gives ["a", "b"] and "a\n\nb" gives ["a", "", "b"]; empty text gives an empty
// list rather than one empty line.
QStringList splitLines(const QString& text) {
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

} // namespace

SettingsDialog::SettingsDialog(const Settings& settings, MessageBoxes& boxes, Launcher& launcher,
                               QWidget* parent)
    : QDialog(parent)
    , m_original(settings)
    , m_boxes(boxes)
    , m_launcher(launcher) {
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(QStringLiteral("Settings"));
    setModal(true);

    m_pages = new QTabWidget(this);
    m_pages->setAccessibleName(QStringLiteral("Settings"));
    m_pages->addTab(buildConnectionsPage(), QStringLiteral("Connections"));
    m_pages->addTab(buildDataPage(), QStringLiteral("Data"));
    // The account page is never offered, so it is not built either (a hidden tab would still
    // be announced by screen readers); its two values pass through unchanged.
    m_pages->setCurrentIndex(0);

    m_ok = new QPushButton(QStringLiteral("Ok"), this);
    m_ok->setAccessibleName(QStringLiteral("Ok"));
    // Ok is the default button and Cancel never becomes it, so Enter in a line edit goes through
    // acceptIfValid.
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &SettingsDialog::acceptIfValid);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
    // The fixed-size constraint sizes the dialog to its layout's size hint and keeps the user from
    // resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Runs last, after every widget on both pages exists, since load and applyEnablingRules touch
    // them all.
    load();
}

QWidget* SettingsDialog::buildConnectionsPage() {
    auto* page = new QWidget(this);
    m_noProxy = new QRadioButton(QStringLiteral("Don't use proxy"), page);
    m_useProxy = new QRadioButton(QStringLiteral("Use this proxy"), page);
    m_randomProxy = new QRadioButton(
        QStringLiteral("Use Random Proxy from the list. Enter a proxy per line."), page);
    // The group is exclusive, so checking one mode unchecks the others; buttonToggled fires for
    // the unchecked and the checked button alike, so the rules run twice per switch with the same
    // end result.
    m_proxyMode = new QButtonGroup(this);
    for (QRadioButton* button : {m_noProxy, m_useProxy, m_randomProxy}) {
        button->setAccessibleName(button->text());
        m_proxyMode->addButton(button);
    }
    connect(m_proxyMode, &QButtonGroup::buttonToggled, this, &SettingsDialog::applyEnablingRules);

    m_host = new QLineEdit(page);
    m_port = digitsOnly(new QLineEdit(page));
    m_authentication = new QCheckBox(QStringLiteral("Need Aunthentication"), page);
    m_authentication->setAccessibleName(m_authentication->text());
    connect(m_authentication, &QCheckBox::toggled, this, &SettingsDialog::applyEnablingRules);
    m_userName = new QLineEdit(page);
    m_password = new QLineEdit(page);
    m_password->setEchoMode(QLineEdit::Password);

    auto* proxy = new QFormLayout;
    // The left margin indents the proxy fields under the "Use this proxy" button they belong to.
    proxy->setContentsMargins(24, 0, 0, 0);
    proxy->addRow(buddyLabel(QStringLiteral("Host:"), m_host, page), m_host);
    proxy->addRow(buddyLabel(QStringLiteral("Port:"), m_port, page), m_port);
    proxy->addRow(m_authentication);
    proxy->addRow(buddyLabel(QStringLiteral("Username:"), m_userName, page), m_userName);
    proxy->addRow(buddyLabel(QStringLiteral("Password:"), m_password, page), m_password);

    m_randomProxies = new QPlainTextEdit(page);
    // The list box has no label of its own, so it takes the random-proxy button's text as its
    // accessible name.
    m_randomProxies->setAccessibleName(m_randomProxy->text());
    // Tab moves focus on instead of inserting a tab character.
    m_randomProxies->setTabChangesFocus(true);
    // One proxy a line; wrapping a pasted line of a megabyte froze the dialog for over a
    // minute, while an unwrapped one is laid out in about a second.
    m_randomProxies->setLineWrapMode(QPlainTextEdit::NoWrap);

    m_randomDelay = digitsOnly(new QLineEdit(page));
    m_randomDelay->setMaximumWidth(60);
    auto* delay = new QHBoxLayout;
    delay->addWidget(
        buddyLabel(QStringLiteral("Random delay between requests:"), m_randomDelay, page));
    delay->addWidget(m_randomDelay);
    delay->addWidget(new QLabel(QStringLiteral("seconds"), page));
    delay->addStretch(1);

    m_protectIp = new QPushButton(QStringLiteral("How to protect your IP?"), page);
    m_protectIp->setAccessibleName(m_protectIp->text());
    m_protectIp->setAutoDefault(false);
    // The address is read from the program config at the time of each click.
    connect(m_protectIp, &QPushButton::clicked, this,
            [this] { m_launcher.openUrl(config::value(config::Setting::PrivacyUrl)); });
    auto* protect = new QHBoxLayout;
    protect->addWidget(m_protectIp);
    protect->addStretch(1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_noProxy);
    layout->addWidget(m_useProxy);
    layout->addLayout(proxy);
    layout->addWidget(m_randomProxy);
    layout->addWidget(m_randomProxies, 1);
    layout->addLayout(delay);
    layout->addLayout(protect);
    return page;
}

QWidget* SettingsDialog::buildDataPage() {
    auto* page = new QWidget(this);

    auto* columnsFrame = new QFrame(page);
    columnsFrame->setFrameShape(QFrame::StyledPanel);
    auto* columnsGrid = new QGridLayout(columnsFrame);
    const QStringList& captions = ResultsModel::captions();
    for (int i = 0; i < captions.size(); ++i) {
        auto* item = new QCheckBox(captions.at(i), columnsFrame);
        item->setAccessibleName(captions.at(i));
        // Fills down the columns: index i goes to row i % 6, column i / 6, so the eighth caption
        // (index 7) lands in row 1 of column 1.
        columnsGrid->addWidget(item, i % ExportColumnsPerColumn, i / ExportColumnsPerColumn);
        m_exportColumns.append(item);
    }
    auto* columnsLabel = new QLabel(QStringLiteral("Columns to Export:"), page);
    // The label's shortcut focuses the first export box; constFirst needs at least one caption.
    columnsLabel->setBuddy(m_exportColumns.constFirst());
    columnsFrame->setAccessibleName(columnsLabel->text());

    m_radius = new QSpinBox(page);
    m_radius->setRange(0, 50000);
    m_radius->setSingleStep(1);
    // A typed value outside 0 to 50000 is corrected to the nearest bound, e.g. 60000 becomes
    // 50000, instead of reverting to the last valid value.
    m_radius->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    m_radius->setMinimumWidth(90);
    auto* radius = new QHBoxLayout;
    radius->addWidget(buddyLabel(QStringLiteral("Search Radius (meters):"), m_radius, page));
    radius->addWidget(m_radius);
    radius->addWidget(new QLabel(
        QStringLiteral("Tip: Maximum search area from the center of your selected location"),
        page));
    radius->addStretch(1);

    const auto checkBox = [page](const QString& caption) {
        auto* box = new QCheckBox(caption, page);
        box->setAccessibleName(caption);
        return box;
    };
    m_validateState = checkBox(QStringLiteral(
        "Get only results inside the selected state/region (name need to match exactly)"));
    m_validateCity = checkBox(
        QStringLiteral("Get only results inside the selected city (name need to match exactly)"));
    m_validateZip = checkBox(QStringLiteral(
        "Get only results inside the selected zip code (code need to match exactly)"));
    m_extractEmails = checkBox(QStringLiteral("Extract emails from websites (Slow process)"));

    m_delimiter = new QLineEdit(page);
    // One character at most; an empty box is refused at Ok.
    m_delimiter->setMaxLength(1);
    m_delimiter->setMaximumWidth(40);
    auto* delimiter = new QHBoxLayout;
    delimiter->addWidget(buddyLabel(QStringLiteral("Delimiter Char:"), m_delimiter, page));
    delimiter->addWidget(m_delimiter);
    delimiter->addStretch(1);

    m_submitResults = checkBox(QStringLiteral("Submit results to your website"));
    // This check box alone governs the import URL field, through applyEnablingRules.
    connect(m_submitResults, &QCheckBox::toggled, this, &SettingsDialog::applyEnablingRules);
    m_importScript = new QLineEdit(page);
    auto* importScript = new QHBoxLayout;
    importScript->addWidget(buddyLabel(QStringLiteral("Import Script URL:"), m_importScript, page));
    importScript->addWidget(m_importScript, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(columnsLabel);
    layout->addWidget(columnsFrame);
    layout->addLayout(radius);
    layout->addWidget(m_validateState);
    layout->addWidget(m_validateCity);
    layout->addWidget(m_validateZip);
    layout->addWidget(m_extractEmails);
    layout->addWidget(dividerLine(page));
    layout->addWidget(wrappedText(
        QStringLiteral("Enter a delimiter char to separate columns when you export data. Ex: for "
                       "USA default char is comma (,) but in Italy is the semicolon (;)"),
        page));
    layout->addLayout(delimiter);
    layout->addWidget(dividerLine(page));
    layout->addWidget(wrappedText(
        QStringLiteral("You can submit data to feed your website without export anything to "
                       "Excel. You need to upload the Import Script in your webserver and you "
                       "need to enter this url in the input box below."),
        page));
    layout->addWidget(m_submitResults);
    layout->addLayout(importScript);
    layout->addStretch(1);
    return page;
}

void SettingsDialog::load() {
    const Settings& s = m_original;
    // Each box is checked when its caption occurs in the stored text of checked captions, matched
    // case-sensitively.
    for (QCheckBox* item : std::as_const(m_exportColumns))
        item->setChecked(s.ExportFields.contains(item->text(), Qt::CaseSensitive));

    // In this order, so the last true mode wins; with none true, none is checked.
    if (s.NoProxy)
        m_noProxy->setChecked(true);
    if (s.UseProxy)
        m_useProxy->setChecked(true);
    if (s.UseRandomProxy)
        m_randomProxy->setChecked(true);

    m_host->setText(s.ProxyHost);
    m_port->setText(s.ProxyPort);
    m_authentication->setChecked(s.ProxyAuthentication);
    m_userName->setText(s.ProxyUserName);
    m_password->setText(s.ProxyPassword);
    m_randomProxies->setPlainText(joinLines(s.RandomProxyList));
    m_randomDelay->setText(s.RandomDelay);

    // The radius is stored as text: " 1500 " gives 1500, text that is not a number gives 0, and
    // setValue clamps the result to 0..50000.
    m_radius->setValue(s.SearchRadius.trimmed().toInt());
    m_validateState->setChecked(s.ValidateState);
    m_validateCity->setChecked(s.ValidateCity);
    m_validateZip->setChecked(s.ValidateZip);
    m_extractEmails->setChecked(s.ExtractEmailsEnabled);
    m_delimiter->setText(s.Delimiter);
    m_submitResults->setChecked(s.SubmitResultsEnabled);
    m_importScript->setText(s.ImportScriptURL);

    // Called directly because toggles fire only on a change: with no mode stored as true no radio
    // button changes, and the fields would keep their initial enabled state.
    applyEnablingRules();
}

void SettingsDialog::applyEnablingRules() {
    const bool useProxy = m_useProxy->isChecked();
    m_host->setEnabled(useProxy);
    m_port->setEnabled(useProxy);
    m_authentication->setEnabled(useProxy);
    // User name and password need both the single-proxy mode and the authentication box; e.g.
    // random mode disables host, port and both of these, and enables only the list.
    m_userName->setEnabled(useProxy && m_authentication->isChecked());
    m_password->setEnabled(useProxy && m_authentication->isChecked());
    m_randomProxies->setEnabled(m_randomProxy->isChecked());
    // Disabled fields keep their text, and collect still stores it.
    m_importScript->setEnabled(m_submitResults->isChecked());
}

QString SettingsDialog::checkedExportColumns() const {
    QStringList checked;
    // Follows the caption order of the grid, not the order of clicks; with nothing checked the
    // result is an empty string.
    for (const QCheckBox* item : m_exportColumns) {
        if (item->isChecked())
            checked.append(item->text());
    }
    return checked.join(QLatin1Char(','));
}

Settings SettingsDialog::collect() const {
    // What the dialog does not show, the account's two values, passes through as it was.
    Settings s = m_original;
    s.NoProxy = m_noProxy->isChecked();
    s.UseProxy = m_useProxy->isChecked();
    // Once the user picks a mode only one of these can be true, since the group is exclusive; all
    // three stay false if none was ever checked.
    s.UseRandomProxy = m_randomProxy->isChecked();
    s.ProxyHost = m_host->text();
    s.ProxyPort = m_port->text();
    s.ProxyAuthentication = m_authentication->isChecked();
    s.ProxyUserName = m_userName->text();
    s.ProxyPassword = m_password->text();
    // Line breaks divide proxies; a trailing break adds no empty entry.
    s.RandomProxyList = splitLines(m_randomProxies->toPlainText());
    s.RandomDelay = m_randomDelay->text();
    s.ExportFields = checkedExportColumns();
    // The spin box value goes back as decimal text, the same form load reads.
    s.SearchRadius = QString::number(m_radius->value());
    s.ValidateState = m_validateState->isChecked();
    s.ValidateCity = m_validateCity->isChecked();
    s.ValidateZip = m_validateZip->isChecked();
    s.ExtractEmailsEnabled = m_extractEmails->isChecked();
    s.Delimiter = m_delimiter->text();
    s.SubmitResultsEnabled = m_submitResults->isChecked();
    s.ImportScriptURL = m_importScript->text();
    return s;
}

void SettingsDialog::acceptIfValid() {
    // Boxes are taken as they are: blanks count as filled.
    if (m_useProxy->isChecked() && (m_host->text().isEmpty() || m_port->text().isEmpty())) {
        m_boxes.warning(QStringLiteral("Please enter a valid proxy server address and port."));
        return;
    }
    // Basic authentication sends "user:password": the first ":" ends the user name.
    if (m_useProxy->isChecked() && m_authentication->isChecked() &&
        m_userName->text().contains(QLatin1Char(':'))) {
        m_boxes.warning(QStringLiteral(
            "The proxy username cannot contain \":\" (Basic authentication cannot carry it)."));
        return;
    }
    // A list without a line that reads as host:port would leave a run nothing to go through.
    const QStringList lines = splitLines(m_randomProxies->toPlainText());
    const bool anyUsable = std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return proxyFromRandomLine(line).has_value();
    });
    if (m_randomProxy->isChecked() && !anyUsable) {
        m_boxes.warning(QStringLiteral("Please enter at least one valid proxy."));
        return;
    }
    // Without a delimiter every reader of the export sees one field per line.
    if (m_delimiter->text().isEmpty()) {
        m_boxes.warning(QStringLiteral("Please enter a delimiter char."));
        return;
    }
    // A value typed into the radius box but not yet confirmed counts as it will be shown.
    m_radius->interpretText();
    // Each check above returns with the dialog still open and m_edited unchanged; only here is it
    // set, right before accept.
    m_edited = collect();
    accept();
}

std::optional<Settings> SettingsDialog::edit(const Settings& settings, MessageBoxes& boxes,
                                             Launcher& launcher, QWidget* parent) {
    SettingsDialog dialog(settings, boxes, launcher, parent);
    // exec returns Rejected for Cancel and the close box alike, so both give nothing.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Set at this point, because accept is reached only through acceptIfValid after collect.
    return dialog.edited();
}

} // namespace ferrovane
