// The tour overlay over the strategy editor offscreen: each step of the creation tour lights its
// target (found by the editor's object names) once the editor has switched its tab, the card's
// controls and keys move the tour, and finishing or skipping marks the tour as seen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <filesystem>
#include <unistd.h>

#include "app/core/preferences/preferences.h"
#include "app/core/state/core_providers.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/guided_tour/presentation/guided_tour_overlay.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategy_editor/application/strategy_builder_controller.h"
#include "app/features/strategy_editor/presentation/strategy_forge_screen.h"
#include "app/support/recording_builder_store.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/supabase_service.h"

namespace zedevid {
namespace guided_tour_overlay_test {

StrategyByMarket tourStrategy() {
  StrategyByMarket::Fields f;
  f.id = "s1";
  f.name = "Stratégie RSI 14";
  f.recommendedMarkets = {"EURUSD"};
  return StrategyByMarket(f);
}

struct TourFixture {
  explicit TourFixture(Language language = Language::en, QSize size = QSize(1280, 720)) {
    std::filesystem::create_directories(folder);
    preferences = std::make_shared<Preferences>(folder / "preferences.json");
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        eventLoopProvider.overrideWithValue(static_cast<EventLoop*>(&loop)),
        supabaseServiceProvider.overrideWithValue(&gateway),
        preferencesProvider.overrideWithValue(preferences),
        strategyBuilderStoreProvider.overrideWithValue(std::static_pointer_cast<StrategyBuilderStore>(store)),
        isStrategyLockedProvider.overrideWith([](const std::string&) {
          return AsyncProvider<bool>("unlockedForTest", [](Ref&, AsyncSink<bool> sink) { sink.data(false); });
        })});
    container->notifier(strategyOverrideProvider(StrategyOverrideKey::ofId("s1"))).setOverride(tourStrategy());
    host = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(host.get());
    column->setContentsMargins(0, 0, 0, 0);
    screen = new StrategyForgeScreen(*container, "s1", host.get());
    column->addWidget(screen);
    overlay = new GuidedTourOverlay(*container, host.get());
    const ScreenContext context{language, &obsidianHybridStyle()};
    screen->applyContext(context);
    overlay->applyContext(context);
    host->resize(size);
    host->show();
    QCoreApplication::processEvents();
  }
  ~TourFixture() {
    host.reset();
    container.reset();
    std::filesystem::remove_all(folder);
  }
  GuidedTourController& tours() { return container->notifier(guidedTourControllerProvider); }
  // The later measures, after the editor switched its tab and laid it out.
  void settle() {
    QCoreApplication::processEvents();
    loop.advance(milliseconds(400));
    QCoreApplication::processEvents();
  }
  QRectF boundsOf(QWidget* w) const { return QRectF(QPointF(w->mapTo(host.get(), QPoint(0, 0))), QSizeF(w->size())); }
  template <typename T = QWidget>
  T* named(const char* name) const {
    for (T* w : host->findChildren<T*>(QString::fromLatin1(name))) {
      if (w->isVisible()) return w;
    }
    return nullptr;
  }
  void click(const char* name) {
    auto* button = overlay->card()->findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(button->isVisible()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  QString cardText(const char* name) const { return overlay->card()->findChild<QLabel*>(QString::fromLatin1(name))->text(); }
  bool shown(const char* name) const { return overlay->card()->findChild<QPushButton*>(QString::fromLatin1(name))->isVisible(); }

  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zedevid-tour-overlay-" + std::to_string(::getpid()));
  ManualEventLoop loop{DateTime::utc(2026, 12, 19, 16, 0)};
  SupabaseService gateway{loop};
  std::shared_ptr<Preferences> preferences;
  std::shared_ptr<testing::RecordingBuilderStore> store = std::make_shared<testing::RecordingBuilderStore>();
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<QWidget> host;
  StrategyForgeScreen* screen = nullptr;
  GuidedTourOverlay* overlay = nullptr;
};

TEST(GuidedTourOverlay, TheStrategyTourLightsEachTargetOfTheEditorAndFinishingMarksItSeen) {
  TourFixture f;
  EXPECT_FALSE(f.overlay->isVisible()) << "nothing shows before a tour starts";
  f.tours().startStrategyTour(0);
  // The first step fades in over 250 ms on the clock.
  EXPECT_EQ(f.overlay->fade(), 0);
  f.loop.advance(milliseconds(130));
  EXPECT_GT(f.overlay->fade(), 0.3);
  EXPECT_LT(f.overlay->fade(), 0.7);
  f.loop.advance(milliseconds(130));
  EXPECT_EQ(f.overlay->fade(), 1);
  // The widget each step lights, by the editor's object names; none for the copilot's toggle,
  // which this editor does not show.
  struct Row {
    const char* name;
    int tab;
  } rows[] = {{"tabProperties", 2},         {"field.name", 2},         {"forge_resolutions_section", 2},
              {"forge_indicators_section", 2}, {"tabTriggers", 0},       {"strategyBuilderPanel", 0},
              {"strategyBuilderPanel", 0},  {"strategyBuilderPanel", 0}, {"tabTriggerFunctions", 1},
              {nullptr, 1},                 {"backtestStrategy", 1}};
  const auto steps = strategyCreationTourSteps();
  ASSERT_EQ(std::size(rows), steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    f.settle();
    ASSERT_TRUE(f.overlay->isVisible()) << i;
    EXPECT_EQ(f.screen->selectedTab(), rows[i].tab) << i;
    EXPECT_EQ(toStd(f.cardText("tourCounter")), "Step " + std::to_string(i + 1) + " of 11") << i;
    EXPECT_EQ(toStd(f.cardText("tourTitle")), std::string(steps[i].title.en)) << i;
    EXPECT_EQ(f.shown("tourPrevious"), i > 0) << i;
    EXPECT_EQ(f.shown("tourSkip"), i + 1 < steps.size()) << i;
    EXPECT_EQ(toStd(f.overlay->card()->findChild<QPushButton*>(QStringLiteral("tourNext"))->text()),
              i + 1 < steps.size() ? "Next" : "Finish")
        << i;
    const QRect card = f.overlay->card()->geometry();
    EXPECT_TRUE(f.overlay->rect().contains(card)) << i << ": the card stays inside the window";
    if (rows[i].name == nullptr) {
      EXPECT_FALSE(f.overlay->spotlight()) << i;
      EXPECT_EQ(card.left(), (1280 - 380) / 2) << i << ": centred";
    } else {
      QWidget* target = f.named(rows[i].name);
      ASSERT_NE(target, nullptr) << rows[i].name;
      // The name step lights the field with its error line, the cell it sits in.
      if (std::string_view(rows[i].name) == "field.name") target = target->parentWidget();
      const SpotlightInsets& in = steps[i].spotlightInsets;
      ASSERT_TRUE(f.overlay->spotlight()) << i << " " << rows[i].name;
      EXPECT_EQ(*f.overlay->spotlight(), f.boundsOf(target).adjusted(-in.left, -in.top, in.right, in.bottom)) << i << " " << rows[i].name;
      // A target smaller than the window stays in sight beside the card.
      if (target->height() < 300) {
        EXPECT_FALSE(card.intersects(f.boundsOf(target).toAlignedRect())) << i << " " << rows[i].name;
      }
    }
    EXPECT_EQ(f.overlay->fade(), 1) << i << ": between steps the overlay stays shown";
    f.click("tourNext");
  }
  EXPECT_FALSE(f.container->read(guidedTourControllerProvider).isActive);
  EXPECT_FALSE(f.overlay->isVisible());
  EXPECT_TRUE(f.tours().hasSeenStrategyTour());
}

TEST(GuidedTourOverlay, KeysAndTheCardsButtonsMoveTheTourAndSkipMarksItSeen) {
  TourFixture f(Language::fr);
  f.named<QPushButton>("strategyCreationTour")->click();
  f.settle();
  ASSERT_TRUE(f.overlay->isVisible());
  EXPECT_EQ(toStd(f.cardText("tourCounter")), "Étape 3 sur 11");
  EXPECT_EQ(toStd(f.cardText("tourTitle")), "Temps total d'une bougie (Timeframe)");
  auto index = [&] { return f.container->read(guidedTourControllerProvider).currentStepIndex; };
  QTest::keyClick(f.overlay, Qt::Key_Right);
  EXPECT_EQ(index(), 3);
  QTest::keyClick(f.overlay, Qt::Key_Return);
  EXPECT_EQ(index(), 4);
  QTest::keyClick(f.overlay, Qt::Key_Left);
  EXPECT_EQ(index(), 3);
  f.click("tourPrevious");
  EXPECT_EQ(index(), 2);
  f.settle();
  ASSERT_TRUE(f.overlay->spotlight());
  // A target that changes size is lit again at once, without waiting for the clock.
  auto* section = f.named("forge_resolutions_section");
  ASSERT_NE(section, nullptr);
  const int before = section->height();
  section->setFixedHeight(before + 40);
  QCoreApplication::processEvents();
  ASSERT_EQ(section->height(), before + 40);
  EXPECT_EQ(f.overlay->spotlight()->height(), before + 40 + 16);
  // A press on the dimmed screen changes nothing below it.
  QTest::mouseClick(f.overlay, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(index(), 2);
  EXPECT_FALSE(f.tours().hasSeenStrategyTour());
  QTest::keyClick(f.overlay, Qt::Key_Escape);
  EXPECT_FALSE(f.container->read(guidedTourControllerProvider).isActive);
  EXPECT_FALSE(f.overlay->isVisible());
  EXPECT_TRUE(f.tours().hasSeenStrategyTour()) << "a skipped tour counts as seen";
  // The header's close button skips as well, and the card follows the language.
  f.tours().startStrategyTour(10);
  f.settle();
  EXPECT_EQ(toStd(f.overlay->card()->findChild<QPushButton*>(QStringLiteral("tourNext"))->text()), "Terminer");
  f.overlay->applyContext(ScreenContext{Language::ru, &obsidianHybridStyle()});
  EXPECT_EQ(toStd(f.cardText("tourCounter")), "Шаг 11 из 11");
  f.click("tourClose");
  EXPECT_FALSE(f.container->read(guidedTourControllerProvider).isActive);
}

// The card's labels read in the program's font, also when the theme is applied after the overlay
// was made (the program builds its windows before the theme's fonts are loaded).
TEST(GuidedTourOverlay, TheCardsLabelsUseTheApplicationsFontWhicheverCameFirst) {
  const QString sheet = qApp->styleSheet();
  const QPalette palette = qApp->palette();
  const QFont font = QApplication::font();
  for (const bool themeFirst : {true, false}) {
    SCOPED_TRACE(themeFirst ? "theme first" : "overlay first");
    qApp->setStyleSheet(sheet);
    QApplication::setFont(font);
    if (themeFirst) applyApplicationTheme(obsidianHybridStyle());
    TourFixture f;
    if (!themeFirst) {
      applyApplicationTheme(obsidianHybridStyle());
      f.overlay->applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
    }
    f.tours().startStrategyTour(0);
    f.settle();
    const QString family = QApplication::font().family();
    ASSERT_NE(family, font.family()) << "the theme's font is not the platform's default";
    for (const char* name : {"tourCounter", "tourTitle", "tourDescription"}) {
      auto* label = f.overlay->card()->findChild<QLabel*>(QString::fromLatin1(name));
      ASSERT_NE(label, nullptr) << name;
      label->ensurePolished();
      EXPECT_EQ(QFontInfo(label->font()).family(), QFontInfo(QApplication::font()).family()) << name;
    }
    auto* title = f.overlay->card()->findChild<QLabel*>(QStringLiteral("tourTitle"));
    auto* description = f.overlay->card()->findChild<QLabel*>(QStringLiteral("tourDescription"));
    EXPECT_TRUE(title->font().bold());
    EXPECT_GT(QFontInfo(title->font()).pixelSize(), QFontInfo(description->font()).pixelSize());
  }
  qApp->setStyleSheet(sheet);
  qApp->setPalette(palette);
  QApplication::setFont(font);
}

// Pictures of the card for a person to look at: ZEDEVID_TOUR_SHOTS=<folder>.
TEST(GuidedTourOverlay, PicturesInEachLanguageAndSize) {
  const char* folder = std::getenv("ZEDEVID_TOUR_SHOTS");
  if (folder == nullptr) GTEST_SKIP() << "ZEDEVID_TOUR_SHOTS names no folder";
  // The program's dark theme, as a trader sees it.
  const QString sheet = qApp->styleSheet();
  const QPalette palette = qApp->palette();
  applyApplicationTheme(obsidianHybridStyle());
  for (Language l : {Language::en, Language::fr, Language::ru}) {
    for (QSize size : {QSize(1280, 720), QSize(1440, 900)}) {
      TourFixture f(l, size);
      for (int step : {0, 1, 5, 9, 10}) {
        f.tours().startStrategyTour(step);
        f.settle();
        const std::string name = std::string(folder) + "/tour-" + std::to_string(static_cast<int>(l)) + "-" +
                                 std::to_string(size.width()) + "-" + std::to_string(step) + ".png";
        f.host->grab().save(QString::fromStdString(name));
      }
    }
  }
  qApp->setStyleSheet(sheet);
  qApp->setPalette(palette);
}

}  // namespace guided_tour_overlay_test
}  // namespace zedevid

namespace zedevid {
namespace {

// The tour ends on the backtest button whether or not the trader built the rules it described, so
// its last card tells what to do next instead of calling the strategy finished.
TEST(GuidedTourSteps, TheStrategyToursLastCardClaimsNoFinishedStrategy) {
  const GuidedTourStep last = strategyCreationTourSteps().back();
  EXPECT_EQ(last.targetId, "forge_btn_backtest");
  for (const std::string_view claim : {"is complete", "est complète", "готова"}) {
    for (Language l : {Language::en, Language::fr, Language::ru}) {
      EXPECT_EQ(last.description.in(l).find(claim), std::string_view::npos) << languageCode(l) << ": " << last.description.in(l);
    }
  }
}

}  // namespace
}  // namespace zedevid
