/*
 * Two palettes live here as function-local statics, each built once and handed out by reference.
 * Classic is a copy of obsidian with some fields replaced. The lookups by enum and by stored name
 * lead to these same two objects, and themeStyleTypeOf relies on that by comparing addresses.
 * Obsidian is the fallback in each lookup.
 */
#include "app/core/theme/app_theme_style.h"

namespace zedevid {

const AppThemeStyle& obsidianHybridStyle() {
  // Being constexpr, each value must be a compile-time constant, and designated initializers must
  // follow the order in which AppThemeStyle declares its members. Colors are written as alpha,
  // red, green, blue: 0xFF131722 is opaque with red 19, green 23 and blue 34.
  static constexpr AppThemeStyle style{
      .id = "obsidian",
      .scaffoldBackgroundColor = 0xFF131722,
      .primary = 0xFFA855F7,
      .onPrimary = 0xFFFFFFFF,
      .primaryContainer = 0xFF581C87,
      .onPrimaryContainer = 0xFFF3E8FF,
      .secondary = 0xFF06B6D4,
      .onSecondary = 0xFFFFFFFF,
      .secondaryContainer = 0xFF164E63,
      .onSecondaryContainer = 0xFFCFFAFE,
      .tertiary = 0xFF22D3EE,
      .onTertiary = 0xFF000000,
      .tertiaryContainer = 0xFF155E75,
      .onTertiaryContainer = 0xFFECFEFF,
      .error = 0xFFEF4444,
      .onError = 0xFFFFFFFF,
      .errorContainer = 0xFF7F1D1D,
      .onErrorContainer = 0xFFFEE2E2,
      .surface = 0xFF0F121C,
      .onSurface = 0xFFF1F5F9,
      .surfaceDim = 0xFF0A0C10,
      .surfaceBright = 0xFF242838,
      .surfaceContainerLowest = 0xFF0A0C10,
      .surfaceContainerLow = 0xFF0C0E14,
      .surfaceContainer = 0xFF0F121C,
      .surfaceContainerHigh = 0xFF141824,
      .surfaceContainerHighest = 0xFF1E2230,
      .onSurfaceVariant = 0xFF94A3B8,
      .outline = 0xFF64748B,
      .outlineVariant = 0xFF9CA3AF,
      .inverseSurface = 0xFFF1F5F9,
      .onInverseSurface = 0xFF0A0C10,
      .shadow = 0xFF000000,
      .scrim = 0xFF000000,
      .textPrimary = 0xFFFFFFFF,
      .textSecondary = 0xFFF1F5F9,
      .textBody = 0xFF94A3B8,
      .textMuted = 0xFF64748B,
      .success = 0xFF22D3EE,
      .warning = 0xFFF97316,
      .info = 0xFFA855F7,
      .emerald = 0xFF10B981,
      .youtubeRed = 0xFFEF4444,
      .youtubeRedDark = 0xFFDC2626,
      .purplePillBg = 0xFF321A4B,
      .purplePillBorder = 0xFF7C3AED,
      .amberPillBg = 0xFF381E0C,
      .amberPillBorder = 0xFFD97706,
      .emeraldPillBg = 0xFF0B382A,
      .emeraldPillBorder = 0xFF059669,
      .logicCodeBg = 0xFF070A11,
      .borderSecondary = 0xFF2D3243,
      .balanceGradient = {0xFF00E5FF, 0xFF2979FF},
      .profitGradient = {0xFF00E676, 0xFF00B0FF},
      .alertGradient = {0xFFFF9100, 0xFFFF3D00},
      .genericGradient = {0xFF9C27B0, 0xFFE91E63},
      .primaryGradient = {0xFF22D3EE, 0xFFA855F7},
      .displayShadow = 0xFF06B6D4,
      .displayShadowAlpha = 0.5,
      .primaryFontFamily = "Inter",
      .displayFontFamily = "Outfit",
      .monoFontFamily = "JetBrains Mono",
  };
  return style;
}

const AppThemeStyle& classicStyle() {
  static const AppThemeStyle classic = [] {
    // Fields not assigned below keep obsidian's value, so changing primary or a font there changes
    // classic as well. The lambda runs on the first call only.
    AppThemeStyle s = obsidianHybridStyle();
    s.id = "classic";
    s.surface = 0xFF0F172A;
    s.surfaceDim = 0xFF020617;
    s.surfaceBright = 0xFF1E293B;
    s.surfaceContainerLowest = 0xFF020617;
    s.surfaceContainerLow = 0xFF0F172A;
    s.surfaceContainer = 0xFF0F172A;
    s.surfaceContainerHigh = 0xFF1E293B;
    s.surfaceContainerHighest = 0xFF64748B;
    s.onInverseSurface = 0xFF0F172A;
    s.success = 0xFF22C55E;
    // In obsidian, info repeats primary; here it repeats secondary. These are separate literals,
    // so a change to one does not carry over to the other.
    s.info = 0xFF06B6D4;
    s.borderSecondary = 0xFF1E293B;
    s.balanceGradient = {0xFF1E293B, 0xFF0F172A};
    s.profitGradient = {0xFF0F172A, 0xFF020617};
    s.alertGradient = {0xFF7F1D1D, 0xFFEF4444};
    s.genericGradient = {0xFF1E293B, 0xFF0F172A};
    s.primaryGradient = {0xFF581C87, 0xFFA855F7};
    return s;
  }();
  return classic;
}

// These names must match the one that themeStyleForStoredName compares with, or a saved classic
// choice would come back as obsidian.
std::string_view themeStyleTypeName(ThemeStyleType type) {
  return type == ThemeStyleType::classic ? "classic" : "obsidian";
}

const AppThemeStyle& themeStyleForStoredName(const std::optional<std::string_view>& stored) {
  // The match is exact: an absent value, an empty one or "Classic" with a capital gives obsidian.
  return stored && *stored == "classic" ? classicStyle() : obsidianHybridStyle();
}

const AppThemeStyle& themeStyleOf(ThemeStyleType type) {
  return type == ThemeStyleType::classic ? classicStyle() : obsidianHybridStyle();
}

// Compares identity, not content, so the argument must be the reference that classicStyle returns;
// a copy of it counts as obsidian.
ThemeStyleType themeStyleTypeOf(const AppThemeStyle& style) {
  return &style == &classicStyle() ? ThemeStyleType::classic : ThemeStyleType::obsidian;
}

ColorChannels colorChannels(Argb argb) {
  // Each byte is shifted down, masked and divided by 255.0, since integer division would turn
  // everything below 255 into 0. 0xFF06B6D4 gives alpha 1.0, red 6/255 or about 0.024, green
  // 182/255 or about 0.714, and blue 212/255 or about 0.831.
  return {((argb >> 24) & 255) / 255.0, ((argb >> 16) & 255) / 255.0, ((argb >> 8) & 255) / 255.0,
          (argb & 255) / 255.0};
}

}  // namespace zedevid
