// The Triggers tab's canvas board offscreen: a fresh fit on each switch to it, the control bar's
// zoom steps, reset and percentage, a background pan held within the view, the hint chip's
// width class, and the view toggle still usable on a locked strategy.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "app/core/state/core_providers.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategy_editor/presentation/strategy_builder_panel.h"
#include "app/features/strategy_editor/presentation/strategy_canvas_board.h"
#include "app/features/strategy_editor/presentation/strategy_forge_screen.h"
#include "app/support/recording_builder_store.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/supabase_service.h"

namespace zedevid {
namespace strategy_canvas_board_test {

// Opens the whole strategy screen over a manual loop and a recording store, then compares the
// canvas board's transform with what canvasFitAll and canvasResetZoom give for the board's width.
// The strategy built here has a single reason, and the fixture sets it as an override before it
// creates the screen. The board exists only while the canvas view is on, so tests call toggle()
// first and fetch board() again after each switch instead of keeping the pointer.
StrategyByMarket strategyWithReason() {
  StrategyByMarket::Fields f;
  f.id = "s1";
  f.name = "Canvas";
  f.recommendedMarkets = {"EURUSD"};
  ReasonString::Fields r;
  r.id = "r1";
  r.reason = "Long entry";
  f.strategyReasonStringAndCompositeList.set(ReasonString(r), {});
  return StrategyByMarket(f);
}

struct CanvasFixture {
  explicit CanvasFixture(bool locked = false) {
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        eventLoopProvider.overrideWithValue(static_cast<EventLoop*>(&loop)),
        supabaseServiceProvider.overrideWithValue(&gateway),
        strategyBuilderStoreProvider.overrideWithValue(std::static_pointer_cast<StrategyBuilderStore>(store)),
        isStrategyLockedProvider.overrideWith([locked](const std::string&) {
          // Answers at once with the fixed lock state, whichever strategy is asked about.
          return AsyncProvider<bool>("lockedForTest", [locked](Ref&, AsyncSink<bool> sink) { sink.data(locked); });
        })});
    // Set before the screen is built, so the reason is there when the screen first reads the
    // strategy.
    container->notifier(strategyOverrideProvider(StrategyOverrideKey::ofId("s1"))).setOverride(strategyWithReason());
    screen = std::make_unique<StrategyForgeScreen>(*container, "s1");
    screen->applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
    screen->resize(1280, 720);
    screen->show();
    QCoreApplication::processEvents();
  }
  // The screen was given a reference to the container and must be gone before it.
  ~CanvasFixture() {
    screen.reset();
    container.reset();
  }
  StrategyBuilderPanel* panel() { return screen->builderPanel(); }
  StrategyCanvasBoard* board() { return panel()->canvasBoard(); }
  void toggle() {
    panel()->findChild<QPushButton*>(QStringLiteral("viewModeToggle"))->click();
    QCoreApplication::processEvents();
    // processEvents does not carry out deleteLater, so the deferred deletions are sent explicitly.
    // Widgets given up by the switch are then gone before the next lookup.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  QPushButton* hud(const char* name) { return board()->findChild<QPushButton*>(QString::fromLatin1(name)); }

  // The gateway is constructed from the loop, and the container points to both, so this order of
  // declaration matters.
  ManualEventLoop loop{DateTime::utc(2026, 12, 17, 16, 0)};
  SupabaseService gateway{loop};
  std::shared_ptr<testing::RecordingBuilderStore> store = std::make_shared<testing::RecordingBuilderStore>();
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<StrategyForgeScreen> screen;
};

TEST(StrategyCanvasBoard, EachSwitchStartsWithAFitAndTheBarZoomsAndResets) {
  CanvasFixture f;
  ASSERT_EQ(f.board(), nullptr);
  f.toggle();
  ASSERT_NE(f.board(), nullptr);
  auto* reasonArea = f.panel()->findChild<QScrollArea*>(QStringLiteral("reasonArea"));
  EXPECT_TRUE(reasonArea->isHidden());
  // The fit depends on the width, so the laid-out width is read from the board and must be above
  // zero for the comparison to mean anything.
  const double w = f.board()->width();
  ASSERT_GT(w, 0);
  EXPECT_EQ(f.board()->transform(), canvasFitAll(w));
  // The columns live on the board as proxies, with the stored reason.
  ASSERT_NE(f.board()->column(ReasonCategory::buy), nullptr);
  EXPECT_NE(f.board()->column(ReasonCategory::buy)->findChild<QFrame*>(QStringLiteral("reasonCard.r1")), nullptr);

  f.hud("canvasReset")->click();
  EXPECT_EQ(f.board()->transform(), canvasResetZoom(w));
  auto* label = f.board()->findChild<QLabel*>(QStringLiteral("canvasZoomLabel"));
  EXPECT_EQ(toStd(label->text()), "100%");
  for (int i = 0; i < 3; ++i) f.hud("canvasZoomIn")->click();
  // Three steps from 100% fit a factor of 1.2 each: 1.2 cubed is 1.728, shown as 173%.
  EXPECT_EQ(toStd(label->text()), "173%");
  EXPECT_EQ(f.board()->transform().dx, canvasResetZoom(w).dx);  // the origin stays
  // Twenty steps run well past the lower limit, so the scale has to stop at 0.3 and not go on
  // shrinking.
  for (int i = 0; i < 20; ++i) f.hud("canvasZoomOut")->click();
  EXPECT_NEAR(f.board()->transform().scale, 0.3, 1e-9);
  EXPECT_EQ(toStd(label->text()), "30%");

  // Leaves the board on a transform other than the fit, so a view that was carried over to the
  // next switch would be noticed.
  f.board()->setTransform(canvasResetZoom(w));
  f.toggle();  // back to the list
  EXPECT_EQ(f.board(), nullptr);
  EXPECT_FALSE(reasonArea->isHidden());
  f.toggle();
  EXPECT_EQ(f.board()->transform(), canvasFitAll(w));  // a fresh board, a fresh fit
  // The percentage must follow the opening fit too, not just the zoom buttons.
  EXPECT_EQ(toStd(f.board()->findChild<QLabel*>(QStringLiteral("canvasZoomLabel"))->text()),
            canvasZoomLabel(canvasFitAll(w).scale));
}

TEST(StrategyCanvasBoard, ABackgroundPanStopsWithContentStillInView) {
  CanvasFixture f;
  f.toggle();
  f.hud("canvasReset")->click();
  auto* viewport = f.board()->findChild<QGraphicsView*>(QStringLiteral("canvasView"))->viewport();
  const QPoint start(50, 200);  // in the left inset, beside the buy column
  QTest::mousePress(viewport, Qt::LeftButton, {}, start);
  // Ten moves of 400 by 300 add up to 4000 by 3000, far beyond the board, so the pan has to run
  // into its limit.
  for (int step = 1; step <= 10; ++step) {
    const QPointF at(start.x() + step * 400, start.y() + step * 300);
    // A move has no button of its own; the held left button goes into the buttons argument, which
    // marks the move as a drag.
    QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
  }
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, start + QPoint(4000, 3000));
  const CanvasTransform t = f.board()->transform();
  EXPECT_EQ(t.scale, 1.0);
  // The shift stops 100 short of the board's size on each axis: on a board 900 wide, dx ends at
  // 800 however far the mouse goes.
  EXPECT_EQ(t.dx, f.board()->width() - 100);
  EXPECT_EQ(t.dy, f.board()->height() - 100);
}

