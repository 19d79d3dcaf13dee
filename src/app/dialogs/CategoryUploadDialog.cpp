/*
 * Builds a dialog that collects many categories at once, typed or pasted into one text box or
 * loaded into it from a text file through the load button. The button passes the box, a text-file
 * filter, the file dialogs and the message boxes to loadLinesFromFile. Once the dialog has closed,
 * answer() reads the box's lines through typedLines, but only when it was accepted.
 */
#include "app/dialogs/CategoryUploadDialog.h"

#include "app/dialogs/UploadText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ferrovane {

CategoryUploadDialog::CategoryUploadDialog(FileDialogs& files, MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent)
    , m_files(files)
    , m_boxes(boxes) {
    setWindowTitle(QStringLiteral("Upload Categories"));

    auto* intro = new QLabel(
        QStringLiteral("You can upload multiple categories at one time. Provide a text file with "
                       "one category per line or enter a list of categories in the field below."),
        this);
    intro->setWordWrap(true);
    m_loadFile = new QPushButton(QStringLiteral("Upload Categories From File"), this);
    m_loadFile->setAccessibleName(m_loadFile->text());
    auto* boxLabel = new QLabel(QStringLiteral("Categories:"), this);
    m_categories = uploadTextBox(QStringLiteral("categories"), this);
    boxLabel->setBuddy(m_categories);
    const OkCancelRow buttons = okCancelRow(*this);
    // The load button starts with focus, so with auto-default on, Enter would press it instead of
    // the dialog's default button.
    m_loadFile->setAutoDefault(false);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_loadFile);
    fileRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(fileRow);
    layout->addWidget(boxLabel);
    layout->addWidget(m_categories, 1);
    layout->addLayout(buttons.row);

    // Tab order runs from the load button to Ok, then Cancel, and reaches the text box last.
    setTabOrder(m_loadFile, buttons.ok);
    setTabOrder(buttons.ok, buttons.cancel);
    setTabOrder(buttons.cancel, m_categories);

    connect(m_loadFile, &QPushButton::clicked, this, [this] {
        loadLinesFromFile(*m_categories, QStringLiteral("Text Files (*.txt)|*.txt"), m_files,
                          m_boxes);
    });

    keepContentsWhole(*this);
    resize(721, 392);
    m_loadFile->setFocus();
}

std::optional<QStringList> CategoryUploadDialog::answer() const {
    if (result() != QDialog::Accepted)
        return std::nullopt;
    return typedLines(*m_categories);
}

} // namespace ferrovane
