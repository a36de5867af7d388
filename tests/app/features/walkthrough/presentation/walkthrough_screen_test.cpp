// The walkthrough screen offscreen: the keys and the action bar drive the steps, back on the first
// step skips and Right on the last completes, the frame follows the window's size class, and the
// illustrations draw what they promise (and nothing they cannot measure).

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "app/core/state/core_providers.h"
#include "app/core/theme/app_theme_style.h"
#include "app/features/walkthrough/application/walkthrough_controller.h"
#include "app/features/walkthrough/presentation/walkthrough_screen.h"
#include "app/features/walkthrough/presentation/walkthrough_step_views.h"
#include "domain/core/json.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

// Puts the real screen in a window, on a container whose event loop and step controller are
// overridden, and drives it with simulated keys and clicks. Tests look widgets up by object name
// and check their texts along with the recorded events and write counts. The auth write succeeds
// immediately, so a skip or completion has already left by the time the key or click returns. Two
// queues are in play: Qt's own events, which the helpers and tests flush, and the manual loop,
// which moves fades and timeouts only when advanced.
struct ScreenFixture {
  explicit ScreenFixture(QSize size = QSize(1280, 800), Language language = Language::en) {
    container = std::make_unique<ProviderContainer>(
        std::vector<Override>{eventLoopProvider.overrideWithValue(static_cast<EventLoop*>(&loop)),
                              walkthroughStepProvider.overrideWith([this] {
                                WalkthroughController::Dependencies deps;
                                deps.logEvent = [this](AnalyticsEventType type, const Json&) { events.push_back(type); };
                                deps.currentUserId = [] { return std::optional<std::string>("u1"); };
                                deps.markProfileRow = [this](const std::string&) { ++rows; };
                                deps.markAuthMetadata = [this](std::function<void(std::optional<std::string>)> done) {
                                  ++writes;
                                  done(std::nullopt);
                                };
                                return std::make_unique<WalkthroughController>(std::move(deps));
                              })},
        nullptr, &loop);
    window = std::make_unique<QWidget>();
    // The window owns the screen as its Qt parent, so the raw pointer is never deleted here and is
    // valid only while the window lives.
    screen = new WalkthroughScreen(*container, [this] { ++left; }, window.get());
    window->resize(size);
    // No layout ties the screen to the window, so it gets its size separately; the size class
    // depends on it.
    screen->resize(size);
    screen->applyContext(ScreenContext{language, &obsidianHybridStyle()});
    // Must be shown before any lookup, because named() accepts visible widgets only, and a child
    // is visible only when its window is.
    window->show();
    QCoreApplication::processEvents();
    loop.runPending();
  }
  // The screen refers to the container, so the window goes first. Doing this in the body also
  // keeps events alive during the teardown; the implicit member order would destroy that vector
  // before the window and the container.
  ~ScreenFixture() {
    window.reset();
    container.reset();
  }
  int index() { return container->read(walkthroughStepProvider); }
  template <typename T = QWidget>
  T* named(const QString& name) {
    // A widget given to deleteLater stays a child until this event is delivered. Flushing it keeps
    // a replaced widget from being found under the same name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (T* w : screen->findChildren<T*>(name)) {
      // Hidden widgets are passed over, so nullptr means either hidden or absent, and the tests
      // treat both as not shown.
      if (w->isVisible()) return w;
    }
    return nullptr;
  }
  QString text(const char* name) {
    auto* label = named<QLabel>(QString::fromLatin1(name));
    // A label that is not shown gives an empty text, so a comparison fails with a message instead
    // of crashing.
    return label != nullptr ? label->text() : QString();
  }
  // Sent straight to the screen, whichever child has the focus.
  void key(Qt::Key k) { QTest::keyClick(screen, k); }

  ManualEventLoop loop{DateTime::utc(2026, 12, 30, 8)};
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<QWidget> window;
  WalkthroughScreen* screen = nullptr;
  std::vector<AnalyticsEventType> events;
  int rows = 0;
  int writes = 0;
  int left = 0;
};

