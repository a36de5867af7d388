/*
 * Checks how a named text style turns into a font, size and colour under each of the two palettes,
 * and whether the result can be read. The contrast formula is first held against known figures and
 * then serves as the measure for the later tests. These cover a helper that shifts a colour until
 * it reaches a wanted ratio, and a sweep of the styles over the page's surfaces. The tests share
 * no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/core/theme/text_styles.h"

namespace zedevid {
namespace {

// The order of the list is part of the contract: the extension's styles come first, and
// kExtensionTextStyleCount is the index of the first text theme role. With 41 extension names, 15
// roles make up the 56.
TEST(TextStyles, TheExtensionHasItsFortyOneNamesThenTheTextThemeRoles) {
  const auto styles = allTextStyles();
  ASSERT_EQ(styles.size(), 56u);
  std::set<std::string> names;
  for (const TextStyle s : styles) names.insert(std::string(textStyleName(s)));
  // A set drops duplicates, so 56 entries here mean that no two styles share a name.
  EXPECT_EQ(names.size(), 56u);
  EXPECT_EQ(textStyleName(styles[0]), "badgeSuccess");
  EXPECT_EQ(textStyleName(styles[kExtensionTextStyleCount - 1]), "monoCaption");
  EXPECT_EQ(textStyleName(styles[kExtensionTextStyleCount]), "displayLarge");
  EXPECT_EQ(textStyleName(styles.back()), "labelSmall");
}

TEST(TextStyles, EachStyleTakesItsFamilyWeightSizeAndColourFromThePalette) {
  // One expected look per style. The two colours are checked against their own palettes; family,
  // weight, size, spacing, height and underline are compared only with the obsidian look.
  struct Row {
    TextStyle style;
    FontKind family;
    int weight;
    double size;
    Argb obsidian, classic;
    double spacing, height;
    bool underline;
  };
  // Styles that follow a palette's status colours differ between the two columns: badgeSuccess is
  // 22D3EE in one and 22C55E in the other. Where both columns are equal, the palettes agree on
  // that colour.
  const Row rows[] = {
      {TextStyle::badgeSuccess, FontKind::mono, 700, 11, 0xFF22D3EE, 0xFF22C55E, 0.5, 0, false},
      {TextStyle::badgeInfo, FontKind::mono, 700, 11, 0xFFA855F7, 0xFF06B6D4, 0.5, 0, false},
      {TextStyle::valueNegative, FontKind::mono, 700, 14, 0xFFEF4444, 0xFFEF4444, 0.25, 0, false},
      {TextStyle::panelTitle, FontKind::text, 600, 18, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0, false},
      {TextStyle::labelMuted, FontKind::mono, 700, 11, 0xFF64748B, 0xFF64748B, 0.5, 0, false},
      {TextStyle::heroValueAccent, FontKind::display, 700, 45, 0xFFA855F7, 0xFFA855F7, 0, 0, false},
      {TextStyle::eyebrow, FontKind::display, 700, 12, 0xFFA855F7, 0xFFA855F7, 1.2, 1.0, false},
      {TextStyle::onAccentLabel, FontKind::text, 600, 12, 0xFF000000, 0xFF000000, 0, 0, false},
      {TextStyle::linkUnderlined, FontKind::text, 700, 12, 0xFFA855F7, 0xFFA855F7, 0, 0, true},
      {TextStyle::bigValuePositive, FontKind::mono, 700, 28, 0xFF22D3EE, 0xFF22C55E, -0.5, 0, false},
      {TextStyle::codeText, FontKind::mono, 500, 13, 0xFFFFFFFF, 0xFFFFFFFF, 0, 1.5, false},
      {TextStyle::descriptionText, FontKind::text, 400, 13, 0xFF94A3B8, 0xFF94A3B8, 0, 1.45, false},
      {TextStyle::cardTitle, FontKind::display, 700, 22, 0xFFFFFFFF, 0xFFFFFFFF, -0.2, 0, false},
      {TextStyle::monoCaption, FontKind::mono, 600, 12, 0xFFFFFFFF, 0xFFFFFFFF, 0.25, 0, false},
      {TextStyle::displayLarge, FontKind::display, 700, 64, 0xFFFFFFFF, 0xFFFFFFFF, -0.25, 1.1, false},
      {TextStyle::titleMedium, FontKind::text, 600, 16, 0xFFF1F5F9, 0xFFF1F5F9, 0.15, 1.5, false},
      {TextStyle::bodySmall, FontKind::text, 400, 12, 0xFF64748B, 0xFF64748B, 0.4, 1.33, false},
      {TextStyle::labelLarge, FontKind::mono, 500, 14, 0xFFFFFFFF, 0xFFFFFFFF, 0.1, 1.43, false},
  };
  for (const Row& row : rows) {
    const std::string name(textStyleName(row.style));
    const TextStyleLook o = textStyleLook(obsidianHybridStyle(), row.style);
    const TextStyleLook c = textStyleLook(classicStyle(), row.style);
    EXPECT_EQ(o.family, row.family) << name;
    EXPECT_EQ(o.weight, row.weight) << name;
    EXPECT_EQ(o.size, row.size) << name;
    EXPECT_EQ(o.color, row.obsidian) << name;
    EXPECT_EQ(c.color, row.classic) << name;
    EXPECT_EQ(o.letterSpacing, row.spacing) << name;
    EXPECT_EQ(o.height, row.height) << name;
    EXPECT_EQ(o.underline, row.underline) << name;
  }
  EXPECT_EQ(fontFamilyOf(classicStyle(), FontKind::display), "Outfit");
  EXPECT_EQ(fontFamilyOf(classicStyle(), FontKind::mono), "JetBrains Mono");
  EXPECT_EQ(fontFamilyOf(classicStyle(), FontKind::text), "Inter");
}

// Reference figures of the WCAG 2 formula.
TEST(TextStyles, ContrastFollowsTheWcagFormula) {
  // White has luminance 1 and black 0, so the ratio is (1 + 0.05) / (0 + 0.05) = 21, the highest
  // possible. Equal colours give 1, the lowest.
  EXPECT_NEAR(contrastRatio(0xFF000000, 0xFFFFFFFF), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatio(0xFFFFFFFF, 0xFFFFFFFF), 1.0, 1e-9);
  // These two greys are one step apart and lie on either side of 4.5. The second call passes white
  // first, so the pair also shows that the order of the arguments does not matter.
  EXPECT_NEAR(contrastRatio(0xFF767676, 0xFFFFFFFF), 4.54, 0.01);
  EXPECT_NEAR(contrastRatio(0xFFFFFFFF, 0xFF777777), 4.48, 0.01);
  // Pure red has luminance 0.2126, which gives 1.05 / 0.2626, or just under 4.
  EXPECT_NEAR(contrastRatio(0xFFFF0000, 0xFFFFFFFF), 4.0, 0.01);
  // Half of 255 is 127.5, which has to round up to 128, or 80 in hex. At opacity 0 the next line
  // gets the backdrop back unchanged.
  EXPECT_EQ(blend(0xFFFFFFFF, 0.5, 0xFF000000), 0xFF808080u);
  EXPECT_EQ(blend(0xFFEF4444, 0.0, 0xFF0F121C), 0xFF0F121Cu);
}

TEST(TextStyles, ReadableOnMovesAColourOnlyAsFarAsNeeded) {
  // Already readable: unchanged.
  EXPECT_EQ(readableOn(0xFFF1F5F9, 0xFF0F121C, 4.5), 0xFFF1F5F9u);
  // The white label on the primary purple (4:1): the fill deepens until it reads.
  const Argb fill = readableOn(0xFFA855F7, 0xFFFFFFFF, 4.5);
  EXPECT_GE(contrastRatio(fill, 0xFFFFFFFF), 4.5);
  // The upper bound keeps the helper from overshooting. Without it, turning every fill black would
  // pass as well.
  EXPECT_LT(contrastRatio(fill, 0xFFFFFFFF), 5.5);
  // Red on a dark red tint lightens.
  const Argb tint = blend(0xFFEF4444, 0.16, 0xFF0F121C);
  const Argb red = readableOn(0xFFEF4444, tint, 4.5);
  EXPECT_GE(contrastRatio(red, tint), 4.5);
  // The background is dark, so contrast can be gained only by going lighter. The rising luminance
  // shows that the search went that way.
  EXPECT_GT(relativeLuminance(red), relativeLuminance(0xFFEF4444));
}

// The styles meant for text on the page's surfaces read on each of them. The muted tones
// (outline and textMuted, 64748B) are the palette's secondary ink and read at 3.7 to 3.9:1; black
// onAccentLabel belongs on accents.
TEST(TextStyles, BodyStylesReadOnEverySurfaceOfBothPalettes) {
  for (const AppThemeStyle* palette : {&obsidianHybridStyle(), &classicStyle()}) {
    for (const Argb surface : {palette->scaffoldBackgroundColor, palette->surface, palette->surfaceContainer}) {
      for (const TextStyle style : allTextStyles()) {
        if (style == TextStyle::onAccentLabel) continue;
        const TextStyleLook look = textStyleLook(*palette, style);
        // A style counts as muted by the colour it resolves to and not by its name. A style moved
        // to textMuted or outline is therefore held only to 3.0 from then on.
        const bool muted = look.color == palette->textMuted || look.color == palette->outline;
        EXPECT_GE(contrastRatio(look.color, surface), muted ? 3.0 : 4.5)
            << textStyleName(style) << " in " << palette->id << " on " << std::hex << surface;
      }
    }
    // The style skipped in the sweep is checked here on the accent it is drawn on. White reaches
    // about 4:1 on this purple, and the ratios of black and white against one colour multiply to
    // 21, so black reaches about 5.3.
    EXPECT_GE(contrastRatio(textStyleLook(*palette, TextStyle::onAccentLabel).color, palette->primary), 4.5);
  }
}

}  // namespace
}  // namespace zedevid
