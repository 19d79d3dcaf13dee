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
    m_categories = new QPlainTextEdit(this);
    m_categories->setObjectName(QStringLiteral("categories"));
    m_categories->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_categories->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_categories->setTabChangesFocus(true);
    m_categories->setMinimumSize(300, 120);
    boxLabel->setBuddy(m_categories);
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Enter in the text box starts a new line, so no button is the default.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    m_loadFile->setAutoDefault(false);
    ok->setAccessibleName(ok->text());
    cancel->setAccessibleName(cancel->text());

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_loadFile);
    fileRow->addStretch(1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(ok);
    buttonRow->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(fileRow);
    layout->addWidget(boxLabel);
    layout->addWidget(m_categories, 1);
    layout->addLayout(buttonRow);

    setTabOrder(m_loadFile, ok);
    setTabOrder(ok, cancel);
    setTabOrder(cancel, m_categories);

    connect(m_loadFile, &QPushButton::clicked, this, [this] {
        loadLinesFromFile(*m_categories, QStringLiteral("Text Files (*.txt)|*.txt"), m_files,
                          m_boxes);
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(721, 392);
    m_loadFile->setFocus();
}

std::optional<QStringList> CategoryUploadDialog::answer() const {
    if (result() != QDialog::Accepted)
        return std::nullopt;
    return typedLines(*m_categories);
}

} // namespace ferrovane
