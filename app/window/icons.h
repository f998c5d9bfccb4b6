#pragma once
// The program's icons, crisp at the size and pixel density they are shown at.

#include <QIcon>

/// Returns the program's icon for the window: the drawing its packages install, as the
/// images of its .ico (16 to 256 pixels), from which Qt picks the nearest larger size.
QIcon programIcon();

/// Returns the white plus that the Run button carries, painted for each size asked for.
QIcon plusIcon();
