#pragma once

#include "platform/FileDialogs.h"

#include <QPointer>
#include <QWidget>

namespace ferrovane {

// Real modal file and folder dialogs, owned by the window they belong to.
class QtFileDialogs final : public FileDialogs {
public:
    void setParentWidget(QWidget* parent) { m_parent = parent; }
    std::optional<QString> saveFile(const SaveFileRequest& request) override;
    std::optional<QString> openFile(const OpenFileRequest& request) override;
    std::optional<QString> selectFolder(const QString& startFolder) override;

    // "Text (*.txt)|*.txt|All|*" as Qt name filters.
    static QStringList nameFilters(const QString& filter);

private:
    QPointer<QWidget> m_parent;
};

} // namespace ferrovane
