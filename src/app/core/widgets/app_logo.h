#pragma once

// The program's logo, drawn from its vector picture at any size and pixel density, and the other
// pictures built into the program.

#include <QPixmap>

namespace zedevid {

inline constexpr const char* kAppLogoResource = ":/assets/logo/logo.svg";

// Makes the pictures built into the program (":/assets/...") readable; once is enough.
void registerAppAssets();

// A square picture `size` logical pixels wide; a null pixmap when the picture cannot be read.
QPixmap appLogoPixmap(int size, qreal devicePixelRatio);

}  // namespace zedevid
