#pragma once

// The program's logo, drawn from its vector picture at any size and pixel density.

#include <QPixmap>

namespace zedevid {

inline constexpr const char* kAppLogoResource = ":/assets/logo/logo.svg";

// A square picture `size` logical pixels wide; a null pixmap when the picture cannot be read.
QPixmap appLogoPixmap(int size, qreal devicePixelRatio);

}  // namespace zedevid
