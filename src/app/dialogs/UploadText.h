#pragma once

#include <QString>
#include <QStringList>

class QDialog;
class QHBoxLayout;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace ferrovane {

class FileDialogs;
class MessageBoxes;

// A text box for lines to upload: it wraps long lines on screen only and never scrolls
// sideways; Tab moves on instead of typing a tab.
QPlainTextEdit* uploadTextBox(const QString& name, QWidget* parent);

// Ok and Cancel at the right of a row, wired to accept and reject. Neither is the default
// button, so Enter in a text box starts a new line.
struct OkCancelRow {
    QPushButton* ok;
    QPushButton* cancel;
    QHBoxLayout* row;
};
OkCancelRow okCancelRow(QDialog& dialog);

// Sets the dialog's minimum size to what its layout needs at its narrowest. A word-wrapped
// text takes more lines the narrower it is, which Qt's own minimum for a window leaves out:
// below it the text was cut and Ok and Cancel lay over the text box.
void keepContentsWhole(QDialog& dialog);

// The text box's lines as the user typed, pasted or loaded them: a long line that the box
// wraps on screen stays one line.
QStringList typedLines(const QPlainTextEdit& box);

// Asks for a file (filter as FileDialogs takes it; empty offers every file) and replaces the
// box's whole text with its lines, read as every text file of the program is read. A
// cancelled dialog or a file that does not exist changes nothing; a file that cannot be read
// is reported and the text stays.
void loadLinesFromFile(QPlainTextEdit& box, const QString& filter, FileDialogs& files,
                       MessageBoxes& boxes);

} // namespace ferrovane
