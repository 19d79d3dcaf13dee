#pragma once

#include <QString>
#include <QStringList>

class QPlainTextEdit;

namespace ferrovane {

class FileDialogs;
class MessageBoxes;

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
