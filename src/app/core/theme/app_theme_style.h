#pragma once

// The two palettes of the program, "Razodido Rezera" (the default) and "Classic Slate". The program
// always runs dark; a palette decides the surface tones, a few accents and the gradients.
// Colours are 32-bit ARGB values, alpha first.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zedevid {

using Argb = std::uint32_t;

struct Gradient {
  Argb start;
  Argb end;
  bool operator==(const Gradient&) const = default;
};

struct AppThemeStyle {
  std::string_view id;  // "obsidian" or "classic"

  Argb scaffoldBackgroundColor;
  Argb primary, onPrimary, primaryContainer, onPrimaryContainer;
  Argb secondary, onSecondary, secondaryContainer, onSecondaryContainer;
  Argb tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
  Argb error, onError, errorContainer, onErrorContainer;
  Argb surface, onSurface, surfaceDim, surfaceBright;
  Argb surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh, surfaceContainerHighest;
  Argb onSurfaceVariant, outline, outlineVariant, inverseSurface, onInverseSurface, shadow, scrim;
  Argb textPrimary, textSecondary, textBody, textMuted;
  Argb success, warning, info, emerald, youtubeRed, youtubeRedDark;
  Argb purplePillBg, purplePillBorder, amberPillBg, amberPillBorder, emeraldPillBg, emeraldPillBorder;
  Argb logicCodeBg, borderSecondary;
  Gradient balanceGradient, profitGradient, alertGradient, genericGradient, primaryGradient;
  Argb displayShadow;
  double displayShadowAlpha;
  std::string_view primaryFontFamily, displayFontFamily, monoFontFamily;
};

const AppThemeStyle& obsidianHybridStyle();
const AppThemeStyle& classicStyle();

// The stored choice, by its name ("classic", "obsidian").
enum class ThemeStyleType { classic, obsidian };
std::string_view themeStyleTypeName(ThemeStyleType type);
// Exactly "classic" (case-sensitive) is the Classic Slate palette; anything else Razodido Rezera.
const AppThemeStyle& themeStyleForStoredName(const std::optional<std::string_view>& stored);
const AppThemeStyle& themeStyleOf(ThemeStyleType type);
ThemeStyleType themeStyleTypeOf(const AppThemeStyle& style);

// Channels of a colour as fractions 0 to 1, in the order alpha, red, green, blue.
struct ColorChannels {
  double alpha, red, green, blue;
};
ColorChannels colorChannels(Argb argb);

}  // namespace zedevid
