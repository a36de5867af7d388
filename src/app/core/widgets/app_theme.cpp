/*
 * Translates a palette into what Qt needs to draw the program: an application font, a `QPalette`
 * and one style sheet. `applyApplicationTheme` is the entry for a whole palette and can be called
 * again for each change, as it replaces only what differs. Text styles work in two halves: the
 * sheet holds a rule for each style name, and `applyTextStyle` puts the name on a widget as a
 * property that the rule matches. Letter spacing goes the other way, straight into the widget's
 * font.
 */
#include "app/core/widgets/app_theme.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include "app/core/widgets/app_logo.h"
#include "app/core/widgets/qt_text.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {

// The least contrast asked for text on filled buttons and for placeholders; WCAG names the same
// figure for body text.
constexpr double kAppThemeBodyContrast = 4.5;

// Writes the colour as #rrggbb and drops alpha, so a translucent palette colour becomes opaque in
// the sheet.
QString appThemeCss(Argb argb) { return toQColor(argb).name(QColor::HexRgb); }

// Where Debian ships no face of a family's name, the closest open one.
constexpr struct {
  std::string_view family;
  const char* standIn;
} kAppThemeStandIns[] = {{"Outfit", "Manrope"}};

// The family as installed: a stand-in named directly keeps its own weights, which a substitution
// loses.
QString installedFamily(std::string_view family) {
  // Read once, at the first call, and kept: fonts added later are not seen here. The font database
  // needs the application object, so nothing may call this before that exists.
  static const QStringList installed = QFontDatabase::families();
  const QString name = qs(family);
  if (installed.contains(name)) return name;
  for (const auto& standIn : kAppThemeStandIns) {
    if (standIn.family == family && installed.contains(QString::fromLatin1(standIn.standIn))) {
      return QString::fromLatin1(standIn.standIn);
    }
  }
  return name;
}

// Builds the rule that matches widgets whose `textStyle` property equals the name. For
// `panelTitle` it selects *[textStyle="panelTitle"] with weight 600 and size 18px. Letter spacing
// is not written here, as `applyTextStyle` sets it on the widget.
QString textStyleRule(const AppThemeStyle& s, std::string_view name, const TextStyleLook& look) {
  QString rule = QStringLiteral("*[textStyle=\"%1\"] { font-family: '%2'; font-weight: %3; font-size: %4px; color: %5;")
                     .arg(qs(name), installedFamily(fontFamilyOf(s, look.family)))
                     .arg(look.weight)
                     .arg(look.size)
                     .arg(appThemeCss(look.color));
  if (look.underline) rule += QStringLiteral(" text-decoration: underline;");
  return rule + QStringLiteral(" }\n");
}

void applyLetterSpacing(QWidget* widget, double spacing) {
  QFont font = widget->font();
  // Setting a font makes the widget lay itself out again, so an equal one is skipped. The type is
  // compared as well, because the same number means something else when it is a percentage.
  if (font.letterSpacing() != spacing || font.letterSpacingType() != QFont::AbsoluteSpacing) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    widget->setFont(font);
  }
}

void applyTextStyleName(QWidget* widget, std::string_view name, double letterSpacing) {
  const QString value = qs(name);
  // Done before the early return, so the spacing is put right even when the widget already carries
  // the name.
  applyLetterSpacing(widget, letterSpacing);
  if (widget->property("textStyle").toString() == value) return;
  widget->setProperty("textStyle", value);
  // Restyled at once when the sheet already styled the widget; else when it is first shown.
  if (widget->testAttribute(Qt::WA_WState_Polished)) {
    // The sheet's property selectors are matched when a widget is polished. A changed property
    // alone would leave the old look in place, so the widget is taken through polishing again.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
  }
}