TEST(WalkthroughScreen, KeysMoveOnAndTheLastStepCompletes) {
  ScreenFixture f;
  // The current step counts as done: step i shows (i + 1) * 25 percent, so the first starts at 25
  // and the last already reads 100.
  const QString progress[] = {QStringLiteral("25% COMPLETED"), QStringLiteral("50% COMPLETED"),
                              QStringLiteral("75% COMPLETED"), QStringLiteral("100% COMPLETED")};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f.index(), i);
    EXPECT_EQ(f.text("walkthroughProgress"), progress[i]);
    EXPECT_EQ(f.text("walkthroughCounter"), QStringLiteral("Step %1 of 4").arg(i + 1));
    // The carousel shows the three other steps, never the current one.
    EXPECT_EQ(f.named(QStringLiteral("walkthroughMiniCard_%1").arg(i)), nullptr);
    int minis = 0;
    for (int j = 0; j < 4; ++j) minis += f.named(QStringLiteral("walkthroughMiniCard_%1").arg(j)) != nullptr ? 1 : 0;
    EXPECT_EQ(minis, 3);
    const bool last = i == 3;
    EXPECT_EQ(f.named(QStringLiteral("walkthroughSkipButton")) != nullptr, !last) << "no bar skip on the last step";
    EXPECT_EQ(f.named<QPushButton>(QStringLiteral("walkthroughPrimary"))->text(),
              last ? QStringLiteral("Launch Cockpit →") : QStringLiteral("Next →"));
    // Alternates the keys, Right from steps 0 and 2 and Return from step 1, to show that both move
    // on. Nothing is pressed on step 3, so arriving there can be told apart from completing.
    if (i < 3) f.key(i % 2 == 0 ? Qt::Key_Right : Qt::Key_Return);
  }
  EXPECT_EQ(f.left, 0);
  f.key(Qt::Key_Right);
  EXPECT_EQ(f.left, 1) << "Right on the last step completes and leaves";
  EXPECT_EQ(f.writes, 1);
  EXPECT_EQ(f.events.back(), AnalyticsEventType::walkthroughCompleted);
}

TEST(WalkthroughScreen, BackOnTheFirstStepAndEscapeSkip) {
  // Each way out gets its own fixture, since one exit ends the walkthrough and the counts must
  // start from zero.
  for (const char* how : {"Left", "back button", "Escape", "header skip"}) {
    ScreenFixture f;
    // A std::string makes the comparisons below compare text rather than pointers.
    const std::string way = how;
    if (way == "Left") f.key(Qt::Key_Left);
    if (way == "Escape") f.key(Qt::Key_Escape);
    if (way == "back button") QTest::mouseClick(f.named<QPushButton>(QStringLiteral("walkthroughBack")), Qt::LeftButton);
    if (way == "header skip") QTest::mouseClick(f.named<QPushButton>(QStringLiteral("walkthroughSkip")), Qt::LeftButton);
    EXPECT_EQ(f.left, 1) << how;
    EXPECT_EQ(f.writes, 1) << how;
    EXPECT_EQ(f.rows, 1) << how;
    EXPECT_EQ(f.events.back(), AnalyticsEventType::walkthroughSkipped) << how;
  }
  // Left on a later step only goes back.
  ScreenFixture f;
  // Jumps from step 0 straight to step 2 through its card, so the following Left has an earlier
  // step to go to.
  QTest::mouseClick(f.named<QPushButton>(QStringLiteral("walkthroughStepCard_2")), Qt::LeftButton);
  EXPECT_EQ(f.index(), 2);
  f.key(Qt::Key_Left);
  EXPECT_EQ(f.index(), 1);
  EXPECT_EQ(f.left, 0);
}

