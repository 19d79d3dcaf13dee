#include "app/dialogs/UploadText.h"

#include "data/SafeFile.h"
#include "data/TextCodec.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"

#include <QFileInfo>
#include <QPlainTextEdit>

namespace ferrovane {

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
    if (!path || !QFileInfo(*path).isFile())
        return;
    QString error;
    const std::optional<TextFileLines> file = ReadTextFile(*path, &error);
    if (!file) {
        boxes.error(error);
        return;
    }
    box.setPlainText(file->lines.join(QLatin1Char('\n')));
}

} // namespace ferrovane