// Runs once per process, for the families of the first palette applied, since font substitutions
// hold for the whole program.
void loadApplicationFonts(const AppThemeStyle& s) {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  // Screens that name a family themselves reach the stand-in too.
  for (const std::string_view family : {s.primaryFontFamily, s.displayFontFamily, s.monoFontFamily}) {
    const QString installed = installedFamily(family);
    if (installed != qs(family)) {
      QFont::insertSubstitution(qs(family), installed);
    } else if (!QFontDatabase::families().contains(installed)) {
      AppLog::w("Font family not installed: " + std::string(family), "AppTheme");
    }
  }
}

}  // namespace

// Darkens or lightens the primary colour until `onPrimary` text reads on it. The sheet also uses
// it for focus borders and for checked boxes and radio buttons, so these match the filled buttons.
Argb filledButtonColor(const AppThemeStyle& style) {
  return readableOn(style.primary, style.onPrimary, kAppThemeBodyContrast);
}

// Colours for what Qt draws from the palette instead of the sheet. All three groups get the full
// set first, so that no role keeps a default colour in an inactive or disabled window; the
// disabled text tones are laid over that afterwards.
QPalette widgetPalette(const AppThemeStyle& style) {
  QPalette palette;
  // The same tone as the sheet's `field`, so inputs look alike whichever of the two colours them.
  const Argb base = style.surfaceContainerLow;
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Window, toQColor(style.surface));
    palette.setColor(group, QPalette::WindowText, toQColor(style.onSurface));
    palette.setColor(group, QPalette::Base, toQColor(base));
    palette.setColor(group, QPalette::AlternateBase, toQColor(style.surfaceContainer));
    palette.setColor(group, QPalette::Text, toQColor(style.onSurface));
    palette.setColor(group, QPalette::Button, toQColor(style.surfaceContainerHigh));
    palette.setColor(group, QPalette::ButtonText, toQColor(style.onSurface));
    palette.setColor(group, QPalette::BrightText, toQColor(style.textPrimary));
    // White on the primary purple reads at 4:1 only; the deep container tone carries selections.
    palette.setColor(group, QPalette::Highlight, toQColor(style.primaryContainer));
    palette.setColor(group, QPalette::HighlightedText, toQColor(style.onPrimaryContainer));
    palette.setColor(group, QPalette::ToolTipBase, toQColor(style.surfaceContainerHigh));
    palette.setColor(group, QPalette::ToolTipText, toQColor(style.textPrimary));
    // Muted text may be too faint on the input background, so it is shifted until it reaches the
    // contrast limit.
    palette.setColor(group, QPalette::PlaceholderText, toQColor(readableOn(style.textMuted, base, kAppThemeBodyContrast)));
    palette.setColor(group, QPalette::Link, toQColor(style.primary));
    palette.setColor(group, QPalette::LinkVisited, toQColor(style.primary));
    // The frame shades of the style's bevels, from the surface tones.
    palette.setColor(group, QPalette::Light, toQColor(style.surfaceBright));
    palette.setColor(group, QPalette::Midlight, toQColor(style.surfaceContainerHighest));
    palette.setColor(group, QPalette::Mid, toQColor(style.borderSecondary));
    palette.setColor(group, QPalette::Dark, toQColor(style.surfaceDim));
    palette.setColor(group, QPalette::Shadow, toQColor(style.shadow));
  }
  // Must follow the loop above, which writes these roles for the disabled group too and would
  // overwrite the muted tone.
  for (const auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText}) {
    palette.setColor(QPalette::Disabled, role, toQColor(style.textMuted));
  }
  return palette;
}

