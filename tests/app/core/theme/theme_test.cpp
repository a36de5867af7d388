/*
 * Checks the colours of both palettes, the way a chosen palette is stored, loaded and passed
 * between windows, and the size classes picked from a width. In the provider tests each container
 * stands for a window, and the containers of a test share one manual event loop. A new window
 * shows the default palette at first and turns to the stored one only when the loop runs. A choice
 * made by hand takes effect at once, without the loop.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/core/state/core_providers.h"
#include "app/core/theme/responsive.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/theme/theme_style.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

TEST(AppThemeStyle, PalettesDifferWhereTheirTableSaysAndAgreeElsewhere) {
  const auto& obsidian = obsidianHybridStyle();
  const auto& classic = classicStyle();
  struct Row {
    const char* getter;
    // A pointer to member lets one loop read the same field from both palettes, so a new colour
    // needs only a new row.
    Argb AppThemeStyle::*field;
    Argb obsidian, classic;
  };
  const Row rows[] = {
      {"scaffoldBackgroundColor", &AppThemeStyle::scaffoldBackgroundColor, 0xFF131722, 0xFF131722},
      {"primary", &AppThemeStyle::primary, 0xFFA855F7, 0xFFA855F7},
      {"secondary", &AppThemeStyle::secondary, 0xFF06B6D4, 0xFF06B6D4},
      {"error", &AppThemeStyle::error, 0xFFEF4444, 0xFFEF4444},
      {"surface", &AppThemeStyle::surface, 0xFF0F121C, 0xFF0F172A},
      {"surfaceDim", &AppThemeStyle::surfaceDim, 0xFF0A0C10, 0xFF020617},
      {"surfaceBright", &AppThemeStyle::surfaceBright, 0xFF242838, 0xFF1E293B},
      {"surfaceContainerLowest", &AppThemeStyle::surfaceContainerLowest, 0xFF0A0C10, 0xFF020617},
      {"surfaceContainerLow", &AppThemeStyle::surfaceContainerLow, 0xFF0C0E14, 0xFF0F172A},
      {"surfaceContainer", &AppThemeStyle::surfaceContainer, 0xFF0F121C, 0xFF0F172A},
      {"surfaceContainerHigh", &AppThemeStyle::surfaceContainerHigh, 0xFF141824, 0xFF1E293B},
      {"surfaceContainerHighest", &AppThemeStyle::surfaceContainerHighest, 0xFF1E2230, 0xFF64748B},
      {"onInverseSurface", &AppThemeStyle::onInverseSurface, 0xFF0A0C10, 0xFF0F172A},
      {"textBody", &AppThemeStyle::textBody, 0xFF94A3B8, 0xFF94A3B8},
      {"success", &AppThemeStyle::success, 0xFF22D3EE, 0xFF22C55E},
      {"info", &AppThemeStyle::info, 0xFFA855F7, 0xFF06B6D4},
      {"warning", &AppThemeStyle::warning, 0xFFF97316, 0xFFF97316},
      {"borderSecondary", &AppThemeStyle::borderSecondary, 0xFF2D3243, 0xFF1E293B},
      {"logicCodeBg", &AppThemeStyle::logicCodeBg, 0xFF070A11, 0xFF070A11},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(obsidian.*row.field, row.obsidian) << row.getter;
    EXPECT_EQ(classic.*row.field, row.classic) << row.getter;
  }
  // Gradients are compared with their two colours in order, so swapping start and end would fail.
  EXPECT_EQ(obsidian.primaryGradient, (Gradient{0xFF22D3EE, 0xFFA855F7}));
  EXPECT_EQ(classic.primaryGradient, (Gradient{0xFF581C87, 0xFFA855F7}));
  EXPECT_EQ(classic.alertGradient, (Gradient{0xFF7F1D1D, 0xFFEF4444}));
  EXPECT_EQ(obsidian.monoFontFamily, "JetBrains Mono");
  const auto channels = colorChannels(0x80FF0000);
  // Channels are scaled from 0..255 to 0..1. Hex 80 is 128, and 128 / 255 is about 0.502 and not
  // exactly one half, hence the tolerance. FF divides to exactly 1.0 and can be compared directly.
  EXPECT_NEAR(channels.alpha, 128 / 255.0, 1e-12);
  EXPECT_EQ(channels.red, 1.0);
  EXPECT_EQ(colorChannels(0x00000000).alpha, 0.0);
  EXPECT_EQ(colorChannels(0xFF000000).alpha, 1.0);
}

TEST(AppThemeStyle, StoredNamesAreComparedExactly) {
  // The addresses are compared, not the colours. Each palette is a single object, and the provider
  // tests below rely on that when they compare pointers.
  EXPECT_EQ(&themeStyleForStoredName("classic"), &classicStyle());
  // A name in the wrong case is treated like an unknown or absent one and gives the obsidian
  // palette.
  EXPECT_EQ(&themeStyleForStoredName("CLASSIC"), &obsidianHybridStyle());
  EXPECT_EQ(&themeStyleForStoredName("obsidian"), &obsidianHybridStyle());
  EXPECT_EQ(&themeStyleForStoredName(std::nullopt), &obsidianHybridStyle());
  EXPECT_EQ(themeStyleTypeName(ThemeStyleType::classic), "classic");
  EXPECT_EQ(themeStyleTypeName(ThemeStyleType::obsidian), "obsidian");
}

// Gives each test its own preferences file and a loop that runs only when told to, so a test can
// look at the state both before and after the stored palette is loaded.
class ThemeProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run side by side out of each other's
    // directory. Clearing it first removes what an aborted run with the same id may have left.
    dir_ = std::filesystem::temp_directory_path() /
           ("zedevid-theme-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    preferences_ = std::make_shared<Preferences>(dir_ / "prefs.json");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Every window made here gets the same preferences and the same loop, which is how a choice in
  // one can reach another. The containers keep a pointer to loop_, so they must not outlive the
  // fixture; as locals of the test body they are gone before it.
  std::unique_ptr<ProviderContainer> window() {
    return std::make_unique<ProviderContainer>(std::vector<Override>{preferencesProvider.overrideWithValue(preferences_)},
                                               nullptr, &loop_);
  }
  std::filesystem::path dir_;
  std::shared_ptr<Preferences> preferences_;
  ManualEventLoop loop_;
};

TEST_F(ThemeProviderTest, StartsAsRazodidoRezeraAndTurnsToTheStoredPalette) {
  auto first = window();
  // Nothing is stored yet, so the default must hold both before the loop runs and after it.
  EXPECT_EQ(first->read(themeStyleProvider), &obsidianHybridStyle());
  loop_.runPending();
  EXPECT_EQ(first->read(themeStyleProvider), &obsidianHybridStyle());

  preferences_->store().setString("selected_theme_style", "classic");
  auto second = window();
  // The stored name is already "classic", but it is not applied until the loop has run: the first
  // read must return without waiting for the load.
  EXPECT_EQ(second->read(themeStyleProvider), &obsidianHybridStyle());
  loop_.runPending();
  EXPECT_EQ(second->read(themeStyleProvider), &classicStyle());

  // A wrong case, the default's own name and an unknown name all end at the obsidian palette, and
  // none of them makes the load fail.
  for (const char* other : {"Classic", "obsidian", "slate"}) {
    preferences_->store().setString("selected_theme_style", other);
    auto third = window();
    // The value is not needed here. The read comes before the loop runs, as above, so that the
    // load has had its turn when the palette is checked.
    third->read(themeStyleProvider);
    loop_.runPending();
    EXPECT_EQ(third->read(themeStyleProvider), &obsidianHybridStyle()) << other;
  }
}

TEST_F(ThemeProviderTest, AChoiceIsStoredByNameAndReachesEveryWindow) {
  auto main = window();
  auto sub = window();
  loop_.runPending();
  // Declared before the subscription, so it is destroyed after it and the callback never writes to
  // a dead vector.
  std::vector<std::string> heard;
  auto subscription = sub->listen(themeStyleProvider, [&](const AppThemeStyle* const*, const AppThemeStyle* const& s) {
    heard.emplace_back(s->id);
  });
  // The loop is not run between this call and the checks below, so storing the name and updating
  // the other window must both happen within setStyle.
  main->notifier(themeStyleProvider).setStyle(ThemeStyleType::classic);
  EXPECT_EQ(preferences_->getString("selected_theme_style"), "classic");
  EXPECT_EQ(sub->read(themeStyleProvider), &classicStyle());
  main->notifier(themeStyleProvider).setStyle(ThemeStyleType::obsidian);
  EXPECT_EQ(preferences_->getString("selected_theme_style"), "obsidian");
  // Exactly two entries: one for each change, and none for the palette the window already had when
  // listening began.
  EXPECT_EQ(heard, (std::vector<std::string>{"classic", "obsidian"}));

  // "Restarting": a new window reads the stored choice.
  main->notifier(themeStyleProvider).setStyle(ThemeStyleType::classic);
  auto restarted = window();
  restarted->read(themeStyleProvider);
  loop_.runPending();
  EXPECT_EQ(restarted->read(themeStyleProvider), &classicStyle());
}

TEST_F(ThemeProviderTest, AFailedLoadFallsBackToRazodidoRezeraAndAFailedWriteKeepsTheChoice) {
  // A bool sits under the key where a string is expected, so the load fails on the type and not on
  // an unknown name. The error must not come out of runPending.
  preferences_->store().setBool("selected_theme_style", true);
  auto container = window();
  container->read(themeStyleProvider);
  loop_.runPending();
  EXPECT_EQ(container->read(themeStyleProvider), &obsidianHybridStyle());

  // The preferences are given a path that is a directory, so no file can be written there. Unlike
  // removed write permissions, this also works when the tests run as root.
  std::filesystem::create_directories(dir_ / "blocked");
  auto unwritable = std::make_shared<Preferences>(dir_ / "blocked");
  ProviderContainer blocked({preferencesProvider.overrideWithValue(unwritable)}, nullptr, &loop_);
  loop_.runPending();
  blocked.notifier(themeStyleProvider).setStyle(ThemeStyleType::classic);
  // The choice stays in memory although it could not be stored, and setStyle returns normally in
  // spite of the failed write.
  EXPECT_EQ(blocked.read(themeStyleProvider), &classicStyle());
}

TEST(Responsive, SizeClassesAtTheirBounds) {
  struct Case {
    double width;
    ScreenType screen;
  };
  // Each bound belongs to the larger class: 1024 is desktop and 768 is tablet. 1023.5 shows that a
  // width is not rounded up first. NaN compares false with every number and ends as mobile here.
  for (const auto& c : {Case{1024, ScreenType::desktop}, Case{1023.5, ScreenType::tablet}, Case{768, ScreenType::tablet},
                        Case{767, ScreenType::mobile}, Case{0, ScreenType::mobile},
                        Case{std::numeric_limits<double>::quiet_NaN(), ScreenType::mobile}}) {
    EXPECT_EQ(screenTypeForWidth(c.width), c.screen) << c.width;
  }
  EXPECT_EQ(screenTypeForConstraint(std::numeric_limits<double>::infinity()), ScreenType::desktop);
  // The flag can hold a wide area back, as 1280 gives tablet without it and desktop with it, but
  // it cannot lift a narrow one: 700 stays mobile.
  EXPECT_EQ(responsiveLayoutChoice(1280, false), LayoutChoice::tablet);
  EXPECT_EQ(responsiveLayoutChoice(1280, true), LayoutChoice::desktop);
  EXPECT_EQ(responsiveLayoutChoice(700, true), LayoutChoice::mobile);  // a side panel of a wide window

  struct Telemetry {
    std::optional<double> width;
    ResponsiveBreakpoint breakpoint;
  };
  // Telemetry has bounds of its own, so the two scales must not be mixed: tablet runs from 600 to
  // 1200 with both ends included, and a width of 1024, desktop above, is tablet here. NaN goes to
  // desktop and not to mobile, and only a missing width gives unknown.
  for (const auto& c : {Telemetry{600, ResponsiveBreakpoint::tablet}, Telemetry{1200, ResponsiveBreakpoint::tablet},
                        Telemetry{1201, ResponsiveBreakpoint::desktop}, Telemetry{599, ResponsiveBreakpoint::mobile},
                        Telemetry{std::numeric_limits<double>::quiet_NaN(), ResponsiveBreakpoint::desktop},
                        Telemetry{std::nullopt, ResponsiveBreakpoint::unknown}}) {
    // The -1 appears only in the failure message, where it stands for a missing width.
    EXPECT_EQ(responsiveBreakpointForWidth(c.width), c.breakpoint) << c.width.value_or(-1);
  }
}

}  // namespace
}  // namespace zedevid
