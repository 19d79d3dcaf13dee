/*
 * Implements the location picker: four editable boxes for Country, State, City and Zip, where each
 * choice refills the box after it from LocationPickerData for the chosen country's tables, plus a
 * check list of the country's state codes and a custom-text field. Fills add items while pumping
 * messages, so a user change can arrive mid-fill. m_fillingStates and m_fillingCities hold back
 * the handlers while a fill runs, and the counters m_cityFill and m_zipFill let a newer city or
 * zip fill take over from an older one. showEntry replays an existing entry through the same
 * chain. On Ok, acceptChoice stores the checked codes, and answer() builds the entry from
 * choice().
 */
#include "app/dialogs/LocationPickerDialog.h"

#include "common/LocationDatabase.h"
#include "common/MessagePump.h"
#include "common/Utilities.h"
#include "engine/LocationPickerData.h"
#include "platform/MessageBoxes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace ferrovane {

namespace {

// Item 0 of each box means no restriction: stateCodeShown and cityChanged turn it into an empty
// code or city, and then nothing further is read.
const QString kAllStates = QStringLiteral("All States");
const QString kAllCities = QStringLiteral("All Cities");
const QString kAllZips = QStringLiteral("All Zips");
constexpr int kVisibleItems = 20;
constexpr int kStateColumns = 7;

// A check list whose items stand in a fixed number of columns, whatever its width.
class ColumnListView final : public QListView {
public:
    // Left-to-right flow with wrapping lays the items in rows, and Adjust lays them out again
    // whenever the view is resized.
    ColumnListView(int columns, QWidget* parent)
        : QListView(parent)
        , m_columns(columns) {
        setFlow(QListView::LeftToRight);
        setWrapping(true);
        setResizeMode(QListView::Adjust);
        setUniformItemSizes(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Eight rows hold the largest country's states (52) in seven columns.
        setMinimumHeight(8 * rowHeight() + 2 * frameWidth() + 4);
    }

protected:
    // Worked example: a width of 560, a frame of 1 and a scroll-bar extent of 16 leave 542 pixels,
    // so each of the seven columns gets 77 pixels. The max with 1 keeps a very narrow view from
    // getting a zero-width grid.
    void resizeEvent(QResizeEvent* event) override {
        // Room for a vertical scroll bar is kept, so one appearing never drops a column.
        const int inner = event->size().width() - 2 * frameWidth() -
                          style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        setGridSize(QSize(std::max(1, inner / m_columns), rowHeight()));
        QListView::resizeEvent(event);
    }

private:
    // Used for both the grid height and the minimum height, so the eight visible rows match the
    // grid rows.
    int rowHeight() const { return fontMetrics().height() + 6; }

    int m_columns;
};

// The item a box shows: its current item when the text is that item's, else none (-1), as
// when the user typed a text of their own.
int shownItem(const QComboBox* box) {
    const int index = box->currentIndex();
    // An editable box can keep its index while the user edits the text, so the index alone does
    // not tell which item is shown.
    if (index >= 0 && box->itemText(index) == box->currentText())
        return index;
    return -1;
}

// Chooses the item whose whole text equals text, letter case ignored; with none, the box
// chooses nothing and shows no text.
void chooseItem(QComboBox* box, const QString& text) {
    const int index = box->findText(text, Qt::MatchFixedString);
    box->setCurrentIndex(index);
    // Clearing the edit text means a text left over from before never stands in for an item that
    // was not found.
    if (index < 0)
        box->setEditText(QString());
}

QComboBox* makeBox(QWidget* parent, const QString& name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    // A typed text is a value of its own, never added to the list.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(kVisibleItems);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(24);
    return box;
}

QPushButton* makeButton(QWidget* parent, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setAccessibleName(caption);
    // Turning off auto-default keeps a focused button from taking Enter away from Ok, which is the
    // only default button.
    button->setAutoDefault(false);
    return button;
}

// Runs handler when the user chooses an item of the box or edits its text (each key).
template <class Handler> void onUserChange(QComboBox* box, QObject* context, Handler handler) {
    // Both signals fire only for user actions, never for setCurrentIndex, clear or setEditText.
    // That is why the fills and showEntry must call the next step themselves.
    QObject::connect(box, &QComboBox::textActivated, context, handler);
    QObject::connect(box->lineEdit(), &QLineEdit::textEdited, context, handler);
}

} // namespace

LocationPickerDialog::LocationPickerDialog(const LocationPickerData& data, MessageBoxes& boxes,
                                           QWidget* parent)
    : QDialog(parent)
    , m_data(data)
    , m_boxes(boxes) {
    setWindowTitle(QStringLiteral("Add Location"));

    auto* intro = new QLabel(QStringLiteral("Select one of these countries:"), this);
    m_country = makeBox(this, QStringLiteral("country"));
    // loadStates finds the country's tables by matching this same pickerName against the shown
    // text.
    for (const LocationCountry& country : LocationCountries())
        m_country->addItem(country.pickerName);
    m_state = makeBox(this, QStringLiteral("state"));
    m_city = makeBox(this, QStringLiteral("city"));
    m_zip = makeBox(this, QStringLiteral("zip"));

    auto* boxes4 = new QGridLayout;
    const std::pair<const char*, QComboBox*> rows[] = {
        {"Country:", m_country}, {"State:", m_state}, {"City:", m_city}, {"Zip Code:", m_zip}};
    int row = 0;
    for (const auto& [caption, box] : rows) {
        auto* label = new QLabel(QString::fromLatin1(caption), this);
        label->setBuddy(box);
        // A combo box speaks its current text, not its buddy's; name it and its field.
        box->setAccessibleName(label->text());
        box->lineEdit()->setAccessibleName(label->text());
        boxes4->addWidget(label, row, 0);
        boxes4->addWidget(box, row, 1);
        ++row;
    }
    boxes4->setColumnStretch(1, 1);

    auto* statesLabel = new QLabel(QStringLiteral("Or select multiple states:"), this);
    m_stateChecks = new ColumnListView(kStateColumns, this);
    m_stateChecks->setObjectName(QStringLiteral("stateCodes"));
    m_stateChecks->setModel(&m_stateCodes);
    statesLabel->setBuddy(m_stateChecks);
    m_stateChecks->setAccessibleName(statesLabel->text());
    auto* selectAll = makeButton(this, QStringLiteral("Select All"));
    auto* clearSelection = makeButton(this, QStringLiteral("Clear Selection"));
    auto* checkButtons = new QHBoxLayout;
    checkButtons->addWidget(selectAll);
    checkButtons->addWidget(clearSelection);
    checkButtons->addStretch(1);

    auto* customIntro = new QLabel(QStringLiteral("Or type a custom location:"), this);
    auto* customLabel = new QLabel(QStringLiteral("Location:"), this);
    m_custom = new QLineEdit(this);
    m_custom->setObjectName(QStringLiteral("customLocation"));
    customLabel->setBuddy(m_custom);
    auto* customRow = new QHBoxLayout;
    customRow->addWidget(customLabel);
    customRow->addWidget(m_custom, 1);

    auto* ok = makeButton(this, QStringLiteral("Ok"));
    ok->setDefault(true);
    auto* cancel = makeButton(this, QStringLiteral("Cancel"));
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(ok);
    buttonRow->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(boxes4);
    layout->addSpacing(6);
    layout->addWidget(statesLabel);
    layout->addWidget(m_stateChecks, 1);
    layout->addLayout(checkButtons);
    layout->addSpacing(6);
    layout->addWidget(customIntro);
    layout->addLayout(customRow);
    layout->addSpacing(6);
    layout->addLayout(buttonRow);

    onUserChange(m_country, this, [this] { loadStates(); });
    onUserChange(m_state, this, [this] { stateChanged(); });
    onUserChange(m_city, this, [this] { cityChanged(); });
    connect(selectAll, &QPushButton::clicked, this, [this] { setAllStatesChecked(true); });
    connect(clearSelection, &QPushButton::clicked, this, [this] { setAllStatesChecked(false); });
    // Ok goes through acceptChoice so the checked state codes are captured before the dialog
    // closes.
    connect(ok, &QPushButton::clicked, this, &LocationPickerDialog::acceptChoice);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(560, sizeHint().height());
    m_country->setFocus();
    // No signal fires for the first country shown, so its states are filled here directly.
    loadStates();
}

void LocationPickerDialog::showEntry(const QString& entry) {
    const LocationChoice shown = parseLocationEntry(entry);
    // An entry without "[" is taken as a custom text only, and the boxes keep their initial fill.
    if (!entry.contains(QLatin1Char('['))) {
        m_custom->setText(shown.customText);
        return;
    }
    if (!shown.country.isEmpty()) {
        chooseItem(m_country, shown.country);
        // chooseItem fires no handler, so the states for the chosen country are filled explicitly.
        loadStates();
    }
    if (!shown.stateList.isEmpty()) {
        // A code counts when it occurs anywhere in the list, as the list was always read.
        for (int i = 0; i < m_stateCodes.count(); ++i) {
            if (!m_stateCodes.text(i).isEmpty() && shown.stateList.contains(m_stateCodes.text(i)))
                m_stateCodes.setChecked(i, true);
        }
    }
    // Each box gets its items only from the fill that follows the previous choice, so the order
    // must be state, then cities, then city, then zips, then zip.
    if (shown.place) {
        chooseItem(m_state, shown.place->state);
        stateChanged();
        chooseItem(m_city, shown.place->city);
        cityChanged();
        chooseItem(m_zip, shown.place->zip);
    }
}

// m_stateList is only updated in acceptChoice. The boxes give their current text, so a typed value
// counts as well as a chosen item.
LocationChoice LocationPickerDialog::choice() const {
    return LocationChoice{
        m_custom->text(), m_country->currentText(), m_stateList,
        LocationPlace{m_state->currentText(), m_city->currentText(), m_zip->currentText()}};
}

std::optional<QString> LocationPickerDialog::answer() const {
    if (result() != QDialog::Accepted)
        return std::nullopt;
    return buildLocationEntry(choice());
}

void LocationPickerDialog::loadStates() {
    for (const LocationCountry& country : LocationCountries()) {
        if (country.pickerName == m_country->currentText())
            m_tables = &country;
    }
    // A country change delivered by the pump during a fill only updates m_tables here, and the
    // fill that is already running finishes the boxes.
    if (m_fillingStates)
        return;
    m_fillingStates = true;
    m_state->clear();
    m_state->addItem(kAllStates);
    // Repaints are held back while many codes are appended, then turned back on below.
    m_stateChecks->setUpdatesEnabled(false);
    m_stateCodes.clear();
    PickerStatesRead read;
    if (m_tables != nullptr)
        read = m_data.states(*m_tables);
    ThrottledMessagePump pump;
    for (const PickerState& state : read.states) {
        m_state->addItem(state.label());
        m_stateCodes.append(state.code);
        pump.processMessages();
    }
    // Restored on every road, an error included, so the picker never goes dead.
    m_state->setCurrentIndex(0);
    m_fillingStates = false;
    m_stateChecks->setUpdatesEnabled(true);
    // The error is shown only after the flags are reset, so the box that the message shows cannot
    // leave the picker locked. stateChanged then fills cities for "All States", which reads
    // nothing.
    if (read.failed())
        m_boxes.error(read.error);
    stateChanged();
}

void LocationPickerDialog::stateChanged() {
    if (m_fillingStates)
        return;
    const QString code = stateCodeShown();
    // Worked example: fill 5 is adding cities when the pump delivers a state change. That starts
    // fill 6, which clears the box, refills it and finishes. When control returns to fill 5, 5 is
    // no longer equal to 6, so it leaves the box alone.
    const quint64 fill = ++m_cityFill;
    m_fillingCities = true;
    m_city->clear();
    m_city->addItem(kAllCities);
    // An empty code, from "All States" or an unknown state text, leaves only "All Cities".
    if (!code.isEmpty() && m_tables != nullptr) {
        // A read that fails leaves the box with its first item, without a message.
        const PickerNamesRead read = m_data.cities(*m_tables, code);
        ThrottledMessagePump pump;
        for (const QString& city : read.names) {
            if (fill != m_cityFill)
                return; // a newer fill took the box over and finished it
            m_city->addItem(city);
            pump.processMessages();
        }
    }
    if (fill != m_cityFill)
        return;
    m_city->setCurrentIndex(0);
    m_fillingCities = false;
    // The zips follow the city box, which is now back on "All Cities".
    cityChanged();
}

void LocationPickerDialog::cityChanged() {
    // While either fill runs, the city box is changing its own contents, not responding to the
    // user.
    if (m_fillingStates || m_fillingCities)
        return;
    const QString code = stateCodeShown();
    // "All Cities" reads no zips. A typed city has its control characters trimmed before the
    // lookup.
    const QString city = shownItem(m_city) == 0 ? QString() : TrimControls(m_city->currentText());
    const quint64 fill = ++m_zipFill;
    m_zip->clear();
    m_zip->addItem(kAllZips);
    if (!city.isEmpty() && m_tables != nullptr) {
        const PickerNamesRead read = m_data.zipCodes(*m_tables, code, city);
        ThrottledMessagePump pump;
        for (const QString& zip : read.names) {
            // Same takeover check as for the cities: a newer zip fill has already finished the
            // box.
            if (fill != m_zipFill)
                return;
            m_zip->addItem(zip);
            pump.processMessages();
        }
    }
    if (fill != m_zipFill)
        return;
    m_zip->setCurrentIndex(0);
}

void LocationPickerDialog::setAllStatesChecked(bool checked) {
    m_stateChecks->setUpdatesEnabled(false);
    m_stateCodes.setAllChecked(checked);
    m_stateChecks->setUpdatesEnabled(true);
}

// Codes are joined in list order, so checked codes A and C give "A,C". With none checked, the
// result is an empty text.
QString LocationPickerDialog::checkedStateCodes() const {
    QStringList codes;
    for (int i = 0; i < m_stateCodes.count(); ++i) {
        if (m_stateCodes.isChecked(i))
            codes.append(m_stateCodes.text(i));
    }
    return codes.join(QLatin1Char(','));
}

QString LocationPickerDialog::stateCodeShown() const {
    if (shownItem(m_state) == 0)
        return QString();
    // The label shown in the box is turned back into its code, and a typed label is trimmed first.
    return locationStateCode(TrimControls(m_state->currentText()));
}

void LocationPickerDialog::acceptChoice() {
    // The checked codes are read once, at Ok, so choice() reflects the list as it was when
    // accepted.
    m_stateList = checkedStateCodes();
    accept();
}

} // namespace ferrovane