// Joins the rules in blocks, each with its own numbered places filled from the palette. Order
// matters: between selectors of equal weight the later rule wins, so general rules come first and
// exceptions after them. The result depends only on the palette and the installed fonts, which
// lets the caller compare sheets to see whether anything changed.
QString themeStyleSheet(const AppThemeStyle& s) {
  const auto c = appThemeCss;
  const QString text = installedFamily(s.primaryFontFamily);
  const Argb field = s.surfaceContainerLow;
  const Argb raised = s.surfaceContainerHigh;
  QString sheet = QStringLiteral(
                      "QWidget#screen { background: %1; }\n"
                      "QLabel { color: %2; }\n"
                      "QFrame#card { background: %3; border: 1px solid %4; border-radius: 12px; }\n"
                      "QDialog, QMessageBox, QFileDialog { background: %3; color: %2; }\n"
                      "QMessageBox QLabel { color: %2; }\n"
                      "QFrame#modalPanel { background: %3; border: 1px solid %4; border-radius: 16px; }\n"
                      "QToolTip { background: %5; color: %6; border: 1px solid %4; padding: 4px 6px; }\n"
                      "QMenu { background: %5; color: %2; border: 1px solid %4; padding: 4px; }\n"
                      "QMenu::item { padding: 6px 18px; background: transparent; }\n"
                      "QMenu::item:selected { background: %7; color: %8; }\n"
                      "QMenu::item:disabled { color: %9; }\n"
                      "QMenu::separator { height: 1px; background: %4; margin: 4px 8px; }\n")
                      .arg(c(s.surface), c(s.onSurface), c(s.surfaceContainer), c(s.borderSecondary), c(raised),
                           c(s.textPrimary), c(s.primaryContainer), c(s.onPrimaryContainer), c(s.textMuted));
  // Inputs and choice controls. The first `arg` call fills %1 to %9 together; %10, the outline
  // tone around unchecked boxes, is then the lowest place left and is filled by the second call. A
  // place added or removed here must keep that split. The checked image comes from the built-in
  // resources, which have to be registered before it can show.
  sheet += QStringLiteral(
               "QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 6px; padding: 4px 8px;"
               " font-family: '%4'; font-size: 14px; min-height: 24px; }\n"
               "QComboBox:focus, QComboBox:hover { border-color: %5; }\n"
               "QComboBox QAbstractItemView { background: %1; color: %2; border: 1px solid %3; outline: 0;"
               " selection-background-color: %6; selection-color: %7; }\n"
               "QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox { background: %8; color: %2; border: 1px solid %3;"
               " border-radius: 6px; padding: 6px 8px; selection-background-color: %6; selection-color: %7; }\n"
               "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QAbstractSpinBox:focus { border-color: %5; }\n"
               "QLineEdit:disabled, QAbstractSpinBox:disabled { color: %9; }\n"
               "QAbstractItemView { background: %8; color: %2; selection-background-color: %6; selection-color: %7; }\n"
               "QCheckBox, QRadioButton { color: %2; }\n"
               // The style's own box is drawn in the window's tone, so on a dark page it vanishes.
               "QCheckBox::indicator { width: 16px; height: 16px; border: 1px solid %10; border-radius: 4px;"
               " background: %8; }\n"
               "QCheckBox::indicator:checked { background: %5; border-color: %5;"
               " image: url(:/assets/icons/check.svg); }\n"
               "QCheckBox::indicator:disabled { border-color: %3; }\n"
               // The same for a radio button, round, with a dot when chosen.
               "QRadioButton::indicator { width: 16px; height: 16px; border: 1px solid %10; border-radius: 8px;"
               " background: %8; }\n"
               "QRadioButton::indicator:checked { border-color: %5; background: qradialgradient(cx:0.5, cy:0.5,"
               " radius:0.5, fx:0.5, fy:0.5, stop:0 %5, stop:0.45 %5, stop:0.55 %8, stop:1 %8); }\n"
               "QRadioButton::indicator:disabled { border-color: %3; }\n")
               .arg(c(raised), c(s.onSurface), c(s.borderSecondary), text, c(filledButtonColor(s)), c(s.primaryContainer),
                    c(s.onPrimaryContainer), c(field), c(s.textMuted))
               .arg(c(s.outline));
  // Buttons, told apart by their `kind` property. A `kind` selector weighs as much as `:disabled`,
  // so for a disabled primary button the later `kind` rule would win and keep its colours. That is
  // why the rule added after this block names both.
  sheet += QStringLiteral(
               "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 8px 16px;"
               " font-family: '%4'; font-weight: 700; font-size: 13px; }\n"
               "QPushButton:hover { border-color: %5; }\n"
               "QPushButton:disabled { color: %6; }\n"
               "QPushButton[kind=\"primary\"] { background: %7; color: %8; border: none; }\n"
               "QPushButton[kind=\"link\"], QPushButton:flat { background: transparent; color: %9; border: none; }\n")
               .arg(c(raised), c(s.onSurface), c(s.borderSecondary), text, c(s.primary), c(s.textMuted),
                    c(filledButtonColor(s)), c(s.onPrimary), c(s.primary));
  // A filled button that cannot be pressed must not look as if it could.
  sheet += QStringLiteral("QPushButton[kind=\"primary\"]:disabled { background: %1; color: %2; }\n")
               .arg(c(s.surfaceContainerHighest), c(s.textMuted));
  // Exceptions for buttons with a `role`, then the scroll bars. The arrow buttons are shrunk to
  // nothing, which leaves only the handle, and its minimum length of 28px keeps it large enough to
  // grab on long pages.
  sheet += QStringLiteral(
               // List tiles that lead elsewhere: plain rows, not filled buttons.
               "QPushButton[role=\"settingsTile\"], QPushButton[role=\"supportTile\"] { background: transparent;"
               " color: %1; text-align: left; font-weight: 600; padding: 10px 12px; border: none; }\n"
               "QPushButton[role=\"settingsTile\"]:hover { background: %2; }\n"
               // The deal ticket's four tabs share a narrow header.
               "QPushButton[role=\"ticketTab\"] { padding: 4px 2px; font-size: 12px; }\n"
               "QScrollArea#settingsScroll, QScrollArea#settingsScroll > QWidget > QWidget { background: transparent; }\n"
               "QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }\n"
               "QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }\n"
               "QScrollBar::handle { background: %3; border-radius: 4px; margin: 1px; }\n"
               "QScrollBar::handle:hover { background: %4; }\n"
               "QScrollBar::handle:vertical { min-height: 28px; }\n"
               "QScrollBar::handle:horizontal { min-width: 28px; }\n"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }\n"
               "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n")
               .arg(c(s.textPrimary), c(s.surfaceContainer), c(s.outline), c(s.onSurfaceVariant));
  // The named text styles come last: a widget that names one takes it over its kind's colours.
  for (const TextStyle style : allTextStyles()) sheet += textStyleRule(s, textStyleName(style), textStyleLook(s, style));
  return sheet;
}

