/*
 * Implements the FileDialogs seam with Qt dialogs parented to m_parent. saveFile and openFile run
 * a QFileDialog that starts in the request's folder or, when that is empty, in the folder last
 * accepted by the same kind of dialog. They return the chosen path with native separators, or
 * nothing on cancel. selectFolder runs its own dialog in a loop until the user cancels or gives a
 * folder that exists or could be created. nameFilters turns the program's description|pattern
 * filter strings into Qt name filters.
 */
#include "app/QtFileDialogs.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace ferrovane {

QStringList QtFileDialogs::nameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken in pairs, and an odd last part has no pattern and is dropped. An empty
    // filter splits into one part and gives no filters. Example: "Text (*.txt)|*.txt|All|*" gives
    // "Text (*.txt)" unchanged and "All (*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts.at(i);
        // The pattern part is what filters; Qt filters by the description's last brackets, so
        // a description that shows other patterns ("CSVfiles (*.cdv)|*.csv") gets the real ones
        // after it.
        const QString patterns =
            QLatin1Char('(') +
            QString(parts.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
        // patterns turns ';' into spaces, so "*.csv;*.txt" gives "(*.csv *.txt)"; a description
        // that already ends in exactly that text is kept as it is, and any other gets it appended.
        if (description.endsWith(patterns))
            filters.append(description);
        else
            filters.append(description + QLatin1Char(' ') + patterns);
    }
    return filters;
}

std::optional<QString> QtFileDialogs::saveFile(const SaveFileRequest& request) {
    QFileDialog dialog(m_parent, request.title,
                       request.startFolder.isEmpty() ? m_lastSaveFolder : request.startFolder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog itself asks no question before an existing file is overwritten.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(nameFilters(request.filter));
    dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // The folder is remembered only on acceptance and becomes the start of the next save whose
    // request gives none; the returned path also goes through withDefaultExtension with the
    // request's default extension.
    m_lastSaveFolder = QFileInfo(dialog.selectedFiles().first()).absolutePath();
    return QDir::toNativeSeparators(
        withDefaultExtension(dialog.selectedFiles().first(), request.defaultExtension));
}

std::optional<QString> QtFileDialogs::openFile(const OpenFileRequest& request) {
    QFileDialog dialog(m_parent, request.title,
                       request.startFolder.isEmpty() ? m_lastOpenFolder : request.startFolder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // With no filter, the dialog keeps its own default, which lists every file.
    if (!request.filter.isEmpty())
        dialog.setNameFilters(nameFilters(request.filter));
    dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    m_lastOpenFolder = QFileInfo(dialog.selectedFiles().first()).absolutePath();
    return QDir::toNativeSeparators(dialog.selectedFiles().first());
}

std::optional<QString> QtFileDialogs::selectFolder(const QString& startFolder) {
    // A path box with a browse button, so a folder that does not exist yet can be typed.
    QDialog dialog(m_parent);
    dialog.setWindowTitle(QStringLiteral("Select Directory"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* row = new QHBoxLayout;
    auto* path = new QLineEdit(QDir::toNativeSeparators(startFolder), &dialog);
    auto* browse = new QPushButton(QStringLiteral("Browse..."), &dialog);
    row->addWidget(path, 1);
    row->addWidget(browse);
    auto* label = new QLabel(QStringLiteral("Directory Name:"), &dialog);
    label->setBuddy(path); // the box's spoken name
    layout->addWidget(label);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
        const QString chosen = QFileDialog::getExistingDirectory(&dialog, QString(), path->text());
        if (!chosen.isEmpty())
            path->setText(QDir::toNativeSeparators(chosen));
    });
    dialog.resize(480, dialog.sizeHint().height());
    // Each rejected attempt below goes round and shows the dialog again with the typed text kept;
    // only Cancel or a usable folder leaves the loop.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        // cleanPath drops doubled separators, '.' parts, resolvable '..' parts and a trailing
        // separator, so "data//out/../in/" becomes "data/in".
        const QString folder = QDir::cleanPath(QDir::fromNativeSeparators(path->text().trimmed()));
        // Blank input just shows the dialog again, with no message.
        if (path->text().trimmed().isEmpty())
            continue;
        if (QFileInfo(folder).isDir())
            return QDir::toNativeSeparators(folder);
        const auto answer = QMessageBox::question(
            &dialog, QStringLiteral("Confirm"),
            QStringLiteral("The folder \"%1\" does not exist. Do you want to create it?")
                .arg(QDir::toNativeSeparators(folder)),
            QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes)
            continue;
        // mkpath also creates every missing parent; if it fails, a warning is shown and the loop
        // returns to the dialog.
        if (QDir().mkpath(folder))
            return QDir::toNativeSeparators(folder);
        QMessageBox::warning(&dialog, QStringLiteral("Warning"),
                             QStringLiteral("The folder \"%1\" could not be created.")
                                 .arg(QDir::toNativeSeparators(folder)));
    }
}

} // namespace ferrovane
