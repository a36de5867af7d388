#pragma once

// The program's named text styles: the 41 of the theme extension, then the 15 roles of the text
// theme, each a family kind, weight, size, colour and spacing taken from a palette. Screens apply
// them by name (applyTextStyle), so a palette change restyles every label at once.

#include <span>
#include <string_view>

#include "app/core/theme/app_theme_style.h"

namespace zedevid {

enum class TextStyle {
  badgeSuccess, badgeWarning, badgeError, badgeInfo, badgePrimary,
  valuePositive, valueNegative, valueNeutral,
  panelTitle, labelMuted, bodyPrimary, captionText, accentCaption,
  errorTitle, errorText, warningText, accentTitle,
  heroValue, heroValueAccent, displayCompact, eyebrow,
  titleStrong, onAccentLabel, microMono, linkText, linkUnderlined, buttonLabel,
  bigValuePositive, bigValueNegative, bigValue,
  monoSmallStrong, metricValue, codeText, monoLabel, monoLabelMuted,
  cardTitle, descriptionText, sectionTitle, overlineLabel, indicatorValueStyle, monoCaption,
  // The text theme's roles.
  displayLarge, displayMedium, displaySmall,
  headlineLarge, headlineMedium, headlineSmall,
  titleLarge, titleMedium, titleSmall,
  bodyLarge, bodyMedium, bodySmall,
  labelLarge, labelMedium, labelSmall,
};

enum class FontKind { text, display, mono };

struct TextStyleLook {
  FontKind family;
  int weight;  // 400 regular ... 700 bold
  double size;  // logical pixels
  Argb color;
  double letterSpacing = 0;  // logical pixels
  double height = 0;  // line-height factor, 0 when the font's own
  bool underline = false;
};

inline constexpr int kExtensionTextStyleCount = 41;
// Every style, the extension's first.
std::span<const TextStyle> allTextStyles();
std::string_view textStyleName(TextStyle style);
TextStyleLook textStyleLook(const AppThemeStyle& palette, TextStyle style);
std::string_view fontFamilyOf(const AppThemeStyle& palette, FontKind kind);

// WCAG 2 relative luminance of an opaque colour and the contrast ratio of two (1 to 21).
double relativeLuminance(Argb color);
double contrastRatio(Argb a, Argb b);
// `over` with `color` laid on it at `opacity` (0 to 1), opaque.
Argb blend(Argb color, double opacity, Argb over);
// `color` moved towards white or black, whichever reads better on `background`, until the two
// reach `ratio` (or the end of the scale).
Argb readableOn(Argb color, Argb background, double ratio);

}  // namespace zedevid