TEST(StrategyCanvasBoard, TheHintChipShowsFrom650AndALockedStrategyKeepsTheToggle) {
  CanvasFixture f(true);
  auto* toggle = f.panel()->findChild<QPushButton*>(QStringLiteral("viewModeToggle"));
  EXPECT_TRUE(toggle->isEnabled());
  f.toggle();
  ASSERT_NE(f.board(), nullptr);
  auto* hint = f.board()->findChild<QLabel*>(QStringLiteral("canvasHint"));
  // The limit is inclusive: the hint shows at 650 and is hidden at 649.
  f.board()->resize(650, 500);
  QCoreApplication::processEvents();
  EXPECT_FALSE(hint->isHidden());
  f.board()->resize(649, 500);
  QCoreApplication::processEvents();
  EXPECT_TRUE(hint->isHidden());
  // Nothing on the board edits a locked strategy.
  auto* add = f.board()->column(ReasonCategory::buy)->findChild<QPushButton*>(QStringLiteral("addReason.buy"));
  // The add button still exists on a locked strategy and is merely hidden, so the test asks about
  // its visibility and not its absence.
  ASSERT_NE(add, nullptr);
  EXPECT_FALSE(add->isVisibleTo(f.board()));
}

}  // namespace strategy_canvas_board_test
}  // namespace zedevid
