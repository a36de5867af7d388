#pragma once

// The program's own icons, drawn as vector outlines so that they stay sharp at any size and take
// any colour: no icon font or picture files. Each function returns one icon's shape on a 24-unit
// square; `renderIcon` strokes it (2 units wide, round ends) and fills its solid parts in one
// colour. `makeIcon` gives a QIcon whose checked state (a selected row) has a colour of its own.
// Shapes are built on every call; they are small, and nothing here keeps state.

#include <QColor>
#include <QIcon>
#include <QPainterPath>
#include <QPixmap>

namespace zedevid {

struct IconShape {
  QPainterPath stroke;  // outlines, drawn with the pen
  QPainterPath fill;    // solid parts (dots), filled
};

inline constexpr int kIconGrid = 24;

// Navigation: the shell's branches and lower rows, the bottom bar's "More".
IconShape dashboardIcon();
IconShape strategyHubIcon();
IconShape backtesterIcon();
IconShape portfolioIcon();
IconShape vpsIcon();
IconShape settingsIcon();
IconShape whatsNewIcon();
IconShape guidedTourIcon();
IconShape supportIcon();
IconShape moreIcon();
IconShape connectBrokerIcon();

// The support dialog.
IconShape helpIcon();
IconShape closeIcon();
IconShape statusIcon();
IconShape forwardArrowIcon();
IconShape mailIcon();
IconShape externalLinkIcon();

// The gate screens and the staging strip.
IconShape lockIcon();
IconShape wrenchIcon();
IconShape flaskIcon();
IconShape warningIcon();

// Settings rows.
IconShape paletteIcon();
IconShape keyIcon();
IconShape languageIcon();
IconShape bellIcon();
IconShape shieldIcon();
IconShape importIcon();
IconShape bookIcon();
IconShape logoutIcon();
IconShape trashIcon();

// Notification types and the centre's controls.
IconShape promotionIcon();
IconShape inboxIcon();
IconShape checkAllIcon();

// The strategy list's header.
IconShape plusIcon();
IconShape sparkleIcon();
IconShape exportIcon();

// The strategy hub's mode strip and its back action.
IconShape videoIcon();
IconShape backArrowIcon();

// The compare dialog's source types.
IconShape candleIcon();
IconShape indicatorIcon();
IconShape numberIcon();

// The icon at `size` logical pixels for a screen of `devicePixelRatio`.
QPixmap renderIcon(const IconShape& shape, const QColor& color, int size, qreal devicePixelRatio = 1.0);
// Normal in `color`, checked ("on") in `checkedColor`; disabled rows are greyed by the style.
QIcon makeIcon(const IconShape& shape, const QColor& color, const QColor& checkedColor, int size);
inline QIcon makeIcon(const IconShape& shape, const QColor& color, int size) { return makeIcon(shape, color, color, size); }

}  // namespace zedevid
