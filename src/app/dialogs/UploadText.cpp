/*
 * Helpers that the upload dialogs are built from. A dialog makes its text box with uploadTextBox
 * and its buttons with okCancelRow, installs its layout, and then calls keepContentsWhole, which
 * reads that layout and so must come after it. loadLinesFromFile can refill the box while the
 * dialog is open, and on Ok the caller reads the box through typedLines. The line breaks that
 * loading writes are the same ones typedLines later splits on.
 */
#include "app/dialogs/UploadText.h"

#include "data/SafeFile.h"
#include "data/TextCodec.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"

#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

namespace ferrovane {

QPlainTextEdit* uploadTextBox(const QString& name, QWidget* parent) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setTabChangesFocus(true);
    box->setMinimumSize(300, 120);
    return box;
}

OkCancelRow okCancelRow(QDialog& dialog) {
    auto* ok = new QPushButton(QStringLiteral("Ok"), &dialog);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    for (QPushButton* button : {ok, cancel}) {
        // With autoDefault off, neither button becomes the default when it takes the focus.
        button->setAutoDefault(false);
        button->setAccessibleName(button->text());
    }
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return {ok, cancel, row};
}

void keepContentsWhole(QDialog& dialog) {
    // The dialog's layout must already be installed; the minimum is read from it.
    const QLayout* layout = dialog.layout();
    const QSize least = layout->totalMinimumSize();
    // If the layout's minimum is 300×200 but its word-wrapped contents need 260 px of height at
    // width 300, the minimum becomes 300×260.
    const int height =
        layout->hasHeightForWidth()
            ? std::max(least.height(), layout->totalMinimumHeightForWidth(least.width()))
            : least.height();
    dialog.setMinimumSize(least.width(), height);
}

QStringList typedLines(const QPlainTextEdit& box) {
    // Blocks are the lines as entered; the wrapping on screen is layout only.
    return SplitLines(box.toPlainText());
}

void loadLinesFromFile(QPlainTextEdit& box, const QString& filter, FileDialogs& files,
                       MessageBoxes& boxes) {
    FileDialogs::OpenFileRequest request;
    request.title = QStringLiteral("Open");
    request.filter = filter;
    const std::optional<QString> path = files.openFile(request);
    // A folder or a path that does not exist is ignored without a message.
    if (!path || !QFileInfo(*path).isFile())
        return;
    QString error;
    const std::optional<TextFileLines> file = ReadTextFile(*path, &error);
    if (!file) {
        // The reader's error text is shown unchanged, and the box keeps its text.
        boxes.error(error);
        return;
    }
    // Each line that was read becomes one block, so typedLines gives back the same lines.
    box.setPlainText(file->lines.join(QLatin1Char('\n')));
}

} // namespace ferrovane