// One width for each size class at a fixed height. From 1280 to 900 the counter and the pill go
// and the two button texts shorten; at 600 the indicator takes the place of the cards, and the
// dots, the carousel and the bar's skip go too.
TEST(WalkthroughScreen, TheFrameFollowsTheSizeClass) {
  struct Case {
    int width;
    bool cards, indicator, counter, dots, carousel, barSkip, pill;
    const char* skip;
    const char* back;
  };
  const Case cases[] = {
      {1280, true, false, true, true, true, true, true, "Skip to Cockpit", "Previous"},
      {900, true, false, false, true, true, true, false, "Skip", "Back"},
      {600, false, true, false, false, false, false, false, "Skip", "Back"},
  };
  for (const Case& c : cases) {
    ScreenFixture f(QSize(c.width, 800));
    EXPECT_EQ(f.named(QStringLiteral("walkthroughStepCard_0")) != nullptr, c.cards) << c.width;
    EXPECT_EQ(f.named(QStringLiteral("walkthroughIndicator")) != nullptr, c.indicator) << c.width;
    EXPECT_EQ(f.named(QStringLiteral("walkthroughCounter")) != nullptr, c.counter) << c.width;
    EXPECT_EQ(f.named(QStringLiteral("walkthroughDot_0")) != nullptr, c.dots) << c.width;
    EXPECT_EQ(f.named(QStringLiteral("walkthroughCarouselTitle")) != nullptr, c.carousel) << c.width;
    EXPECT_EQ(f.named(QStringLiteral("walkthroughSkipButton")) != nullptr, c.barSkip) << c.width;
    // This is the header's skip, expected at all three widths, unlike the action bar's
    // walkthroughSkipButton checked above.
    EXPECT_EQ(f.named<QPushButton>(QStringLiteral("walkthroughSkip"))->text(), QString::fromUtf8(c.skip)) << c.width;
    EXPECT_EQ(f.named<QPushButton>(QStringLiteral("walkthroughBack"))->text(), QString::fromUtf8(c.back)) << c.width;
    auto* illustration = f.named<WalkthroughIllustration>(QStringLiteral("walkthroughIllustration"));
    ASSERT_NE(illustration, nullptr) << c.width;
    EXPECT_EQ(illustration->showsPill(), c.pill) << c.width;
    // Back has to stay usable on step 0, because there it skips the walkthrough.
    EXPECT_TRUE(f.named<QPushButton>(QStringLiteral("walkthroughBack"))->isEnabled()) << "enabled on the first step";
  }
}

TEST(WalkthroughScreen, TheCloneButtonOnlyShowsAPreviewForTwoSeconds) {
  ScreenFixture f;
  // Moves through the controller, not the screen, and the screen must follow: the clone button is
  // then expected on the illustration of step 3.
  f.container->notifier(walkthroughStepProvider).goToStep(3);
  auto* illustration = f.named<WalkthroughIllustration>(QStringLiteral("walkthroughIllustration"));
  ASSERT_NE(illustration, nullptr);
  ASSERT_NE(illustration->cloneButton(), nullptr);
  // Counted after the move, so the event of reaching step 3 is not taken for an effect of the
  // clicks.
  const std::size_t events = f.events.size();
  for (int i = 0; i < 3; ++i) QTest::mouseClick(illustration->cloneButton(), Qt::LeftButton);
  // Searched from the window because named() looks only below the screen.
  auto* message = f.window->findChild<QLabel*>(QStringLiteral("walkthroughPreviewMessage"));
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->text(), QStringLiteral("Interactive preview: Strategy ready to be cloned into Vud Adava."));
  EXPECT_EQ(f.index(), 3);
  EXPECT_EQ(f.events.size(), events) << "nothing else happens";
  EXPECT_EQ(f.writes, 0);
  // Advances the manual clock, so the test does not really wait two seconds.
  f.loop.advance(seconds(2));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Finding no message at all shows that the three clicks left none behind, not just that the
  // first one expired.
  EXPECT_EQ(f.window->findChild<QLabel*>(QStringLiteral("walkthroughPreviewMessage")), nullptr);
}

TEST(WalkthroughScreen, ANewStepFadesInOverAQuarterSecondOnTheClock) {
  ScreenFixture f;
  EXPECT_EQ(f.named(QStringLiteral("walkthroughStepPanel"))->graphicsEffect(), nullptr) << "the first step shows at once";
  f.key(Qt::Key_Right);
  // The cast gives null both when there is no effect and when it is of another kind, so the assert
  // below covers both.
  auto* effect = dynamic_cast<QGraphicsOpacityEffect*>(f.named(QStringLiteral("walkthroughStepPanel"))->graphicsEffect());
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->opacity(), 0);
  f.loop.advance(milliseconds(125));
  // Half of the time has passed, where a linear fade would be at 0.5. A cubic ease-out, for
  // example, would be at 1 - 0.5^3 = 0.875.
  EXPECT_GT(effect->opacity(), 0.8) << "easing out";
  EXPECT_LT(effect->opacity(), 1);
  // Brings the total to 250 ms, where the opacity must be exactly 1 and not merely close to it.
  f.loop.advance(milliseconds(125));
  EXPECT_EQ(effect->opacity(), 1);
}

