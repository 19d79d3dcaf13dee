#pragma once

#include "app/dialogs/ListDialogs.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ferrovane {

class FileDialogs;
class MessageBoxes;

// Takes many locations at once, typed or pasted into a text box or loaded from a file, with
// an optional country that goes with every line.
class LocationUploadDialog final : public QDialog {
    Q_OBJECT

public:
    LocationUploadDialog(FileDialogs& files, MessageBoxes& boxes, QWidget* parent = nullptr);

    // The lines as typed or loaded and the country field, once closed with Ok.
    std::optional<LocationUpload> answer() const;

private:
    FileDialogs& m_files;
    MessageBoxes& m_boxes;
    QPushButton* m_loadFile = nullptr;
    QLineEdit* m_country = nullptr;
    QPlainTextEdit* m_locations = nullptr;
};

} // namespace ferrovane
