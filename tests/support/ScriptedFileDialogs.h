#pragma once

#include "platform/FileDialogs.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace ferrovane::test {

// Answers file and folder dialogs from a script and records what each was asked with.
class ScriptedFileDialogs final : public FileDialogs {
public:
    // The name the user types in the next save dialog; nothing cancels it.
    std::optional<QString> saveAnswer;
    // The file the user picks in the next open dialog; nothing cancels it.
    std::optional<QString> openAnswer;
    // The folder the user picks or types in the next folder dialog; nothing cancels it.
    std::optional<QString> folderAnswer;
    // The answer to "create it?" for a typed folder that does not exist; No cancels here.
    bool agreeToCreate = true;

    QList<SaveFileRequest> saveRequests;
    QList<OpenFileRequest> openRequests;
    QStringList folderStarts;

    std::optional<QString> saveFile(const SaveFileRequest& request) override;
    std::optional<QString> openFile(const OpenFileRequest& request) override;
    std::optional<QString> selectFolder(const QString& startFolder) override;
};

} // namespace ferrovane::test