TEST(WalkthroughEquityCurve, EndsAtTheTopRightAndDrawsNothingOutsideAPositiveFiniteArea) {
  struct Case {
    double w, h;
    bool drawn;
  };
  // Even 1 by 1 is drawn. A zero, negative, infinite or NaN side must give an empty path,
  // whichever side it is.
  const Case cases[] = {{400, 160, true}, {1, 1, true},   {0, 160, false}, {400, 0, false},
                        {-5, 160, false}, {400, -1, false}, {INFINITY, 160, false}, {400, NAN, false}};
  for (const Case& c : cases) {
    const QPainterPath curve = walkthroughEquityCurve(c.w, c.h, false);
    EXPECT_EQ(!curve.isEmpty(), c.drawn) << c.w << "x" << c.h;
    if (!c.drawn) continue;
    // Qt's y grows downwards, so 0.15 of the height is near the top: at 400 by 160 the curve runs
    // from (0, 136) to (400, 24).
    EXPECT_EQ(curve.currentPosition(), QPointF(c.w, 0.15 * c.h));
    EXPECT_EQ(curve.pointAtPercent(0), QPointF(0, 0.85 * c.h));
  }
  const QPainterPath filled = walkthroughEquityCurve(400, 160, true);
  // The line itself starts at 136, so a bottom of 160 shows that the filled form reaches down to
  // the base of the area.
  EXPECT_EQ(filled.boundingRect().bottom(), 160) << "closed along the bottom";
}

TEST(WalkthroughScreen, TextsFollowTheLanguageAndClaimNothingUnmeasured) {
  for (const Language l : {Language::en, Language::fr, Language::ru}) {
    ScreenFixture f(QSize(1280, 800), l);
    for (int step = 0; step < 4; ++step) {
      f.container->notifier(walkthroughStepProvider).goToStep(step);
      // Removes the labels of the step just left, so that a claim found is reported for the right
      // step.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QString all;
      // Takes every label below the screen, hidden ones too, unlike named(). The line break keeps
      // two neighbouring texts from joining into a false match.
      for (QLabel* label : f.screen->findChildren<QLabel*>()) all += label->text() + QStringLiteral("\n");
      for (QPushButton* button : f.screen->findChildren<QPushButton*>()) all += button->text() + QStringLiteral("\n");
      // Every fragment is looked for in all three languages, so a text left untranslated is caught
      // as well.
      for (const char* claim : {"NOMINAL", "НОРМЕ", "99.4", "tick-by-tick", "tick-par-tick", "тик-в-тик"}) {
        EXPECT_FALSE(all.contains(QString::fromUtf8(claim))) << claim << " on step " << step;
      }
    }
    const QString heading = f.text("walkthroughHeading");
    EXPECT_EQ(heading, l == Language::fr   ? QStringLiteral("Maîtrisez Zedevid en 4 Étapes Clés")
                       : l == Language::ru ? QStringLiteral("Освойте Zedevid за 4 ключевых шага")
                                           : QStringLiteral("Master Zedevid in 4 Key Steps"));
  }
}

}  // namespace
}  // namespace zedevid

namespace zedevid {
namespace {

// Pictures of the walkthrough's steps in each language and size class, for looking at; only with
// ZEDEVID_ONBOARDING_SHOTS naming a folder.
TEST(WalkthroughScreen, PicturesInEachLanguageAndSize) {
  const char* folder = std::getenv("ZEDEVID_ONBOARDING_SHOTS");
  // Unset and empty are treated alike. GTEST_SKIP returns from the test, so the folder is never
  // null below.
  if (folder == nullptr || *folder == '\0') GTEST_SKIP() << "ZEDEVID_ONBOARDING_SHOTS names no folder";
  const std::pair<Language, const char*> languages[] = {{Language::en, "en"}, {Language::fr, "fr"}, {Language::ru, "ru"}};
  for (const auto& [language, code] : languages) {
    // Four sizes, three languages and four steps make 48 pictures, with a new fixture for each
    // size and language.
    for (const QSize size : {QSize(1440, 900), QSize(1280, 720), QSize(900, 800), QSize(600, 900)}) {
      ScreenFixture f(size, language);
      for (int step = 0; step < 4; ++step) {
        f.container->notifier(walkthroughStepProvider).goToStep(step);
        // Lets Qt handle the events posted by the step change before the window is grabbed.
        QCoreApplication::processEvents();
        // Steps are numbered from 1 in the name: step 0 in English at 1440 by 900 becomes
        // walkthrough-en-1440x900-1.png.
        f.window->grab().save(QStringLiteral("%1/walkthrough-%2-%3x%4-%5.png")
                                  .arg(QString::fromUtf8(folder), QString::fromLatin1(code))
                                  .arg(size.width())
                                  .arg(size.height())
                                  .arg(step + 1));
      }
    }
  }
}

}  // namespace
}  // namespace zedevid
