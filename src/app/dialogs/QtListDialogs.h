#pragma once

#include "app/dialogs/ListDialogs.h"
#include "engine/LocationPickerData.h"

#include <QPointer>
#include <QWidget>

namespace ferrovane {

class FileDialogs;
class MessageBoxes;

// The list dialogs as real modal windows. Each call creates its dialog for that one use.
class QtListDialogs final : public ListDialogs {
public:
    // databasePath: the location database the picker reads.
    QtListDialogs(MessageBoxes& boxes, FileDialogs& files, QString databasePath);

    void setParentWidget(QWidget* parent) { m_parent = parent; }

    std::optional<QString> inputText(const QString& title, const QString& label,
                                     const QString& text) override;
    std::optional<QStringList> uploadCategories() override;
    std::optional<LocationUpload> uploadLocations() override;
    std::optional<QString> pickLocation(const QString& title, const std::optional<QString>& entry,
                                        const std::function<void()>& beforeShow) override;

private:
    MessageBoxes& m_boxes;
    FileDialogs& m_files;
    LocationPickerData m_pickerData;
    QPointer<QWidget> m_parent;
};

} // namespace ferrovane
