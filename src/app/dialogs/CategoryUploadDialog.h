#pragma once

#include <QDialog>
#include <QStringList>

#include <optional>

class QPlainTextEdit;
class QPushButton;

namespace ferrovane {

class FileDialogs;
class MessageBoxes;

// Takes many categories at once, typed or pasted into a text box or loaded from a text file.
class CategoryUploadDialog final : public QDialog {
    Q_OBJECT

public:
    CategoryUploadDialog(FileDialogs& files, MessageBoxes& boxes, QWidget* parent = nullptr);

    // The text box's lines as typed or loaded, once closed with Ok; nothing otherwise.
    std::optional<QStringList> answer() const;

private:
    FileDialogs& m_files;
    MessageBoxes& m_boxes;
    QPushButton* m_loadFile = nullptr;
    QPlainTextEdit* m_categories = nullptr;
};

} // namespace ferrovane
