#include "app/core/widgets/app_theme.h"

#include "app/core/widgets/qt_text.h"

namespace zedevid {

QPalette widgetPalette(const AppThemeStyle& style) {
  QPalette palette;
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Window, toQColor(style.surface));
    palette.setColor(group, QPalette::WindowText, toQColor(style.onSurface));
    palette.setColor(group, QPalette::Base, toQColor(style.surfaceContainerLow));
    palette.setColor(group, QPalette::AlternateBase, toQColor(style.surfaceContainer));
    palette.setColor(group, QPalette::Text, toQColor(style.onSurface));
    palette.setColor(group, QPalette::Button, toQColor(style.surfaceContainerHigh));
    palette.setColor(group, QPalette::ButtonText, toQColor(style.onSurface));
    palette.setColor(group, QPalette::Highlight, toQColor(style.primary));
    palette.setColor(group, QPalette::HighlightedText, toQColor(style.onPrimary));
    palette.setColor(group, QPalette::ToolTipBase, toQColor(style.surfaceContainerHighest));
    palette.setColor(group, QPalette::ToolTipText, toQColor(style.textPrimary));
    palette.setColor(group, QPalette::PlaceholderText, toQColor(style.textMuted));
    palette.setColor(group, QPalette::Link, toQColor(style.primary));
  }
  palette.setColor(QPalette::Disabled, QPalette::Text, toQColor(style.textMuted));
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, toQColor(style.textMuted));
  return palette;
}

QString themeStyleSheet(const AppThemeStyle& s) {
  const auto c = [](Argb argb) { return toQColor(argb).name(QColor::HexArgb); };
  const QString text = qs(s.primaryFontFamily);
  const QString display = qs(s.displayFontFamily);
  const QString mono = qs(s.monoFontFamily);
  return QStringLiteral(
             "QWidget#screen { background: %1; }"
             "QLabel { color: %2; font-family: '%3'; font-size: 14px; }"
             "QLabel[role=\"headline\"] { font-family: '%4'; font-weight: 700; font-size: 28px; color: %5; }"
             "QLabel[role=\"section\"] { font-family: '%4'; font-weight: 700; font-size: 17px; color: %5; }"
             "QLabel[role=\"title\"] { font-weight: 600; font-size: 16px; color: %6; }"
             "QLabel[role=\"body\"] { font-size: 14px; color: %7; }"
             "QLabel[role=\"bodyPrimary\"] { font-size: 14px; color: %5; }"
             "QLabel[role=\"caption\"] { font-size: 12px; color: %6; }"
             "QLabel[role=\"footer\"] { font-size: 12px; color: %8; }"
             "QLabel[role=\"errorTitle\"] { font-weight: 600; font-size: 22px; color: %9; }"
             "QLabel[role=\"mono\"] { font-family: '%10'; }"
             "QFrame#card { background: %11; border: 1px solid %12; border-radius: 12px; }"
             "QComboBox { background: %13; color: %6; border: 1px solid %12; border-radius: 6px; padding: 4px 8px;"
             " font-family: '%3'; }"
             "QPushButton { background: %14; color: %15; border: none; border-radius: 8px; padding: 8px 16px;"
             " font-family: '%3'; font-weight: 700; font-size: 13px; }"
             // List tiles that lead elsewhere: plain rows, not filled buttons.
             "QPushButton[role=\"settingsTile\"], QPushButton[role=\"supportTile\"] { background: transparent;"
             " color: %5; text-align: left; font-weight: 600; padding: 10px 12px; }"
             "QPushButton[role=\"settingsTile\"]:hover { background: %11; }"
             "QScrollArea#settingsScroll, QScrollArea#settingsScroll > QWidget > QWidget { background: transparent; }")
      .arg(c(s.surface), c(s.onSurface), text, display, c(s.textPrimary), c(s.textSecondary), c(s.textBody),
           c(s.textMuted), c(s.error))
      .arg(mono, c(s.surfaceContainer), c(s.borderSecondary), c(s.surfaceContainerHigh), c(s.primary),
           c(s.onPrimary));
}

}  // namespace zedevid
