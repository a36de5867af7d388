#pragma once

// A palette as Qt draws it: the widget palette and the style sheet of the whole application, so
// that windows, dialogs, pop-ups, menus and tooltips all take it. Screens give a widget one of the
// named text styles with applyTextStyle; the sheet styles each name.

#include <QColor>
#include <QPalette>
#include <QString>

#include "app/core/theme/app_theme_style.h"
#include "app/core/theme/text_styles.h"

class QWidget;

namespace zedevid {

inline QColor toQColor(Argb argb) {
  return QColor::fromRgb(static_cast<int>((argb >> 16) & 255), static_cast<int>((argb >> 8) & 255),
                         static_cast<int>(argb & 255), static_cast<int>((argb >> 24) & 255));
}

// The dark widget palette of a style (the program always runs dark).
QPalette widgetPalette(const AppThemeStyle& style);
QString themeStyleSheet(const AppThemeStyle& style);
// The fill of a filled (primary) button: the primary colour, deepened until its white label reads.
Argb filledButtonColor(const AppThemeStyle& style);

// Gives the application the palette, its sheet and the fonts; does nothing when they are in force.
void applyApplicationTheme(const AppThemeStyle& style);

// Tags the widget with the style's name for the sheet and sets what the sheet cannot (letter spacing).
void applyTextStyle(QWidget* widget, TextStyle style);

}  // namespace zedevid
