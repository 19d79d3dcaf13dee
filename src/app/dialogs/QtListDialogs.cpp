/*
 * Opens each list dialog as a modal window on the stack: construct it over the current parent, run
 * exec, then read its answer, which is empty unless Ok closed it. The parent is held by a
 * QPointer, so a parent destroyed in the meantime leaves the dialog with no parent.
 */
#include "app/dialogs/QtListDialogs.h"

#include "app/dialogs/CategoryUploadDialog.h"
#include "app/dialogs/LocationPickerDialog.h"
#include "app/dialogs/LocationUploadDialog.h"
#include "app/dialogs/TextInputDialog.h"

namespace ferrovane {

// The picker data is built once from the path and reused by every pickLocation call.
QtListDialogs::QtListDialogs(MessageBoxes& boxes, FileDialogs& files, QString databasePath)
    : m_boxes(boxes)
    , m_files(files)
    , m_pickerData(std::move(databasePath)) {}

std::optional<QString> QtListDialogs::inputText(const QString& title, const QString& label,
                                                const QString& text) {
    TextInputDialog dialog(title, label, text, m_boxes, m_parent);
    dialog.exec();
    return dialog.answer();
}

std::optional<QStringList> QtListDialogs::uploadCategories() {
    CategoryUploadDialog dialog(m_files, m_boxes, m_parent);
    dialog.exec();
    return dialog.answer();
}

std::optional<LocationUpload> QtListDialogs::uploadLocations() {
    LocationUploadDialog dialog(m_files, m_boxes, m_parent);
    dialog.exec();
    return dialog.answer();
}

std::optional<QString> QtListDialogs::pickLocation(const QString& title,
                                                   const std::optional<QString>& entry,
                                                   const std::function<void()>& beforeShow) {
    // Creating the picker fills it from the database, processing messages meanwhile; the
    // caller keeps its command's button disabled until beforeShow.
    LocationPickerDialog picker(m_pickerData, m_boxes, m_parent);
    picker.setWindowTitle(title);
    // showEntry runs before beforeShow and exec, so the picker already shows the existing entry
    // when the caller enables its button again and the window appears.
    if (entry)
        picker.showEntry(*entry);
    if (beforeShow)
        beforeShow();
    picker.exec();
    return picker.answer();
}

} // namespace ferrovane