// Applies font, sheet and palette to the running application, each compared with what is in force
// first, because setting one sends change events through the widgets. The fonts are registered
// before anything names them.
void applyApplicationTheme(const AppThemeStyle& style) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  // Also leaves when the instance is a plain `QCoreApplication`, which has no widgets to style.
  if (app == nullptr) return;
  loadApplicationFonts(style);
  registerAppAssets();  // the sheet's check mark
  // One style everywhere, whatever the desktop's: the sheet is written against it.
  if (app->style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0) {
    // Qt takes ownership of the style passed in.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  }
  QFont font(installedFamily(style.primaryFontFamily));
  // Pixels, not points, to agree with the px sizes in the sheet.
  font.setPixelSize(14);
  if (QApplication::font() != font) QApplication::setFont(font);
  const QString sheet = themeStyleSheet(style);
  // A new sheet repolishes every widget: only when the palette changed.
  if (app->styleSheet() != sheet) app->setStyleSheet(sheet);
  const QPalette palette = widgetPalette(style);
  if (QApplication::palette() != palette) QApplication::setPalette(palette);
}

// The widget must not be null. It needs this call once per style, not per palette: colour, family
// and size come from the sheet's rule for the name, so a new sheet restyles the widget without it.
void applyTextStyle(QWidget* widget, TextStyle style) {
  // Spacing is the same in every palette.
  applyTextStyleName(widget, textStyleName(style), textStyleLook(obsidianHybridStyle(), style).letterSpacing);
}

}  // namespace zedevid
