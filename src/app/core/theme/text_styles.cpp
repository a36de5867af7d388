/*
 * Keeps one table row for each named text style and resolves it against a palette when a look is
 * asked for, so the rows serve both palettes. A style's enum value is its index in the table,
 * which ties the order of the rows to the order of the enum. The second half works on colours
 * alone: luminance gives contrast, and `readableOn` mixes a colour in small steps with `blend`
 * until the contrast is enough.
 */
#include "app/core/theme/text_styles.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zedevid {

namespace {

// A colour is a palette getter or a fixed value.
struct TextStyleColour {
  // A pointer to a palette field, not a colour: the value is looked up only when a palette is at
  // hand. When it is null, `fixed` counts instead.
  Argb AppThemeStyle::*getter = nullptr;
  Argb fixed = 0;
};

// Rows fill these fields by position, so reordering them changes the meaning of the whole table.
// The last three have defaults and may be left out, but a row that sets a later one must spell out
// those before it: `linkUnderlined` passes 0, 0 to reach `underline`.
struct TextStyleRow {
  std::string_view name;
  FontKind family;
  int weight;
  double size;
  TextStyleColour colour;
  double letterSpacing = 0;
  double height = 0;
  bool underline = false;
};

// Fixed colours, the same under either palette.
constexpr TextStyleColour kTextStyleWhite{nullptr, 0xFFFFFFFF};
constexpr TextStyleColour kTextStyleBlack{nullptr, 0xFF000000};
constexpr TextStyleColour of(Argb AppThemeStyle::*getter) { return {getter, 0}; }

constexpr FontKind kTsText = FontKind::text;
constexpr FontKind kTsDisplay = FontKind::display;
constexpr FontKind kTsMono = FontKind::mono;
using TextStylePalette = AppThemeStyle;

// In the order of TextStyle: the extension's styles, then the text theme's roles.
const std::array<TextStyleRow, 56> kTextStyleRows{{
    {"badgeSuccess", kTsMono, 700, 11, of(&TextStylePalette::success), 0.5},
    {"badgeWarning", kTsMono, 700, 11, of(&TextStylePalette::warning), 0.5},
    {"badgeError", kTsMono, 700, 11, of(&TextStylePalette::error), 0.5},
    {"badgeInfo", kTsMono, 700, 11, of(&TextStylePalette::info), 0.5},
    {"badgePrimary", kTsMono, 700, 11, of(&TextStylePalette::primary), 0.5},
    {"valuePositive", kTsMono, 700, 14, of(&TextStylePalette::success), 0.25},
    {"valueNegative", kTsMono, 700, 14, of(&TextStylePalette::error), 0.25},
    {"valueNeutral", kTsMono, 700, 14, of(&TextStylePalette::textPrimary), 0.25},
    {"panelTitle", kTsText, 600, 18, of(&TextStylePalette::textPrimary)},
    {"labelMuted", kTsMono, 700, 11, of(&TextStylePalette::outline), 0.5},
    {"bodyPrimary", kTsText, 400, 14, of(&TextStylePalette::textPrimary)},
    {"captionText", kTsText, 400, 12, of(&TextStylePalette::textSecondary)},
    {"accentCaption", kTsText, 600, 12, of(&TextStylePalette::primary)},
    {"errorTitle", kTsText, 600, 22, of(&TextStylePalette::error)},
    {"errorText", kTsText, 400, 14, of(&TextStylePalette::error)},
    {"warningText", kTsText, 600, 14, of(&TextStylePalette::warning)},
    {"accentTitle", kTsText, 700, 16, of(&TextStylePalette::primary)},
    {"heroValue", kTsDisplay, 700, 45, of(&TextStylePalette::textPrimary)},
    {"heroValueAccent", kTsDisplay, 700, 45, of(&TextStylePalette::primary)},
    {"displayCompact", kTsDisplay, 700, 20, of(&TextStylePalette::textPrimary), 0, 1.0},
    {"eyebrow", kTsDisplay, 700, 12, of(&TextStylePalette::primary), 1.2, 1.0},
    {"titleStrong", kTsText, 700, 16, kTextStyleWhite},
    {"onAccentLabel", kTsText, 600, 12, kTextStyleBlack},
    {"microMono", kTsMono, 700, 10, kTextStyleWhite},
    {"linkText", kTsText, 600, 14, of(&TextStylePalette::primary)},
    {"linkUnderlined", kTsText, 700, 12, of(&TextStylePalette::primary), 0, 0, true},
    {"buttonLabel", kTsText, 700, 13, kTextStyleWhite},
    {"bigValuePositive", kTsMono, 700, 28, of(&TextStylePalette::success), -0.5},
    {"bigValueNegative", kTsMono, 700, 28, of(&TextStylePalette::error), -0.5},
    {"bigValue", kTsMono, 700, 28, of(&TextStylePalette::textPrimary), -0.5},
    {"monoSmallStrong", kTsMono, 700, 12, of(&TextStylePalette::textSecondary)},
    {"metricValue", kTsMono, 700, 22, of(&TextStylePalette::textPrimary), -0.25},
    {"codeText", kTsMono, 500, 13, of(&TextStylePalette::textPrimary), 0, 1.5},
    {"monoLabel", kTsMono, 700, 11, of(&TextStylePalette::textSecondary), 0.5},
    {"monoLabelMuted", kTsMono, 700, 11, of(&TextStylePalette::textBody), 0.5},
    {"cardTitle", kTsDisplay, 700, 22, of(&TextStylePalette::textPrimary), -0.2},
    {"descriptionText", kTsText, 400, 13, of(&TextStylePalette::textBody), 0, 1.45},
    {"sectionTitle", kTsDisplay, 700, 17, of(&TextStylePalette::textPrimary)},
    {"overlineLabel", kTsText, 700, 11, of(&TextStylePalette::textBody), 0.5},
    {"indicatorValueStyle", kTsMono, 700, 15, of(&TextStylePalette::textPrimary)},
    {"monoCaption", kTsMono, 600, 12, of(&TextStylePalette::textPrimary), 0.25},
    {"displayLarge", kTsDisplay, 700, 64, of(&TextStylePalette::textPrimary), -0.25, 1.1},
    {"displayMedium", kTsDisplay, 700, 45, of(&TextStylePalette::textPrimary), 0, 1.15},
    {"displaySmall", kTsDisplay, 700, 36, of(&TextStylePalette::textPrimary), 0, 1.2},
    {"headlineLarge", kTsDisplay, 700, 32, of(&TextStylePalette::textPrimary), 0, 1.25},
    {"headlineMedium", kTsDisplay, 700, 28, of(&TextStylePalette::textPrimary), 0, 1.3},
    {"headlineSmall", kTsDisplay, 700, 24, of(&TextStylePalette::textPrimary), 0, 1.35},
    {"titleLarge", kTsText, 600, 22, of(&TextStylePalette::textPrimary), 0, 1.27},
    {"titleMedium", kTsText, 600, 16, of(&TextStylePalette::textSecondary), 0.15, 1.5},
    {"titleSmall", kTsText, 600, 14, of(&TextStylePalette::textSecondary), 0.1, 1.43},
    {"bodyLarge", kTsText, 400, 16, of(&TextStylePalette::textBody), 0.5, 1.5},
    {"bodyMedium", kTsText, 400, 14, of(&TextStylePalette::textBody), 0.25, 1.43},
    {"bodySmall", kTsText, 400, 12, of(&TextStylePalette::textMuted), 0.4, 1.33},
    {"labelLarge", kTsMono, 500, 14, of(&TextStylePalette::textPrimary), 0.1, 1.43},
    {"labelMedium", kTsMono, 500, 12, of(&TextStylePalette::textSecondary), 0.5, 1.33},
    {"labelSmall", kTsMono, 700, 11, of(&TextStylePalette::textBody), 0.5, 1.45},
}};

// Casts 0 to N-1 to the enum, which holds only while its enumerators count up from 0 without gaps.
template <typename E, std::size_t N>
constexpr std::array<E, N> textStyleEnumerate() {
  std::array<E, N> values{};
  for (std::size_t i = 0; i < N; ++i) values[i] = static_cast<E>(i);
  return values;
}

// The count must equal both the number of enumerators and the number of table rows. A new style
// needs its enumerator, its row at the same position and a higher number here and in the table's
// type.
constexpr auto kAllTextStyles = textStyleEnumerate<TextStyle, 56>();

TextStyleLook textStyleLookOf(const AppThemeStyle& palette, const TextStyleRow& row) {
  // `captionText`, for example, reads the palette's `textSecondary`, while `titleStrong` has no
  // getter and takes its fixed white.
  const Argb colour = row.colour.getter != nullptr ? palette.*row.colour.getter : row.colour.fixed;
  return {row.family, row.weight, row.size, colour, row.letterSpacing, row.height, row.underline};
}

// Takes one 8-bit channel (shift 16 red, 8 green, 0 blue) and undoes the sRGB curve to get linear
// light. Luminance must be summed from linear values: a channel of 128 is 0.502 of the scale but
// only about 0.216 of the light. Values up to 10 fall on the straight part near black.
double textStyleChannel(Argb color, int shift) {
  const double c = ((color >> shift) & 255) / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

std::span<const TextStyle> allTextStyles() { return kAllTextStyles; }
// `at` throws for a value outside the table instead of reading past it.
std::string_view textStyleName(TextStyle style) { return kTextStyleRows.at(static_cast<std::size_t>(style)).name; }

TextStyleLook textStyleLook(const AppThemeStyle& palette, TextStyle style) {
  return textStyleLookOf(palette, kTextStyleRows.at(static_cast<std::size_t>(style)));
}

std::string_view fontFamilyOf(const AppThemeStyle& palette, FontKind kind) {
  switch (kind) {
    case FontKind::display: return palette.displayFontFamily;
    case FontKind::mono: return palette.monoFontFamily;
    // Text, like a value outside the enum, takes the primary family after the switch.
    case FontKind::text: break;
  }
  return palette.primaryFontFamily;
}

double relativeLuminance(Argb color) {
  // The weights add up to 1, so white gives 1 and black 0. Alpha is not read, so a translucent
  // colour counts as if it were opaque.
  return 0.2126 * textStyleChannel(color, 16) + 0.7152 * textStyleChannel(color, 8) + 0.0722 * textStyleChannel(color, 0);
}

double contrastRatio(Argb a, Argb b) {
  const double la = relativeLuminance(a), lb = relativeLuminance(b);
  // The lighter colour goes on top, so the order of the arguments does not matter. The 0.05 keeps
  // the divisor above zero: white against black is 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Mixes each channel by itself and rounds to the nearest step: white at 0.5 over black gives
// 127.5, rounded to 128, hence 0xFF808080. `opacity` must stay within 0 and 1, or a channel could
// leave its 8 bits and spill into its neighbour. The alpha of both inputs is ignored.
Argb blend(Argb color, double opacity, Argb over) {
  const auto mix = [&](int shift) {
    const double top = (color >> shift) & 255, bottom = (over >> shift) & 255;
    return static_cast<Argb>(std::lround(top * opacity + bottom * (1 - opacity))) << shift;
  };
  return 0xFF000000u | mix(16) | mix(8) | mix(0);
}

Argb readableOn(Argb color, Argb background, double ratio) {
  // The direction depends on the background alone, and a tie goes to white. The contrasts of white
  // and black with one background multiply to 21, so the better one is at least about 4.58 and a
  // `ratio` of 4.5 can be reached on any background.
  const Argb towards = contrastRatio(0xFFFFFFFF, background) >= contrastRatio(0xFF000000, background) ? 0xFFFFFFFF
                                                                                                    : 0xFF000000;
  // A colour that already reads well comes back unchanged except for being made opaque.
  Argb moved = color | 0xFF000000u;
  for (int step = 1; step <= 20 && contrastRatio(moved, background) < ratio; ++step) {
    // Each step mixes from the original colour, not from the last result, so the shift grows
    // evenly by 5 percent and step 20 is pure white or black. The loop stops at the first step
    // that reaches the ratio, which keeps the colour as close to the original as the steps allow.
    moved = blend(towards, step / 20.0, color);
  }
  return moved;
}

}  // namespace zedevid
