#pragma once

#include <QString>

#include <optional>

namespace ferrovane {

// The seam for the modal file and folder dialogs: the window shows real ones, tests answer.
class FileDialogs {
public:
    struct SaveFileRequest {
        QString title;
        QString filter;           // pairs of description and pattern, all joined by "|"
        QString defaultExtension; // with its dot; added to a name typed without an extension
        QString startFolder;
        QString fileName;
    };

    struct OpenFileRequest {
        QString title;
        QString filter; // as for saving; empty offers every file
        QString fileName;
        QString startFolder; // empty: where the user last confirmed an open dialog
    };

    virtual ~FileDialogs() = default;

    // The full path the user chose; nothing when the dialog was cancelled. Choosing an
    // existing file asks nothing.
    virtual std::optional<QString> saveFile(const SaveFileRequest& request) = 0;

    // The existing file the user chose; nothing when the dialog was cancelled.
    virtual std::optional<QString> openFile(const OpenFileRequest& request) = 0;

    // The folder the user chose; nothing when the dialog was cancelled. A typed folder that
    // does not exist yet is created when the user agrees to it.
    virtual std::optional<QString> selectFolder(const QString& startFolder) = 0;

    // The dialogs' rule for a name typed without an extension.
    static QString withDefaultExtension(const QString& path, const QString& extension);
};

} // namespace ferrovane
