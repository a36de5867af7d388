#pragma once

// A palette as Qt draws it: the widget palette of a window and the style sheet that gives the
// screens' text roles their fonts, sizes and colours. Screens tag their labels with a "role"
// property ("title", "body", "caption" ...); the sheet styles each role.

#include <QColor>
#include <QPalette>
#include <QString>

#include "app/core/theme/app_theme_style.h"

namespace zedevid {

inline QColor toQColor(Argb argb) {
  return QColor::fromRgb(static_cast<int>((argb >> 16) & 255), static_cast<int>((argb >> 8) & 255),
                         static_cast<int>(argb & 255), static_cast<int>((argb >> 24) & 255));
}

// The dark widget palette of a style (the program always runs dark).
QPalette widgetPalette(const AppThemeStyle& style);
QString themeStyleSheet(const AppThemeStyle& style);

}  // namespace zedevid
