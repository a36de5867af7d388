// Bar replay over the chart view offscreen, by object name, on the fake clock: the replay button
// opens the choice of the start bar (highlighted select button, the cut layer, the bar's time on
// the badge), taps left of the first and right of the last bar start at those bars, play and step
// at the last bar only pause, a new speed while playing sets the pace at once and while paused
// only the label, exactly one speed is checked, and the exit hides everything and resets "1x".

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <cstdlib>

#include "app/core/widgets/qt_text.h"
#include "app/features/chart/chart_fakes.h"
#include "app/features/chart/presentation/chart_replay_toolbar.h"
#include "app/features/chart/presentation/chart_view.h"

namespace zedevid {
namespace {

using namespace chart_testing;

struct ReplayViewFixture {
  ReplayViewFixture() {
    chart.load(history);
    services.loop = &chart.loop;
    controller = std::shared_ptr<ChartController>(chart.controller.get(), [](ChartController*) {});
    view = new ChartView(controller, services, {}, {}, &host);
    host.resize(1280, 720);
    view->resize(1280, 720);
    host.show();
    QApplication::processEvents();
    view->applyContext(ScreenContext{});
  }
  template <class T = QWidget>
  T* find(const char* name) const {
    return view->findChild<T*>(QString::fromLatin1(name));
  }
  void click(const char* name) {
    auto* b = find<QToolButton>(name);
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  ChartReplayCutOverlay* overlay() const { return view->findChild<ChartReplayCutOverlay*>(QStringLiteral("chartReplayCutOverlay")); }
  void pointAt(double x) {
    QMouseEvent move(QEvent::MouseMove, QPointF(x, 200), overlay()->mapToGlobal(QPointF(x, 200)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(overlay(), &move);
  }
  void tapAt(double x) { QTest::mouseClick(overlay(), Qt::LeftButton, {}, QPoint(static_cast<int>(x), 200)); }
  const ReplayState& state() const { return chart.replay->state(); }
  QAction* speedAction(const char* label) const {
    return find<QMenu>("replaySpeedMenu")->findChild<QAction*>(QStringLiteral("replaySpeed_") + QString::fromLatin1(label));
  }
  int checkedSpeeds() const {
    int n = 0;
    for (QAction* a : find<QMenu>("replaySpeedMenu")->actions()) n += a->isChecked() ? 1 : 0;
    return n;
  }

  // 200 four-hour bars, the newest opening at 10:00 on 4 March 2024.
  std::vector<Candle> history = bars(kTen.subtract(hours(4 * 199)), 200, Resolution::HOUR_4);
  Fixture chart{Resolution::HOUR_4, SupportedBroker::binance, true};
  QWidget host;
  ChartViewServices services;
  std::shared_ptr<ChartController> controller;
  ChartView* view = nullptr;
};

TEST(ChartReplayToolbar, TheCutPicksTheBarUnderTheTapAndTapsPastEitherEndStartAtTheEnds) {
  ReplayViewFixture f;
  auto* toolbar = f.find("chartReplayToolbar");
  ASSERT_NE(toolbar, nullptr);
  ASSERT_NE(f.overlay(), nullptr);
  EXPECT_FALSE(toolbar->isVisible());
  EXPECT_FALSE(f.overlay()->isVisible());

  f.click("replayButton");
  EXPECT_TRUE(f.state().isActive);
  EXPECT_TRUE(f.state().isSelectingStartBar);
  EXPECT_TRUE(toolbar->isVisible());
  EXPECT_TRUE(f.overlay()->isVisible());
  EXPECT_TRUE(f.find("replaySelectBarButton")->property("selecting").toBool());
  EXPECT_EQ(f.find<QLabel>("replayResolutionLabel")->text(), QStringLiteral("4h"));
  // The toolbar floats inside the canvas, centred.
  const QRect bar = toolbar->geometry();
  const QWidget* canvas = toolbar->parentWidget();
  EXPECT_GE(bar.left(), 0);
  EXPECT_LE(bar.right(), canvas->width());
  EXPECT_NEAR(bar.center().x(), canvas->width() / 2, 2);
  EXPECT_LT(bar.bottom(), canvas->height());

  // Pressing select again while choosing changes nothing.
  const ReplayState before = f.state();
  f.click("replaySelectBarButton");
  EXPECT_EQ(f.state(), before);

  // Half the bars before the first one are in view, then the view past the last one.
  const chart::Rect area = f.controller->chart()->panels().front().graphArea;
  ASSERT_GT(area.width, 0);
  f.controller->chart()->pointViewport().setRange({-50, 50}, false);
  f.pointAt(area.left + 5);
  EXPECT_EQ(f.overlay()->badgeText(), QStringLiteral("Re: Wed 31 Jan '24 06:00"));  // the first bar
  // The pointer leaving the chart takes the cut away; back over it, the cut returns.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(f.overlay(), &leave);
  EXPECT_EQ(f.overlay()->hoverPosition(), std::nullopt);
  EXPECT_EQ(f.overlay()->badgeText(), QString());
  f.pointAt(area.left + 5);
  EXPECT_FALSE(f.overlay()->badgeText().isEmpty());
  f.tapAt(area.left + 5);
  EXPECT_FALSE(f.state().isSelectingStartBar);
  EXPECT_EQ(f.overlay()->hoverPosition(), std::nullopt);
  EXPECT_EQ(f.state().currentStepIndex, 0);
  EXPECT_EQ(f.controller->feed().length(), 1u);
  // Chosen: the layer lets the pointer through to the chart again.
  EXPECT_TRUE(f.overlay()->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_TRUE(f.overlay()->isVisible());  // the watermark stays while replaying

  // Out and in again: the choice over the whole chart.
  f.click("replayButton");
  ASSERT_FALSE(f.state().isActive);
  f.chart.loop.runPending();
  QApplication::processEvents();
  ASSERT_EQ(f.controller->chart()->data().rowCount(), 200u);
  f.click("replayButton");
  ASSERT_TRUE(f.state().isSelectingStartBar);
  f.controller->chart()->pointViewport().setRange({150, 250}, false);
  f.pointAt(area.right() - 2);
  EXPECT_EQ(f.overlay()->badgeText(), QStringLiteral("Re: Mon 04 Mar '24 10:00"));  // the newest bar
  f.tapAt(area.right() - 2);
  EXPECT_EQ(f.state().currentStepIndex, 199);
  EXPECT_EQ(f.controller->feed().length(), 200u);

  // At the last bar play leaves the replay paused and a step changes nothing.
  f.click("replayPlayButton");
  EXPECT_FALSE(f.state().isPlaying);
  f.click("replayStepButton");
  EXPECT_EQ(f.state().currentStepIndex, 199);
  EXPECT_FALSE(f.state().isPlaying);
}

TEST(ChartReplayToolbar, ANewSpeedWhilePlayingSetsThePaceAtOnceAndWhilePausedOnlyTheLabel) {
  ReplayViewFixture f;
  f.controller->startReplayAtBarIndex(10);
  ASSERT_EQ(f.state().currentStepIndex, 10);
  auto* play = f.find<QToolButton>("replayPlayButton");
  auto* speed = f.find<QToolButton>("replaySpeedButton");
  EXPECT_EQ(speed->text(), QStringLiteral("1x"));
  EXPECT_EQ(play->toolTip(), QStringLiteral("Play"));
  EXPECT_EQ(f.checkedSpeeds(), 1);
  EXPECT_TRUE(f.speedAction("1x")->isChecked());

  f.click("replayPlayButton");
  EXPECT_TRUE(f.state().isPlaying);
  EXPECT_EQ(play->toolTip(), QStringLiteral("Pause"));
  f.chart.loop.advance(milliseconds(600));
  EXPECT_EQ(f.state().currentStepIndex, 10);
  f.speedAction("10x")->trigger();
  EXPECT_EQ(speed->text(), QStringLiteral("10x"));
  EXPECT_EQ(f.checkedSpeeds(), 1);
  EXPECT_TRUE(f.speedAction("10x")->isChecked());
  // The 1x tick 400 ms away no longer comes: the pace is 100 ms from now.
  f.chart.loop.advance(milliseconds(100));
  EXPECT_EQ(f.state().currentStepIndex, 11);
  f.chart.loop.advance(milliseconds(900));
  EXPECT_EQ(f.state().currentStepIndex, 20);

  f.click("replayPlayButton");  // pause
  EXPECT_FALSE(f.state().isPlaying);
  f.speedAction("2x")->trigger();
  EXPECT_EQ(speed->text(), QStringLiteral("2x"));
  f.chart.loop.advance(seconds(5));
  EXPECT_EQ(f.state().currentStepIndex, 20);
  f.click("replayStepButton");
  EXPECT_EQ(f.state().currentStepIndex, 21);
  f.click("replayToRealTimeButton");
  EXPECT_EQ(f.state().currentStepIndex, 199);
  EXPECT_EQ(f.controller->feed().length(), 200u);
}

TEST(ChartReplayToolbar, ExitHidesTheReplayRestoresTheChartAndResetsTheSpeed) {
  struct Case {
    const char* exitBy;
  };
  for (const Case c : {Case{"replayExitButton"}, Case{"replayButton"}}) {
    ReplayViewFixture f;
    f.controller->startReplayAtBarIndex(50);
    f.speedAction("5x")->trigger();
    f.click("replayPlayButton");
    f.chart.loop.advance(milliseconds(400));
    EXPECT_EQ(f.state().currentStepIndex, 52) << c.exitBy;
    f.click(c.exitBy);
    EXPECT_FALSE(f.state().isActive) << c.exitBy;
    EXPECT_EQ(f.state().speed, ReplaySpeed::normal) << c.exitBy;
    EXPECT_EQ(f.controller->feed().length(), 200u) << c.exitBy;
    EXPECT_FALSE(f.find("chartReplayToolbar")->isVisible()) << c.exitBy;
    EXPECT_FALSE(f.overlay()->isVisible()) << c.exitBy;
    f.chart.loop.advance(seconds(2));  // no tick left behind
    EXPECT_EQ(f.controller->feed().length(), 200u) << c.exitBy;
    f.click("replayButton");
    EXPECT_EQ(f.find<QToolButton>("replaySpeedButton")->text(), QStringLiteral("1x")) << c.exitBy;
    EXPECT_TRUE(f.speedAction("1x")->isChecked()) << c.exitBy;
  }
}

TEST(ChartReplayToolbar, TextsFollowTheLanguage) {
  struct Case {
    Language language;
    const char* select;
    const char* play;
    const char* exit;
  };
  const Case cases[] = {{Language::en, "Select bar", "Play", "Exit Replay Mode"},
                        {Language::fr, "Sélectionner la barre", "Lecture", "Quitter le mode Replay"},
                        {Language::ru, "Выбрать бар", "Воспроизвести", "Выйти из режима воспроизведения"}};
  ReplayViewFixture f;
  f.click("replayButton");
  for (const auto& c : cases) {
    ScreenContext context;
    context.language = c.language;
    f.view->applyContext(context);
    EXPECT_EQ(f.find<QToolButton>("replaySelectBarButton")->toolTip(), QString::fromUtf8(c.select));
    EXPECT_TRUE(f.find<QToolButton>("replaySelectBarButton")->text().contains(QString::fromUtf8(c.select)));
    EXPECT_EQ(f.find<QToolButton>("replayPlayButton")->toolTip(), QString::fromUtf8(c.play));
    EXPECT_EQ(f.find<QToolButton>("replayExitButton")->toolTip(), QString::fromUtf8(c.exit));
    // The toolbar fits its texts inside the chart.
    auto* toolbar = f.find("chartReplayToolbar");
    EXPECT_GE(toolbar->width(), toolbar->sizeHint().width()) << c.select;
    EXPECT_LE(toolbar->geometry().right(), toolbar->parentWidget()->width());
    if (const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR")) {
      for (const QSize size : {QSize(1280, 720), QSize(1440, 900), QSize(767, 600)}) {
        f.host.resize(size);
        f.view->resize(size);
        QApplication::processEvents();
        f.pointAt(size.width() / 3.0);
        const QString name = QStringLiteral("%1/chart-replay-%2-%3.png").arg(QString::fromUtf8(dir)).arg(static_cast<int>(c.language)).arg(size.width());
        f.view->grab().save(name);
      }
    }
  }
}

}  // namespace
}  // namespace zedevid
