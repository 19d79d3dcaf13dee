/*
 * Plays the user in file dialogs: each call logs its request, then returns the scripted answer,
 * with an empty optional standing for Cancel.
 */
#include "support/ScriptedFileDialogs.h"

#include <QDir>
#include <QFileInfo>

namespace ferrovane::test {

std::optional<QString> ScriptedFileDialogs::saveFile(const SaveFileRequest& request) {
    saveRequests.append(request);
    if (!saveAnswer)
        return std::nullopt;
    // As in a real save, a typed name without an extension gets the requested default.
    return withDefaultExtension(*saveAnswer, request.defaultExtension);
}

std::optional<QString> ScriptedFileDialogs::openFile(const OpenFileRequest& request) {
    openRequests.append(request);
    return openAnswer;
}

std::optional<QString> ScriptedFileDialogs::selectFolder(const QString& startFolder) {
    folderStarts.append(startFolder);
    if (!folderAnswer)
        return std::nullopt;
    if (QFileInfo(*folderAnswer).isDir())
        return folderAnswer;
    // A missing folder is created only with consent; a refusal or a failed mkpath both end as
    // Cancel.
    if (!agreeToCreate || !QDir().mkpath(*folderAnswer))
        return std::nullopt;
    return folderAnswer;
}

} // namespace ferrovane::test
