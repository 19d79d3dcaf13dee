#pragma once

#include "platform/MessageBoxes.h"

#include <QPointer>
#include <QWidget>

namespace ferrovane {

// Real modal message boxes, owned by the window they belong to.
class QtMessageBoxes final : public MessageBoxes {
public:
    void setParentWidget(QWidget* parent) { m_parent = parent; }
    bool show(Kind kind, const QString& text, bool withCancel) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace ferrovane
