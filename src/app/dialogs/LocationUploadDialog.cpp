/*
 * Builds the bulk location upload window: an intro, a button that loads a file's lines into the
 * text box, a country field and Ok/Cancel, with focus starting on the load button. answer reads
 * the text box and the country field only once the dialog was accepted, so lines typed by hand and
 * lines loaded from a file end up in the same box and are handed back the same way.
 */
#include "app/dialogs/LocationUploadDialog.h"

#include "app/dialogs/UploadText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ferrovane {

LocationUploadDialog::LocationUploadDialog(FileDialogs& files, MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent)
    , m_files(files)
    , m_boxes(boxes) {
    setWindowTitle(QStringLiteral("Upload Locations"));

    auto* intro = new QLabel(
        QStringLiteral("You can upload multiple cities, states or zip codes at one time. You need "
                       "to provide a text file with one location per line or you can enter the "
                       "locations in the field below. We suggest to enter the country name of "
                       "these locations to get better results."),
        this);
    intro->setWordWrap(true);
    m_loadFile = new QPushButton(QStringLiteral("Upload Locations From File"), this);
    m_loadFile->setAccessibleName(m_loadFile->text());
    auto* countryLabel = new QLabel(QStringLiteral("Country:"), this);
    m_country = new QLineEdit(this);
    m_country->setObjectName(QStringLiteral("country"));
    m_country->setMinimumWidth(274);
    countryLabel->setBuddy(m_country);
    auto* boxLabel = new QLabel(
        QStringLiteral("Locations (Recomended: enter the country in the upper input box and enter "
                       "a list of zip codes one per line):"),
        this);
    boxLabel->setWordWrap(true);
    m_locations = uploadTextBox(QStringLiteral("locations"), this);
    boxLabel->setBuddy(m_locations);
    const OkCancelRow buttons = okCancelRow(*this);
    // Focus starts on this button, so without turning off auto-default it would become the default
    // button while focused and Enter would open the file dialog instead of pressing Ok.
    m_loadFile->setAutoDefault(false);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_loadFile);
    fileRow->addStretch(1);
    auto* countryRow = new QHBoxLayout;
    countryRow->addWidget(countryLabel);
    countryRow->addWidget(m_country);
    countryRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(fileRow);
    layout->addLayout(countryRow);
    layout->addWidget(boxLabel);
    layout->addWidget(m_locations, 1);
    layout->addLayout(buttons.row);

    // Tab goes load button, Ok, Cancel, text box, country field and round again; the country field
    // comes last although it sits above the text box.
    setTabOrder(m_loadFile, buttons.ok);
    setTabOrder(buttons.ok, buttons.cancel);
    setTabOrder(buttons.cancel, m_locations);
    setTabOrder(m_locations, m_country);

    // The file dialog offers every file here.
    connect(m_loadFile, &QPushButton::clicked, this,
            [this] { loadLinesFromFile(*m_locations, QString(), m_files, m_boxes); });

    keepContentsWhole(*this);
    resize(721, 435);
    m_loadFile->setFocus();
}

std::optional<LocationUpload> LocationUploadDialog::answer() const {
    // Cancel and the close box give nothing; Ok gives the lines and the country as they stand,
    // either of which may be empty.
    if (result() != QDialog::Accepted)
        return std::nullopt;
    return LocationUpload{typedLines(*m_locations), m_country->text()};
}

} // namespace ferrovane
