/*
 * Maps each message kind to a Qt icon and title and shows a modal QMessageBox parented to
 * m_parent, reporting whether the user chose OK.
 */
#include "app/QtMessageBoxes.h"

#include <QMessageBox>

namespace ferrovane {

bool QtMessageBoxes::show(Kind kind, const QString& text, bool withCancel) {
    QMessageBox::Icon icon = QMessageBox::Information;
    QString title = QStringLiteral("Information");
    switch (kind) {
    case Kind::Information:
        break;
    case Kind::Warning:
        icon = QMessageBox::Warning;
        title = QStringLiteral("Warning");
        break;
    case Kind::Error:
        icon = QMessageBox::Critical;
        title = QStringLiteral("Error");
        break;
    case Kind::Confirmation:
        icon = QMessageBox::Question;
        title = QStringLiteral("Confirm");
        break;
    }
    const QMessageBox::StandardButtons buttons =
        withCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok;
    QMessageBox box(icon, title, text, buttons, m_parent);
    box.setDefaultButton(QMessageBox::Ok);
    // OK is the default button, so Enter answers it; true comes back only when OK was chosen, so
    // with withCancel both Cancel and Escape give false.
    return box.exec() == QMessageBox::Ok;
}

} // namespace ferrovane
