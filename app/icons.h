#pragma once
// The program's icons, drawn from the SVG drawings in its resources at the size and pixel
// density they are shown at, so they stay crisp on a scaled display.

#include <QIcon>

/// Returns the program's icon, the drawing its package installs, for the window.
QIcon programIcon();

/// Returns the white plus that the Run button carries.
QIcon plusIcon();
