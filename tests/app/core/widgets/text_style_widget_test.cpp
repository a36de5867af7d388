// A named text style on a widget, as the application's theme draws it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"

namespace zedevid {
namespace {

TEST(TextStyleWidget, ALabelTakesItsStylesSizeWeightColourAndSpacingAndFollowsThePalette) {
  applyApplicationTheme(obsidianHybridStyle());
  struct Case {
    TextStyle style;
    int pixelSize;
    int weight;
    Argb obsidian, classic;
    double spacing;
  };
  const Case cases[] = {
      {TextStyle::badgeSuccess, 11, 700, 0xFF22D3EE, 0xFF22C55E, 0.5},
      {TextStyle::errorTitle, 22, 600, 0xFFEF4444, 0xFFEF4444, 0},
      {TextStyle::bodyMedium, 14, 400, 0xFF94A3B8, 0xFF94A3B8, 0.25},
      {TextStyle::cardTitle, 22, 700, 0xFFFFFFFF, 0xFFFFFFFF, -0.2},
  };
  for (const Case& c : cases) {
    QLabel label(QStringLiteral("Ag"));
    applyTextStyle(&label, c.style);
    label.ensurePolished();
    const std::string name(textStyleName(c.style));
    EXPECT_EQ(label.property("textStyle").toString().toStdString(), name);
    EXPECT_EQ(label.font().pixelSize(), c.pixelSize) << name;
    EXPECT_EQ(label.font().weight(), c.weight) << name;
    EXPECT_NEAR(label.font().letterSpacing(), c.spacing, 1.0 / 64) << name;  // fonts keep 1/64 px
    EXPECT_EQ(label.palette().color(QPalette::WindowText), toQColor(c.obsidian)) << name;
    applyApplicationTheme(classicStyle());
    EXPECT_EQ(label.palette().color(QPalette::WindowText), toQColor(c.classic)) << name;
    applyApplicationTheme(obsidianHybridStyle());
  }
  // The families are those installed: Inter and JetBrains Mono, and a stand-in for the display face.
  QLabel mono, text, display;
  applyTextStyle(&mono, TextStyle::monoCaption);
  applyTextStyle(&text, TextStyle::bodyPrimary);
  applyTextStyle(&display, TextStyle::headlineMedium);
  for (QLabel* l : {&mono, &text, &display}) l->ensurePolished();
  EXPECT_EQ(QFontInfo(mono.font()).family(), QStringLiteral("JetBrains Mono"));
  EXPECT_EQ(QFontInfo(text.font()).family(), QStringLiteral("Inter"));
  EXPECT_EQ(QFontInfo(display.font()).family(), QStringLiteral("Manrope"));
  EXPECT_TRUE(QFontInfo(display.font()).bold());
}

}  // namespace
}  // namespace zedevid
