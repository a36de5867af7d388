// The panel containers under a real pointer: a drag on each grab strip moves the panes within their
// minimums, and only the bottom and side panels report a drag end, once per drag, the bottom panel
// only after a height was set.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "app/features/workspace/presentation/resizable_panels.h"
#include "app/features/workspace/presentation/strategy_report_panel.h"
#include "app/features/workspace/presentation/workspace_draggable_sheet.h"
#include "app/features/workspace/presentation/workspace_side_panels.h"

namespace zedevid {
namespace {

// At a point of the screen: the strip moves under the pointer while it is dragged.
void send(QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButtons held) {
  // The local position is worked out anew for each event from where the target stands now. A strip
  // that shifted after the last move therefore gets another local point for the same global one,
  // as it would under a real pointer.
  QMouseEvent event(type, QPointF(target->mapFromGlobal(global)), QPointF(global), Qt::LeftButton, held, Qt::NoModifier);
  // sendEvent delivers before it returns, so the callers can check sizes straight after a drag
  // without running the event loop. It also leaves the event with the caller, which is why a stack
  // object will do.
  QApplication::sendEvent(target, &event);
}

// Press in the strip's middle, move by each step in turn, release.
void drag(QWidget* strip, const std::vector<QPoint>& steps) {
  // A failed ASSERT leaves this helper but not the test that called it; the test goes on with its
  // own checks, which then see a layout that was not dragged.
  ASSERT_NE(strip, nullptr);
  // Taken once, in screen coordinates, before anything moves. The steps add up from here, so {0,
  // -20} then {0, -40} puts the pointer 60 above the press.
  QPoint at = strip->mapToGlobal(strip->rect().center());
  send(strip, QEvent::MouseButtonPress, at, Qt::LeftButton);
  for (const QPoint& step : steps) {
    at += step;
    send(strip, QEvent::MouseMove, at, Qt::LeftButton);
  }
  // The buttons passed are those still held after the event: left for the press and the moves,
  // none for the release.
  send(strip, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

TEST(ResizablePanels, BottomPanelDragsWithinItsRangeAndReportsOnce) {
  std::vector<double> reported;
  auto* main = new QWidget;
  QWidget* content = nullptr;
  ResizableBottomPanel panel(
      main,
      [&](const BottomPanelCommands&, QWidget* parent) {
        content = new QWidget(parent);
        content->setObjectName(QStringLiteral("reportBody"));
        // The body is built with the parent the panel hands over, and the outer pointer keeps it
        // so the test can measure it later.
        return content;
      },
      0.3, [&](double ratio) { reported.push_back(ratio); });
  panel.resize(600, 800);
  panel.show();
  auto* strip = panel.findChild<QWidget*>(QStringLiteral("bottomPanelGrabStrip"));
  // With a ratio of 0.3 the panel takes 240 of 800 and leaves 560. The strip's 10 come out of the
  // panel's own 240, hence 230 for the content.
  EXPECT_EQ(main->height(), 560);
  EXPECT_EQ(strip->geometry(), QRect(0, 0, 600, 10));
  EXPECT_EQ(content->height(), 230);

  // No steps: a press and a release without a move between them.
  drag(strip, {});
  EXPECT_TRUE(reported.empty()) << "no height was set yet";
  drag(strip, {{0, -20}, {0, -40}});
  ASSERT_EQ(reported.size(), 1U);
  // The panel grew from 240 by 20 and 40 to 300. The ratio is taken against the full height of
  // 800, strip included, and two moves within one drag still give one report.
  EXPECT_NEAR(reported[0], 300.0 / 800, 1e-9);
  EXPECT_EQ(main->height(), 500);
  drag(strip, {{0, -900}});
  EXPECT_EQ(main->height(), 200) << "the main content keeps 200";
  drag(strip, {{0, 2000}});
  EXPECT_EQ(main->height(), 700) << "the panel keeps 100";
  ASSERT_EQ(reported.size(), 3U);
  // The clamped height is what gets reported, not the pointer's travel: a pull of 2000 down ends
  // at 100, so 0.125.
  EXPECT_NEAR(reported[2], 100.0 / 800, 1e-9);

  panel.commands().onMinimize();
  EXPECT_TRUE(strip->isHidden());
  // Minimised, the panel is 48 high, and 800 - 48 leaves 752. With the strip hidden the content
  // starts at the panel's top edge and fills those 48.
  EXPECT_EQ(main->height(), 752);
  EXPECT_EQ(content->geometry(), QRect(0, 0, 600, 48));
  panel.commands().onMaximize();
  EXPECT_EQ(content->height(), 800);
  // The content spans the full 800 while the main widget still has its minimum of 200, so the two
  // overlap here and their heights do not add up to the panel's.
  EXPECT_EQ(main->height(), 200);
  panel.commands().onRestore();
  EXPECT_EQ(main->height(), 700) << "back to the height the drag left";
  EXPECT_FALSE(strip->isHidden());
  EXPECT_EQ(reported.size(), 3U) << "a restore is not reported";
}

TEST(ResizablePanels, LeftPaneKeepsItsMinimumsAndFollowsItsContent) {
  auto* left = new QWidget;
  auto* main = new QWidget;
  ResizableLeftPanel panel(left, main);
  panel.resize(500, 400);
  panel.show();
  // 500 cannot hold both panes at their usual minimums: the main pane gets its 300, the strip 10,
  // and the left pane the remaining 190. When space runs out, it is the left pane that gives way.
  EXPECT_EQ(left->width(), 190);
  EXPECT_EQ(main->width(), 300);

  panel.resize(1610, 400);
  // The squeezed 190 was not stored as the pane's width; more room brings it to 400.
  EXPECT_EQ(left->width(), 400);
  auto* strip = panel.findChild<QWidget*>(QStringLiteral("leftPanelGrabStrip"));
  EXPECT_EQ(strip->geometry(), QRect(400, 0, 10, 400));
  drag(strip, {{150, 0}, {50, 0}});
  EXPECT_EQ(left->width(), 600);
  // 400 + 150 + 50 gives 600, the strip takes the next 10, and the main pane has the other 1000 of
  // 1610.
  EXPECT_EQ(main->geometry(), QRect(610, 0, 1000, 400));
  drag(strip, {{-3000, 0}});
  EXPECT_EQ(left->width(), 300);

  left->hide();
  // Hiding the left widget itself is enough: the container notices, hides the strip and gives the
  // main pane the strip's 10 as well.
  EXPECT_EQ(main->geometry(), QRect(0, 0, 1610, 400));
  EXPECT_TRUE(strip->isHidden());
  left->show();
  EXPECT_EQ(left->width(), 300) << "the pane comes back at the width it had";
  EXPECT_EQ(main->x(), 310);
}

TEST(ResizablePanels, SidePaneRaisedOnlyByTheFirstDrag) {
  std::vector<double> reported;
  auto* main = new QWidget;
  auto* side = new QWidget;
  ResizableSidePanel panel(main, side, 0.1, [&](double ratio) { reported.push_back(ratio); });
  panel.resize(1010, 400);
  panel.show();
  // The share applies to the width without the strip: 0.1 of 1010 - 10 is 100.
  EXPECT_EQ(side->width(), 100) << "a stored share under the minimum is shown as it is";
  auto* strip = panel.findChild<QWidget*>(QStringLiteral("sidePanelGrabStrip"));
  // One pixel to the right asks for 99, and the drag's minimum lifts that to 250. The direction
  // would narrow the pane, so the widening comes from the clamp alone.
  drag(strip, {{1, 0}});
  EXPECT_EQ(side->width(), 250);
  EXPECT_EQ(main->width(), 750);
  ASSERT_EQ(reported.size(), 1U);
  EXPECT_NEAR(reported[0], 0.25, 1e-9);
  drag(strip, {{-100, 0}, {-100, 0}});
  EXPECT_EQ(side->width(), 450);
  ASSERT_EQ(reported.size(), 2U);
  // Leftward moves widen this pane: 250 + 200 is 450, reported against 1000, the width without the
  // strip.
  EXPECT_NEAR(reported[1], 0.45, 1e-9);
}

// The workspace's nesting: the builder's side pane around the ticket's left pane around a chart row
// of the chart and the depth ladder. Whatever opens, the chart keeps its minimum and sits wholly left
// of the ladder; the side pane narrows first, never under its own minimum.
TEST(ResizablePanels, TheChartKeepsItsWidthBesideTheTicketTheLadderAndTheBuilder) {
  const struct {
    int width;
    bool ticket;
    bool ladder;
    bool builder;
    int side;  // the builder pane's width, when it shows
  } cases[] = {
      {1280, true, true, true, 300},  {1280, false, true, true, 445}, {1280, true, false, true, 445},
      {1280, true, true, false, 0},   {1440, true, true, true, 460},  {1440, false, false, true, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " ticket " << c.ticket << " ladder " << c.ladder << " builder " << c.builder);
    auto* ticket = new QWidget;
    auto* row = new QWidget;
    auto* chart = new QWidget(row);
    chart->setMinimumWidth(static_cast<int>(kWorkspaceChartMinWidth));
    auto* ladder = new QWidget(row);
    ladder->setFixedWidth(240);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    line->addWidget(chart, 1);
    line->addWidget(ladder);
    auto* builder = new QWidget;
    auto* left = new ResizableLeftPanel(ticket, row);
    ResizableSidePanel panel(left, builder, kSidePanelDefaultRatio, {});
    ladder->hide();
    panel.resize(c.width, 600);
    panel.show();
    // The row is arranged by a QHBoxLayout, which does its work on posted events, so the loop must
    // run before the first layout stands, and again after the visibility changes below.
    QApplication::processEvents();
    // Opened after the first layout, as the trader does.
    ticket->setVisible(c.ticket);
    ladder->setVisible(c.ladder);
    builder->setVisible(c.builder);
    QApplication::processEvents();
    EXPECT_GE(chart->width(), static_cast<int>(kWorkspaceChartMinWidth));
    // Where the side pane's grab strip starts, or the panel's edge.
    const int end = c.builder ? builder->x() - 10 : c.width;
    // The chart sits two containers deep, so its right edge is mapped to the outer panel before it
    // is compared with the side pane's position.
    EXPECT_LE(chart->mapTo(&panel, QPoint(chart->width(), 0)).x(), end);
    if (c.ladder) {
      // QRect::right() is the last pixel inside, x + width - 1. Neighbours that just touch
      // therefore meet this limit exactly, and one pixel of overlap fails it.
      EXPECT_LE(chart->geometry().right(), ladder->geometry().left() - 1) << "the price axis stays clear of the ladder";
      EXPECT_LE(ladder->mapTo(&panel, QPoint(ladder->width(), 0)).x(), end);
    }
    if (c.builder) {
      // The shares do not always come to whole pixels, as with 444.5 for 0.35 of 1270, so a
      // difference of one is allowed.
      EXPECT_NEAR(builder->width(), c.side, 1);
      EXPECT_EQ(builder->geometry().right(), c.width - 1);
    }
    if (c.ticket) {
      EXPECT_GE(ticket->width(), static_cast<int>(kLeftPanelMinWidth));
    }
  }
}

TEST(ResizablePanels, BottomPanelWithHiddenContentGivesTheMainContentAllAndStartsAgainFromItsRatio) {
  auto* main = new QWidget;
  QWidget* content = nullptr;
  std::vector<BottomPanelState> states;
  ResizableBottomPanel panel(
      main,
      [&](const BottomPanelCommands&, QWidget* parent) {
        content = new QWidget(parent);
        return content;
      },
      0.3, nullptr);
  panel.setOnStateChanged([&](const BottomPanelState& state) { states.push_back(state); });
  panel.resize(600, 800);
  panel.show();
  // Leaves a dragged height of 340, and the minimise comes on top of it. Both must be gone when
  // the content is shown again.
  drag(panel.findChild<QWidget*>(QStringLiteral("bottomPanelGrabStrip")), {{0, -100}});
  panel.commands().onMinimize();
  EXPECT_EQ(main->height(), 752);

  content->hide();
  EXPECT_EQ(main->geometry(), QRect(0, 0, 600, 800));
  EXPECT_TRUE(panel.findChild<QWidget*>(QStringLiteral("bottomPanelBody"))->isHidden());
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back(), BottomPanelState{}) << "the header hears that the flags were dropped";
  panel.setInitialHeightRatio(0.5);
  content->show();
  // Half of 800, from the ratio given while the content was hidden; a kept drag would give 460 and
  // a kept minimise 752.
  EXPECT_EQ(main->height(), 400) << "neither the minimise nor the dragged height outlives the panel";
  EXPECT_EQ(panel.panelState(), BottomPanelState{});
}

TEST(ResizablePanels, SidePaneShownAgainStartsFromTheShareGivenMeanwhile) {
  auto* main = new QWidget;
  auto* side = new QWidget;
  ResizableSidePanel panel(main, side, 0.35, nullptr);
  panel.resize(1010, 400);
  panel.show();
  EXPECT_EQ(side->width(), 350);
  panel.setInitialWidthRatio(0.5);
  EXPECT_EQ(side->width(), 350) << "a shown pane keeps its share";
  drag(panel.findChild<QWidget*>(QStringLiteral("sidePanelGrabStrip")), {{-50, 0}});
  EXPECT_EQ(side->width(), 400);
  side->hide();
  EXPECT_EQ(main->width(), 1010);
  side->show();
  // 0.5 of 1000. The share set earlier had no effect on the shown pane but was remembered, and
  // hiding dropped the dragged 400.
  EXPECT_EQ(side->width(), 500);
  EXPECT_EQ(main->width(), 500);
}

StrategyByMarket strategyWithId(const std::string& id) {
  Json json = Json::object();
  json["id"] = id;
  json["name"] = "S";
  return StrategyByMarket::fromMap(json);
}

TEST(BuilderPaneChoice, FollowsTheMarketsStrategyAndTheRouteOnlyWithoutAMarket) {
  struct Case {
    std::optional<std::string> epic;
    std::optional<std::string> attachedId;
    std::optional<std::string> route;
    BuilderPaneContent content;
    std::string strategyId;
  };
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, std::nullopt, BuilderPaneContent::noStrategySelected, ""},
      {std::nullopt, std::nullopt, "r1", BuilderPaneContent::editor, "r1"},
      {"BTCUSDT", std::nullopt, "r1", BuilderPaneContent::loading, ""},
      {"BTCUSDT", "none", "r1", BuilderPaneContent::noStrategyAttached, ""},
      {"BTCUSDT", "s7", "r1", BuilderPaneContent::editor, "s7"},
  };
  for (const Case& c : cases) {
    std::optional<StrategyByMarket> attached;
    // No attached id leaves the optional empty, which with a market means still loading. A
    // strategy whose id is "none" is a loaded answer that nothing is attached. In both cases the
    // route's "r1" is ignored.
    if (c.attachedId) attached = strategyWithId(*c.attachedId);
    const BuilderPaneChoice choice = chooseBuilderPane(c.epic, attached, c.route);
    EXPECT_EQ(choice.content, c.content) << c.epic.value_or("-") << " " << c.attachedId.value_or("-");
    EXPECT_EQ(choice.strategyId, c.strategyId);
  }
}

TEST(ResizablePanels, ReportHeaderButtonsDriveTheBottomPanelAndFollowItsFlags) {
  auto* main = new QWidget;
  StrategyReportWidget* report = nullptr;
  int closed = 0;
  ResizableBottomPanel panel(
      main,
      [&](const BottomPanelCommands& commands, QWidget* parent) {
        report = new StrategyReportWidget(commands, [&] { ++closed; }, {}, parent);
        return report;
      },
      0.3, nullptr);
  // Closes the loop: the header's buttons call the panel's commands, and the panel sends its new
  // flags back for the header to choose its buttons. The pointer is captured by reference and read
  // when a state arrives.
  panel.setOnStateChanged([&](const BottomPanelState& state) { report->setPanelState(state); });
  report->applyContext(ScreenContext{});
  panel.resize(600, 800);
  panel.show();
  auto button = [&](const char* name) { return report->findChild<QPushButton*>(QString::fromLatin1(name)); };
  // isVisible() is true only when the ancestors are shown too, so these checks depend on
  // panel.show() having run.
  auto shown = [&](const char* name) { return button(name)->isVisible(); };
  EXPECT_TRUE(shown("strategyReportMinimize"));
  EXPECT_TRUE(shown("strategyReportMaximize"));
  EXPECT_FALSE(shown("strategyReportRestore"));
  EXPECT_EQ(button("strategyReportMinimize")->toolTip(), QStringLiteral("Minimize"));
  QTest::mouseClick(button("strategyReportMinimize"), Qt::LeftButton);
  EXPECT_EQ(main->height(), 752);
  EXPECT_FALSE(shown("strategyReportMinimize"));
  EXPECT_TRUE(shown("strategyReportRestore"));
  EXPECT_TRUE(report->findChild<QWidget*>(QStringLiteral("strategyReportHeader"))->isVisible()) << "the header stays";
  // Minimised, the header keeps only the title, restore and close.
  EXPECT_FALSE(shown("strategyReportMaximize"));
  EXPECT_TRUE(shown("strategyReportClose"));
  EXPECT_TRUE(report->findChild<QWidget*>(QStringLiteral("strategyReportTitle"))->isVisible());
  QTest::mouseClick(button("strategyReportRestore"), Qt::LeftButton);
  // Nothing was dragged in this test, so restoring goes back to the 0.3 ratio: 240 for the panel,
  // 560 above it.
  EXPECT_EQ(main->height(), 560);
  QTest::mouseClick(button("strategyReportMaximize"), Qt::LeftButton);
  EXPECT_EQ(report->height(), 800);
  EXPECT_FALSE(shown("strategyReportMaximize"));
  EXPECT_EQ(button("strategyReportRestore")->toolTip(), QStringLiteral("Restore Strategy Report"));
  QTest::mouseClick(button("strategyReportRestore"), Qt::LeftButton);
  EXPECT_EQ(main->height(), 560);
  EXPECT_FALSE(shown("strategyReportRestore"));
  QTest::mouseClick(button("strategyReportClose"), Qt::LeftButton);
  EXPECT_EQ(closed, 1);
}

TEST(WorkspaceDraggableSheet, HandleTogglesBetweenTheTopAndTheFirstSnapAndTheButtonsFollowTheFlag) {
  QWidget window;
  window.resize(700, 1000);
  auto* area = new QWidget(&window);
  area->setGeometry(0, 100, 700, 800);
  int closed = 0;
  auto* sheet = new WorkspaceDraggableSheet("reportSheet", QStringLiteral("▤"), strategyReportSheetSizes(), [&] { ++closed; }, area,
                                            &window);
  auto* content = new QWidget;
  sheet->setContent(content);
  sheet->applyContext(ScreenContext{});
  window.show();
  sheet->show();
  EXPECT_EQ(content->parentWidget(), sheet);
  // The geometry is in the window's coordinates: the area ends at 100 + 800 = 900, and a sheet of
  // 560 on that edge starts at 340.
  EXPECT_EQ(sheet->geometry(), QRect(0, 340, 700, 560)) << "0.7 of the area, on its bottom edge";
  auto* maximize = sheet->findChild<QPushButton*>(QStringLiteral("sheetMaximize"));
  EXPECT_EQ(maximize->toolTip(), QStringLiteral("Maximize"));
  auto* handle = sheet->findChild<QWidget*>(QStringLiteral("sheetHandle"));
  QTest::mouseClick(handle, Qt::LeftButton);
  EXPECT_TRUE(sheet->isMaximized()) << "the flag changes when the animation starts";
  EXPECT_DOUBLE_EQ(sheet->targetSize(), 0.92);
  EXPECT_EQ(maximize->toolTip(), QStringLiteral("Restore Strategy Report"));
  QTest::mouseClick(handle, Qt::LeftButton);
  EXPECT_FALSE(sheet->isMaximized());
  EXPECT_DOUBLE_EQ(sheet->targetSize(), 0.45) << "the first snap size, not the initial one";
  // Maximised first, so that the minimise below has a set flag to clear and the check on it means
  // something.
  QTest::mouseClick(maximize, Qt::LeftButton);
  QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("sheetMinimize")), Qt::LeftButton);
  EXPECT_FALSE(sheet->isMaximized());
  EXPECT_DOUBLE_EQ(sheet->targetSize(), 0.25);
  sheet->reset();
  // Read without running the event loop, so reset() must put the size back at once rather than
  // animate to it.
  EXPECT_DOUBLE_EQ(sheet->currentSize(), 0.7);
  QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("sheetClose")), Qt::LeftButton);
  EXPECT_EQ(closed, 1);
  area->setGeometry(0, 100, 700, 600);
  // The fraction is kept, not the pixels: 0.7 of 600 is 420, and the area's new bottom edge at 700
  // puts the top at 280.
  EXPECT_EQ(sheet->geometry(), QRect(0, 280, 700, 420)) << "the sheet follows its area";
}

}  // namespace
}  // namespace zedevid
