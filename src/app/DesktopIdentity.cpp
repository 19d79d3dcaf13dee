/*
 * Builds the program icon from bundled PNGs at five sizes and registers it, with the desktop entry
 * name, on the running application.
 */
#include "app/DesktopIdentity.h"

#include <QApplication>

namespace ferrovane {

QIcon programIcon() {
    QIcon icon;
    for (const int size : {32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/ferrovane-%1.png").arg(size), QSize(size, size));
    return icon;
}

void announceToDesktop() {
    QGuiApplication::setDesktopFileName(QLatin1String(DesktopFileName));
    QApplication::setWindowIcon(programIcon());
}

} // namespace ferrovane
