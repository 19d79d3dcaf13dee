#pragma once

#include <QIcon>

namespace ferrovane {

// The name of the program's desktop entry (packaging/ferrovane.desktop, without ".desktop"):
// desktops find the window's icon and the entry's actions by it.
inline constexpr char DesktopFileName[] = "ferrovane";

// The program's icon, drawn at the sizes desktops ask for most.
QIcon programIcon();

// Tells the desktop which entry the running program belongs to, and gives every window
// without a parent (an error box before the main window) the program's icon.
void announceToDesktop();

} // namespace ferrovane
