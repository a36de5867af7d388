// The panel containers' sizes: the bottom panel's clamp, minimise, maximise and restore, its drag-end
// report; the left pane's minimums; the side pane's minimums applied only by a drag; the sheet's
// button targets. One table, each row an action sequence and the sizes it must leave.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/features/workspace/domain/panel_sizes.h"
#include "app/features/workspace/domain/workspace_layout.h"
#include "app/features/workspace/domain/workspace_toolbar.h"

namespace zedevid {
namespace {

using State = BottomPanelState;

// A row of the bottom panel's table: actions receives a fresh State, and the state it returns is
// laid out in an area of the given height with the given ratio. The panel and main heights are
// expected separately because they need not add up to the area: a maximised panel of 800 in an
// area of 800 still leaves the main content at 200.
struct BottomCase {
  std::string name;
  double height;
  double ratio;
  std::function<State(State)> actions;
  double panel;  // expected panel height
  double main;   // expected main content height
  bool strip;
  // Empty where a drag end must report nothing: the untouched, minimised and maximised panels and
  // the area too low for a drag. Otherwise it is the panel's share of the area, such as 300 / 800
  // = 0.375.
  std::optional<double> reported;  // what a drag end hands on
};

// Sets the stored height directly, past the clamp of a drag, so that restore can be given values
// such as 50. Restore keeps a remembered 779 in an area of 800 but answers 50 and 780 with the
// ratio's 240.
State remembered(double height) {
  State::Changes c;
  c.bottomHeight = height;
  return State{}.copyWith(c);
}

// A negative delta is a drag upwards: in an area of 800 with ratio 0.3 the panel starts at 240,
// and -60 makes it 300. The ratio and the area's height are passed along because a panel that was
// never dragged takes its height from them.
State drag(State s, double delta, double ratio, double h) { return applyBottomPanelDeltaAction(s, delta, ratio, h); }

TEST(PanelSizes, BottomPanelSizesFollowTheActions) {
  // In an area of 800 an ordinary drag is held between 100 and 800 - 200 = 600. In an area of 250
  // these bounds cross, 100 against 50, so the drag is ignored: the panel keeps 0.3 * 250 = 75 and
  // the main content its 200, together more than the area.
  const std::vector<BottomCase> cases = {
      {"untouched follows the ratio", 800, 0.3, [](State s) { return s; }, 240, 560, true, std::nullopt},
      {"drag up enlarges", 800, 0.3, [](State s) { return drag(s, -60, 0.3, 800); }, 300, 500, true, 300.0 / 800},
      {"drag far up stops at H - 200", 800, 0.3, [](State s) { return drag(s, -5000, 0.3, 800); }, 600, 200, true, 600.0 / 800},
      {"drag far down stops at 100", 800, 0.3, [](State s) { return drag(s, 5000, 0.3, 800); }, 100, 700, true, 100.0 / 800},
      {"too low an area leaves a drag without effect", 250, 0.3, [](State s) { return drag(s, -20, 0.3, 250); }, 75, 200, true,
       std::nullopt},
      {"minimised shows the header only", 800, 0.3, [](State s) { return minimizeBottomPanelAction(s); }, 48, 752, false,
       std::nullopt},
      {"maximised keeps 200 under it", 800, 0.3, [](State s) { return maximizeBottomPanelAction(s); }, 800, 200, false,
       std::nullopt},
      {"restore of a never dragged panel", 800, 0.3, [](State s) { return restoreBottomPanelAction(s, 0.3, 800); }, 240, 560,
       true, 240.0 / 800},
      {"minimise after a drag to 250 then restore", 800, 0.3,
       [](State s) {
         // The drag leaves 240 + 10 = 250. Minimising must keep that height in the state, or the
         // restore would come back to the ratio's 240.
         s = drag(s, -10, 0.3, 800);
         return restoreBottomPanelAction(minimizeBottomPanelAction(s), 0.3, 800);
       },
       250, 550, true, 250.0 / 800},
      {"a remembered 50 restores to the ratio", 800, 0.3,
       [](State) { return restoreBottomPanelAction(remembered(50), 0.3, 800); }, 240, 560, true,
       240.0 / 800},
      {"a remembered H - 20 restores to the ratio", 800, 0.3,
       [](State) { return restoreBottomPanelAction(remembered(780), 0.3, 800); }, 240, 560, true,
       240.0 / 800},
      {"a remembered H - 21 is kept", 800, 0.3,
       [](State) { return restoreBottomPanelAction(remembered(779), 0.3, 800); }, 779, 200, true,
       779.0 / 800},
      {"dragging a maximised panel down leaves H - delta", 800, 0.3,
       [](State s) { return drag(maximizeBottomPanelAction(s), 100, 0.3, 800); }, 700, 200, true, 700.0 / 800},
      {"dragging a maximised panel up does nothing", 800, 0.3,
       [](State s) { return drag(maximizeBottomPanelAction(s), -100, 0.3, 800); }, 800, 200, false, std::nullopt},
      {"dragging a minimised panel up leaves 48 - delta", 800, 0.3,
       [](State s) { return drag(minimizeBottomPanelAction(s), -52, 0.3, 800); }, 100, 700, true, 100.0 / 800},
      {"dragging a minimised panel down does nothing", 800, 0.3,
       [](State s) { return drag(minimizeBottomPanelAction(s), 30, 0.3, 800); }, 48, 752, false, std::nullopt},
      {"minimise then maximise leaves one flag", 800, 0.3,
       [](State s) { return maximizeBottomPanelAction(minimizeBottomPanelAction(s)); }, 800, 200, false, std::nullopt},
  };
  for (const BottomCase& c : cases) {
    SCOPED_TRACE(c.name);
    const State s = c.actions(State{});
    // The two flags exclude each other after every sequence, so maximising a minimised panel has
    // to clear the first flag as well as set the second.
    EXPECT_FALSE(s.isMaximized && s.isMinimized);
    const BottomPanelLayout layout = bottomPanelLayout(s, c.ratio, c.height);
    EXPECT_DOUBLE_EQ(layout.panelHeight, c.panel);
    EXPECT_DOUBLE_EQ(layout.mainHeight, c.main);
    // The strip goes away while the panel is minimised or maximised, yet a drag applied to those
    // states still counts from the height shown: 48 + 52 = 100 from the header, and 800 - 100 =
    // 700 from the full height, which is above the 600 an ordinary drag can reach.
    EXPECT_EQ(layout.showsGrabStrip, c.strip);
    const auto reported = bottomPanelDragEndRatio(s, c.height);
    // Fatal on a mismatch, because the comparison below dereferences both optionals after testing
    // only one of them.
    ASSERT_EQ(reported.has_value(), c.reported.has_value());
    if (reported) {
      EXPECT_DOUBLE_EQ(*reported, *c.reported);
    }
  }
}

// A share of the width, as given or after a drag, goes through a layout function that takes 10 off
// the full width before it splits the rest: 1610 leaves 1600, and a share of 0.25 gives 400 and
// 1200. A positive delta is a drag to the right, which widens the left pane but narrows the side
// pane.
TEST(PanelSizes, PaneWidthsKeepTheirMinimums) {
  struct Case {
    std::string name;
    double fullWidth;
    std::function<double()> ratio;  // the share after the actions
    // The two layout functions differ in their minimums. The left one raises a narrow pane to 300
    // at layout, so 0.25 of 1200 stays 300; the side one shows a share of 0.1 as 100 and leaves
    // its minimum of 250 to the drag action.
    std::function<PaneWidths(double, double)> layout;
    double left;
    double right;
  };
  // When the space is short the main pane's 300 comes first: a full width of 500 leaves 490, so
  // the left pane gets 190, and at 5 it gets 0 while the main pane is still given 300. A side drag
  // of -100 from 0.35 of 1000 turns 350 into 450. A drag over a width of 0 has to leave the share
  // as it was.
  const std::vector<Case> cases = {
      {"left at 500 wide: the main pane's minimum wins", 500, [] { return kLeftPanelInitialRatio; }, leftPanelLayout, 190, 300},
      {"left raised to 300", 1210, [] { return kLeftPanelInitialRatio; }, leftPanelLayout, 300, 900},
      {"left share above its minimum", 1610, [] { return kLeftPanelInitialRatio; }, leftPanelLayout, 400, 1200},
      {"left under both widths", 5, [] { return kLeftPanelInitialRatio; }, leftPanelLayout, 0, 300},
      {"left drag right widens", 1610, [] { return applyLeftPanelDeltaAction(0.25, 200, 1600); }, leftPanelLayout, 600, 1000},
      {"left drag far right keeps 300 for the main pane", 1610,
       [] { return applyLeftPanelDeltaAction(0.25, 5000, 1600); }, leftPanelLayout, 1300, 300},
      {"left drag far left keeps 300 for the pane", 1610, [] { return applyLeftPanelDeltaAction(0.5, -5000, 1600); },
       leftPanelLayout, 300, 1300},
      {"side share below 250 shown unchanged", 1010, [] { return 0.1; }, sidePanelLayout, 900, 100},
      {"the first drag raises it to 250", 1010, [] { return applySidePanelDeltaAction(0.1, 0, 1000); }, sidePanelLayout, 750,
       250},
      {"side drag left widens", 1010, [] { return applySidePanelDeltaAction(0.35, -100, 1000); }, sidePanelLayout, 550, 450},
      {"side drag far left keeps 300 for the main pane", 1010, [] { return applySidePanelDeltaAction(0.35, -5000, 1000); },
       sidePanelLayout, 300, 700},
      {"side drag far right keeps 250", 1010, [] { return applySidePanelDeltaAction(0.35, 5000, 1000); }, sidePanelLayout, 750,
       250},
      {"no width: a drag changes nothing", 10, [] { return applySidePanelDeltaAction(0.35, 40, 0); }, sidePanelLayout, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The drag worked on the width without the 10 and the layout takes the full one, so a row must
    // keep the two in step, as 1600 and 1610, for its expected pixels to hold.
    const PaneWidths p = c.layout(c.ratio(), c.fullWidth);
    // A dragged width is turned into a share and back into pixels, which can cost the last digits,
    // hence the tolerance.
    EXPECT_NEAR(p.left, c.left, 1e-9);
    EXPECT_NEAR(p.right, c.right, 1e-9);
  }
}

// The maximise button is a toggle over the flag it is given: from false it targets the largest
// size, 0.95 for the ticket, and from true the first snap size, 0.5. Minimising targets the
// smallest size and never leaves the sheet marked as maximised.
TEST(PanelSizes, SheetButtonsTarget) {
  const SheetSizes ticket = dealTicketSheetSizes();
  const SheetTarget first = toggleMaximizeSheetAction(false, ticket.snapSizes, ticket.maxSize);
  EXPECT_DOUBLE_EQ(first.size, 0.95);
  EXPECT_TRUE(first.isMaximized);
  // The first result's flag is passed back in, since the action learns the sheet's present state
  // only from its arguments.
  const SheetTarget second = toggleMaximizeSheetAction(first.isMaximized, ticket.snapSizes, ticket.maxSize);
  EXPECT_DOUBLE_EQ(second.size, 0.5) << "the first snap size, not the opening 0.75";
  EXPECT_FALSE(second.isMaximized);
  const SheetSizes report = strategyReportSheetSizes();
  const SheetTarget minimised = minimizeSheetAction(report.minSize);
  EXPECT_DOUBLE_EQ(minimised.size, 0.25);
  EXPECT_FALSE(minimised.isMaximized);
}

// The name and the id are judged apart. The label shows a name only when the id is a real one and
// the name is neither empty nor "None", while detaching depends on the id alone: "None" with "s-1"
// keeps the plain label but can be detached, and "Breakout" with "none" gets neither.
TEST(WorkspaceToolbarTexts, StrategyLabelAndDetachFollowARealAttachedStrategy) {
  struct Case {
    std::optional<std::string> name, id;
    const char* label;
    bool detach;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, "Strategy", false},
      {"None", "none", "Strategy", false},
      {"None", "s-1", "Strategy", true},
      {"Breakout", "none", "Strategy", false},
      {"Breakout", "s-1", "Strategy | Breakout", true},
      {std::nullopt, "s-1", "Strategy", true},
      // A new strategy is stored without a name: the label has no empty tail.
      {"", "s-1", "Strategy", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(workspaceStrategyLabel(c.name, c.id), c.label) << c.name.value_or("-") << " " << c.id.value_or("-");
    EXPECT_EQ(workspaceCanDetachStrategy(c.id), c.detach) << c.id.value_or("-");
  }
}

// The last argument picks the short form: month and day with "All" when true, full dates with "All
// History" when false. One missing end, whichever it is, gives the text for no range.
TEST(WorkspaceToolbarTexts, DateRangeLabelNeedsBothEndsAndAPickedDayEndsAtItsLastSecond) {
  const DateTime start = DateTime::utc(2025, 3, 5);
  const DateTime end = DateTime::utc(2025, 4, 9, 23, 59, 59);
  EXPECT_EQ(workspaceDateRangeLabel(start, std::nullopt, false), "All History");
  EXPECT_EQ(workspaceDateRangeLabel(std::nullopt, end, true), "All");
  EXPECT_EQ(workspaceDateRangeLabel(start, end, true), "03/05 - 04/09");
  EXPECT_EQ(workspaceDateRangeLabel(start, end, false), "2025-03-05 - 2025-04-09");
  const DateTime day = DateTime::utc(2025, 3, 5);
  // A picked day arrives as its midnight. Moving the end to 23:59:59 keeps that whole day inside
  // the range.
  EXPECT_EQ(workspacePickedRangeEnd(day), DateTime::utc(2025, 3, 5, 23, 59, 59));
  EXPECT_EQ(workspaceToolbarResolutions().front(), Resolution::DAY);
  // The list is not sorted by length, with DAY first and WEEK last, so a position in it says
  // nothing about which resolution is longer.
  EXPECT_EQ(workspaceToolbarResolutions()[8], Resolution::MINUTE_2) << "the enumeration's order, not by duration";
  EXPECT_EQ(workspaceToolbarResolutions().back(), Resolution::WEEK);
}

// The fields not set here keep their defaults. An empty name is allowed, and the sheet title test
// uses it to reach the fallback to the epic.
MarketData layoutMarket(const std::string& epic, const std::string& name) {
  MarketData::Fields f;
  f.epic = epic;
  f.instrumentName = name;
  return MarketData(std::move(f));
}

// Each row sets the state's flags, asks for the layout at one width and compares the whole choice
// at once. The width decides only the first value, with 767 still narrow and 768 not.
TEST(WorkspaceLayoutChoice, PanesFromSevenSixtyEightTheBuilderBeforeTheAssistantAndChartPanelsOnlyWithAMarket) {
  const MarketData market = layoutMarket("BTCUSDT", "Bitcoin");
  struct Case {
    const char* name;
    bool market, builder, view, ai, report, ticket;
    double width;
    // The second value follows the ticket flag and the third the report flag, both only with a
    // market: the row without one sets both flags and still expects false for each.
    WorkspaceLayoutChoice expected;
  };
  using P = WorkspaceSidePane;
  using B = WorkspaceBottomItem;
  // The side pane and the bottom item rank the flags differently. With the builder and the
  // assistant both on, the side pane takes the builder and the bottom item the assistant; the
  // builder in turn comes before the report. Without a market the assistant loses its side pane
  // but stays the bottom item.
  const Case cases[] = {
      {"phone below 768", true, false, false, false, false, false, 767, {true, false, false, P::none, B::chart}},
      {"desktop from 768", true, false, false, false, false, false, 768, {false, false, false, P::none, B::chart}},
      {"builder before the assistant", true, true, false, true, false, false, 1024, {false, false, false, P::builder, B::ai}},
      {"the view is the builder's pane", true, false, true, false, true, false, 1023, {false, false, true, P::builder, B::builder}},
      {"assistant needs a market", false, false, false, true, false, false, 1024, {false, false, false, P::none, B::ai}},
      {"builder without a market", false, true, false, false, true, true, 700, {true, false, false, P::builder, B::builder}},
      {"report and ticket with a chart", true, false, false, false, true, true, 700, {true, true, true, P::none, B::report}},
  };
  for (const Case& c : cases) {
    BrokerWorkspaceState state = BrokerWorkspaceState::empty(SupportedBroker::binance, true);
    if (c.market) state.activeMarket = market;
    // All five flags are written in every row, so the values the empty state starts with cannot
    // affect the outcome.
    state.isStrategyBuilderVisible = c.builder;
    state.isStrategyViewVisible = c.view;
    state.isAiAssistantVisible = c.ai;
    state.isStrategyReportVisible = c.report;
    state.isDealTicketVisible = c.ticket;
    EXPECT_EQ(chooseWorkspaceLayout(state, c.width), c.expected) << c.name;
  }
}

// The end of the ticket's title falls back step by step: the market's name, then its epic when the
// name is empty, then a general word when there is no market. The state is changed as the test
// goes on, so the order of its steps matters.
TEST(WorkspaceLayoutChoice, SheetTitles) {
  BrokerWorkspaceState state = BrokerWorkspaceState::empty(SupportedBroker::binance, true);
  EXPECT_EQ(workspaceDealTicketSheetTitle(state, Language::fr), "Ticket d'opération - Ordre");
  state.activeMarket = layoutMarket("BTCUSDT", "");
  EXPECT_EQ(workspaceDealTicketSheetTitle(state, Language::en), "Deal Ticket - BTCUSDT");
  state.activeMarket = layoutMarket("BTCUSDT", "Bitcoin");
  EXPECT_EQ(workspaceDealTicketSheetTitle(state, Language::ru), "Торговый тикет — Bitcoin");
  state.isStrategyBuilderVisible = true;
  EXPECT_EQ(workspaceBuilderSheetTitle(state), "Strategy Builder");
  state.isStrategyViewVisible = true;
  EXPECT_EQ(workspaceBuilderSheetTitle(state), "Strategy View") << "the view names the sheet when both flags are set";
}

// An empty result means the market can open in the present workspace, which holds for a market
// without a broker and for one of the same broker. Only a different broker gives a location to go
// to.
TEST(WorkspaceLayoutChoice, AMarketOfAnotherBrokerOpensThatBrokersWorkspaceWithTheSameDemoFlag) {
  MarketData::Fields f;
  f.epic = "BTC/USDT";
  // Each market is built from a copy of f, because f is given another broker and used again below
  // and must keep its epic.
  const MarketData none{MarketData::Fields(f)};
  f.broker = SupportedBroker::binance;
  const MarketData binance{MarketData::Fields(f)};
  f.broker = SupportedBroker::bybit;
  const MarketData bybit{MarketData::Fields(f)};
  EXPECT_EQ(otherBrokerWorkspaceLocation(none, SupportedBroker::binance, true), std::nullopt) << "no broker: this workspace's";
  EXPECT_EQ(otherBrokerWorkspaceLocation(binance, SupportedBroker::binance, false), std::nullopt);
  // The slash in the epic has to be escaped as %2F inside the query. The broker in the path is the
  // market's own, and the demo flag is the one of the workspace being left.
  EXPECT_EQ(otherBrokerWorkspaceLocation(bybit, SupportedBroker::binance, false), "/broker-workspace/bybit?epic=BTC%2FUSDT&isDemo=false");
  EXPECT_EQ(otherBrokerWorkspaceLocation(bybit, SupportedBroker::binance, true), "/broker-workspace/bybit?epic=BTC%2FUSDT&isDemo=true");
}

}  // namespace
}  // namespace zedevid
