/*
 * Tests the common base of the indicators with small kinds whose results can be worked out by
 * hand. The usual path is that `rampCandles` gives candles closing at 1, 2, 3 and so on, a feed
 * holds them, `initCurvesData` makes the history pass, and values are read back by title with
 * index 0 for the newest candle. Live changes come after that pass, through a subscription to the
 * feed or by calling `replaceOrUpdateLastCandle` directly. A copy shares the history object with
 * its source while a deep clone has its own, which the tests of equality, copying and disposal
 * build on.
 */
#include "domain/indicators/indicator.h"

#include <gtest/gtest.h>

#include "domain/indicators/indicator_kind.h"
#include "support/indicator_harness.h"
#include "test_kinds.h"

namespace zedevid {
namespace {

using testing::makeFeed;
using testing::rampCandles;
using testing::ScriptedIndicator;
using testing::ScriptedKind;
using testing::TestSmaIndicator;

// One line per candle holding the candle's close.
ScriptedKind closeKind() {
  // The kind's name is left at its default, which is why the messages and display names checked
  // below say macd.
  ScriptedKind kind;
  kind.curves = {"Close"};
  kind.calc = [](std::int64_t index, bool, const CandlesFeed& feed, PlotHistory&) {
    return PlotList{PlotLine("Close", feed[index].close(), colors::white)};
  };
  return kind;
}

// Keeps the open time, so the feed takes the result as a tick of the same candle and not as a new
// one. The other prices stay as they are, which is enough for kinds that read the close.
Candle shifted(const Candle& c, double close) {
  CandleChanges ch;
  ch.close = close;
  return c.copyWith(ch);
}

// Follows one history through the pass, ticks of the newest candle and a new candle. The candle
// closing at 501 is built with the others and taken off the list, so that it can arrive later with
// the right open time.
TEST(IndicatorHistory, HoldsOneEntryPerCandleWithHeadroom) {
  auto candles = rampCandles(DateTime::utc(2024, 1, 1), hours(1), 501);
  const Candle extra = candles.back();
  candles.pop_back();
  auto feed = makeFeed(candles);
  auto sma = TestSmaIndicator::make(3);
  sma->initCurvesData(*feed);
  const auto& history = sma->curvesDataByIndex();
  EXPECT_EQ(history->length(), 500u);
  // 100 places more than the 500 candles held, so live candles can be added to the same history.
  EXPECT_EQ(history->capacity(), 600u);
  // The closes 500, 499 and 498 of the three newest candles, averaged to 499.
  EXPECT_EQ(sma->getValue(0, "SMA"), (500.0 + 499.0 + 498.0) / 3.0);
  EXPECT_FALSE(sma->getValue(500, "SMA").has_value());
  EXPECT_FALSE(sma->getValue(-1, "SMA").has_value());
  // Index 498 is the second oldest candle, so only two closes exist for an average of three. Index
  // 497 would be the first with a value.
  EXPECT_FALSE(sma->getValue(498, "SMA").has_value()) << "warming up";

  feed->onInfoChanged().subscribe([&](const FeedChangeType& c) { sma->replaceOrUpdateLastCandle(*feed, c); });
  // Ten ticks of the same candle closing at 1000 to 1009. Only the last may count: a kind that
  // took each as a new candle would average 1009, 1008 and 1007.
  for (int i = 0; i < 10; ++i) feed->onNewCandle(shifted(candles.back(), 1000.0 + i), Resolution::HOUR);
  EXPECT_EQ(history->length(), 500u);
  EXPECT_EQ(sma->getValue(0, "SMA"), (1009.0 + 499.0 + 498.0) / 3.0);
  feed->onNewCandle(extra, Resolution::HOUR);
  EXPECT_EQ(history->length(), 501u);
  // The new candle's 501 joins the final tick's 1009 and the 499 before it, so the tick's close
  // has become part of the closed history.
  EXPECT_EQ(sma->getValue(0, "SMA"), (501.0 + 1009.0 + 499.0) / 3.0);
}

// Fifteen candles are added at once to a feed that holds ten. The count of the change is then
// larger than the feed, and recalculating fifteen candles by that count would read the indexes 10
// to 14, which do not exist.
TEST(IndicatorHistory, BulkAppendBeyondTheFeedReadsOnlyHeldCandles) {
  auto feed = std::make_unique<CandlesFeed>(10);
  const auto candles = rampCandles(DateTime::utc(2024, 1, 1), hours(1), 20);
  feed->addAll(std::span(candles).first(5));
  auto indicator = ScriptedIndicator::make(closeKind());
  indicator->initCurvesData(*feed);
  feed->addAll(std::span(candles).subspan(5, 15));
  ASSERT_EQ(feed->lastChangeCount(), 15u);
  ASSERT_EQ(feed->length(), 10u);
  // Called by hand, since the indicator is not subscribed here. Reading an index the feed does not
  // hold would end in an exception.
  ASSERT_NO_THROW(indicator->replaceOrUpdateLastCandle(*feed, FeedChangeType::appendedMany));
  // The five candles of the first pass were pushed out as well, so all ten values must come from
  // the bulk append.
  for (std::int64_t i = 0; i < 10; ++i) EXPECT_EQ(indicator->getValue(i, "Close"), feed->view()[i].close()) << i;
}

TEST(IndicatorHistory, LiveUpdatesNeedAPassAndAHistory) {
  auto feed = makeFeed(rampCandles(DateTime::utc(2024, 1, 1), hours(1), 3));
  auto indicator = ScriptedIndicator::make(closeKind());
  // No pass has run, so there is no history at all to update.
  EXPECT_THROW(indicator->replaceOrUpdateLastCandle(*feed, FeedChangeType::appendedOne), StateError);
  // A change of kind `none` is accepted even without a history, as there is nothing to write.
  EXPECT_NO_THROW(indicator->replaceOrUpdateLastCandle(*feed, FeedChangeType::none));

  // A second way to have nothing to replace: the pass did run, but over an empty feed, so the
  // history exists with no entries. This case is logged with the kind's name as well as thrown.
  auto empty = makeFeed({});
  indicator->initCurvesData(*empty);
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(indicator->replaceOrUpdateLastCandle(*feed, FeedChangeType::onlyLastReplaced), StateError);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("curvesDataByIndex is EMPTY for macd before replaceLive"),
            std::string::npos);
}

// A failure inside a kind's calculation must reach the caller unchanged, with the details in the
// log.
TEST(IndicatorHistory, AFailingPassIsLoggedAndPassedOn) {
  ScriptedKind kind = closeKind();
  kind.calc = [](std::int64_t index, bool, const CandlesFeed& feed, PlotHistory&) {
    // The pass runs from the oldest candle to the newest, so with five candles the indexes 4, 3
    // and 2 are finished when index 1 throws. That is where the length of 3 below comes from.
    if (index == 1) throw RangeError("bad candle");
    return PlotList{PlotLine("Close", feed[index].close(), colors::white)};
  };
  auto indicator = ScriptedIndicator::make(kind);
  auto feed = makeFeed(rampCandles(DateTime::utc(2024, 1, 1), hours(1), 5));
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(indicator->initCurvesData(*feed), RangeError);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("CRITICAL EXCEPTION IN initCurvesData FOR macd"), std::string::npos) << log;
  EXPECT_NE(log.find("bad candle"), std::string::npos);
  EXPECT_EQ(indicator->curvesDataByIndex()->length(), 3u) << "the candles computed so far stay";
  // The frames of the pass that caught the failure, innermost first.
  const auto trace = log.find("StackTrace:\n#0 ");
  // The second search starts at the place found by the first, so the frame #1 must follow the
  // heading of the trace and cannot be matched elsewhere earlier in the log.
  EXPECT_NE(trace, std::string::npos) << log;
  EXPECT_NE(log.find("\n#1 ", trace), std::string::npos) << log;
}

// A kind that draws rows: the close, and a marker whose text is a setting the style pass leaves
// alone, so that a row built before the setting changed would show.
struct RowKindSettings {
  std::string label = "A";
};
// Empty because this kind carries nothing from candle to candle; the base template still asks for
// a state type.
struct RowKindState {};

// Splits drawing in two: `calculateRow` picks a row number and the values for a candle, and
// `rowPlots` describes the plots of a row without values. Candles with the same row can share that
// description, so a setting read there, such as the label, has to be noticed when it changes.
class RowLabelKind final : public IndicatorKind<RowLabelKind, RowKindState, RowKindSettings> {
 public:
  static std::unique_ptr<RowLabelKind> make() {
    // No saved inputs and a fixed id. The settings start from their defaults, and the label "A"
    // there agrees with the default of the input below.
    return Indicator::create<RowLabelKind>({}, std::int64_t{1}, RowKindSettings{}, std::make_shared<RowKindState>());
  }
  static std::vector<InputIndicator> defaultInputs() {
    return {InputIndicator("label", "Settings", InputType::string, std::string("A"))};
  }
  // Ties the input's title to a settings field, so that a change of the input shows up in
  // `settings_.label`. The table is static because the function returns a reference to it.
  static const Bindings& inputBindings() {
    static const Bindings table{bind("label", &RowKindSettings::label)};
    return table;
  }
  std::vector<std::string> availableCurveNames() const override { return {"Close"}; }

 protected:
  bool calculateRow(std::int64_t index, bool, const CandlesFeed& feed, PlotHistory&, RowValues& out) override {
    // The same number serves for both plots, so a test can tell a wrong row from a wrong value.
    const double close = feed[index].close();
    // Row 1 above 3, so that candles switch rows.
    out.set(close > 3 ? 1 : 0, {close, close});
    return true;
  }
  // The plots must stand in the order in which `calculateRow` gives the values: first Close, then
  // Mark.
  PlotList rowPlots(std::uint32_t row) const override {
    // The value is empty here, as it belongs to the candle and not to the row. Only the shape
    // depends on the row number.
    PlotShape mark("Mark", std::nullopt, row == 1 ? LabelShape::labelUp : LabelShape::labelDown,
                   LabelPosition::absolute, colors::white);
    // Read from the settings when the row is built, not when the candle is calculated. The test
    // below relies on this to tell old rows from new ones.
    mark.text = SharedText(settings_.label);
    return {PlotLine("Close", std::nullopt, SharedColor(0xFF2196F3)), mark};
  }

 private:
  // The constructors are private, so the base classes need friendship to build the kind.
  friend class Indicator;
  friend IndicatorKind;
  RowLabelKind(std::int64_t id, RowKindSettings s, std::shared_ptr<RowKindState> state)
      : IndicatorKind(IndicatorName::macd, IndicatorPosition::notOnTheChart, id, std::move(s), std::move(state)) {}
  RowLabelKind(const RowLabelKind&) = default;
};

// Checks that values stored as rows read like lists, then changes a setting between two ticks to
// see which candles take it over.
TEST(IndicatorRows, RowsReadAsListsAndFollowASettingChangedBetweenCandles) {
  const auto candles = rampCandles(DateTime::utc(2024, 1, 1), hours(1), 6);
  // Five candles for the pass; the sixth is kept for the live part.
  auto feed = makeFeed(std::vector<Candle>(candles.begin(), candles.begin() + 5));
  auto kind = RowLabelKind::make();
  kind->initCurvesData(*feed);
  feed->onInfoChanged().subscribe([&](const FeedChangeType& c) { kind->replaceOrUpdateLastCandle(*feed, c); });
  // Gives "none" when there is no mark or no text, so a missing plot fails the comparison instead
  // of being dereferenced.
  const auto text = [&](std::int64_t i) {
    const auto mark = kind->getPlotByName<PlotShape>("Mark", i);
    return mark && mark->text ? std::string(mark->text->view()) : std::string("none");
  };
  for (std::int64_t i = 0; i < 5; ++i) {
    // Index 0 is the newest candle with the close 5, and each step back is one less. The closes 5
    // and 4 lie above 3 and use row 1; 3, 2 and 1 use row 0, as the limit itself is not included.
    const double close = 5.0 - static_cast<double>(i);
    EXPECT_EQ(kind->getValue(i, "Close"), close) << i;
    EXPECT_EQ(kind->getValue(i, "Mark"), close) << i;
    const auto mark = kind->getPlotByName<PlotShape>("Mark", i);
    ASSERT_TRUE(mark.has_value());
    EXPECT_EQ(mark->shape, close > 3 ? LabelShape::labelUp : LabelShape::labelDown) << i;
    EXPECT_EQ(text(i), "A");
    // The style pass reaches rows as it reaches lists: the injected colour input (white by default)
    // replaces the kind's blue.
    EXPECT_EQ(kind->getPlotByName<PlotLine>("Close", i)->color, colors::white);
  }

  // Changes the input without a new pass, so candles already drawn keep their "A" until a tick
  // touches them.
  kind->findInput("label")->updateValue(std::string("B"));
  // A tick of the newest candle, then a new one: both drawn with the new text, the rest as they were.
  CandleChanges lower;
  lower.close = 2.0;
  // The newest candle falls from 5 to 2 and moves from row 1 to row 0. Its mark must change shape
  // as well as text.
  feed->onNewCandle(candles[4].copyWith(lower), Resolution::HOUR);
  EXPECT_EQ(kind->getValue(0, "Close"), 2.0);
  EXPECT_EQ(kind->getPlotByName<PlotShape>("Mark", 0)->shape, LabelShape::labelDown) << "the tick switched rows";
  EXPECT_EQ(text(0), "B");
  // The close of 6 uses row 1, which was last built with the old label. Seeing "B" on it proves
  // that the row was built again.
  feed->onNewCandle(candles[5], Resolution::HOUR);
  EXPECT_EQ(kind->curvesDataByIndex()->length(), 6u);
  EXPECT_EQ(text(0), "B");
  EXPECT_EQ(text(1), "B");
  // The candle closing at 4 was drawn with row 1 before the change. It keeps "A" although newer
  // candles now use the same row number with "B".
  EXPECT_EQ(text(2), "A");
}

// Equality goes by the indicator itself, not by its contents: even a copy that shares the history
// is not equal to its source.
TEST(IndicatorIdentity, AnIndicatorEqualsOnlyItself) {
  auto indicator = ScriptedIndicator::make(closeKind());
  auto feed = makeFeed(rampCandles(DateTime::utc(2024, 1, 1), hours(1), 5));
  indicator->initCurvesData(*feed);
  const auto copy = indicator->copyWith();
  ASSERT_EQ(copy->curvesDataByIndex(), indicator->curvesDataByIndex()) << "a copy shares the history object";
  EXPECT_TRUE(*indicator == *indicator);
  EXPECT_FALSE(*indicator == *copy) << "a copy has its own calculation";
  EXPECT_FALSE(*indicator == *ScriptedIndicator::make(closeKind()));
  EXPECT_EQ(indicator->hash(), indicator->hash());
  indicator->setVisible(!indicator->isVisible());
  // Taken after the visibility was switched, so the comparison below sees the effect of the new
  // pass alone.
  const std::size_t before = indicator->hash();
  indicator->initCurvesData(*feed);  // a new history object: not in the hash
  EXPECT_EQ(indicator->hash(), before);
  EXPECT_TRUE(*indicator == *indicator);
}

// A lookup may remember at which place in the list a title was found, but the same title can stand
// elsewhere in another candle. The remembered place must therefore be checked against the title
// before it is used.
TEST(IndicatorLookups, PositionCacheIsVerifiedAndCorrected) {
  ScriptedKind kind;
  kind.curves = {"A", "B", "C", "Target"};
  // The newest candle lists the target fourth, older candles second.
  kind.calc = [](std::int64_t index, bool, const CandlesFeed& feed, PlotHistory&) {
    const double v = feed[index].close();
    if (index == 0) {
      return PlotList{PlotLine("A", 1.0, colors::white), PlotLine("B", 2.0, colors::white),
                      PlotLine("C", 3.0, colors::white), PlotLine("Target", v, colors::white)};
    }
    return PlotList{PlotLine("A", 1.0, colors::white), PlotLine("Target", v, colors::white)};
  };
  auto indicator = ScriptedIndicator::make(kind);
  auto feed = makeFeed(rampCandles(DateTime::utc(2024, 1, 1), hours(1), 4));
  indicator->initCurvesData(*feed);
  // Makes the place 3 known from the newest candle. The older candles have only two plots, so the
  // next read would go past the end of the list if that place were trusted.
  EXPECT_EQ(indicator->findPlotIndex("Target"), 3u);
  EXPECT_EQ(indicator->getValue(0, "Target"), 4.0);
  EXPECT_EQ(indicator->getValue(1, "Target"), 3.0);
  // Back to the newest candle, where the place 1 from the older one now leads to "B" with the
  // value 2.
  EXPECT_EQ(indicator->getValue(0, "Target"), 4.0);
  EXPECT_EQ(indicator->getValue(3, "Target"), 1.0);
  // The older candles have no B, and Target stands at the place B has in the newest one. Its value
  // 3 must not be returned for B.
  EXPECT_FALSE(indicator->getValue(1, "B").has_value());
  EXPECT_FALSE(indicator->getValue(0, "Missing").has_value());
  EXPECT_FALSE(indicator->findPlotIndex("Missing").has_value());
  EXPECT_TRUE(Indicator::isValidCurveData(indicator->findPlot("A", 2)));
  EXPECT_FALSE(Indicator::isValidCurveData(indicator->findPlot("B", 2)));
  // A missing title gives an empty result, while a title that exists with another plot type
  // throws. The second is a mistake by the caller and not a gap in the data.
  EXPECT_FALSE(indicator->getPlotByName<PlotShape>("Missing", 0).has_value());
  EXPECT_THROW(indicator->getPlotByName<PlotShape>("Target", 0), TypeError);
}

TEST(IndicatorLookups, AliasesLevelsAndFillsAreFoundByTitle) {
  ScriptedKind kind = closeKind();
  // The name is set because the input `rSIUpperBandLevel`, looked up further down, is not declared
  // by this kind itself.
  kind.name = IndicatorName::relativeStrengthIndex;
  kind.levels = {HLine(SharedColor(0xFF787B86), "RSI Upper Band", 70.0, true, HLineStyle::solid, 2)};
  kind.fillList = {Fill("Close", "RSI Upper Band", SharedColor(0x19000000), std::nullopt, std::nullopt, false, true,
                        "Zone Fill")};
  // Maps one alias and returns other names as they came, so the real titles keep working.
  kind.resolve = [](std::string_view name) -> std::string_view { return name == "Price" ? "Close" : name; };
  auto indicator = ScriptedIndicator::make(kind);
  auto feed = makeFeed(rampCandles(DateTime::utc(2024, 1, 1), hours(1), 2));
  // Even a level, which does not depend on a candle, is not found until a pass has run.
  EXPECT_FALSE(indicator->findPlot("RSI Upper Band", 0)) << "nothing before a history pass";
  indicator->initCurvesData(*feed);

  EXPECT_EQ(indicator->getValue(0, "Price"), 2.0);
  // The level is declared as an HLine but read as a PlotLine, with its number as the value at
  // whichever candle is asked for.
  const auto level = indicator->getPlotByName<PlotLine>("RSI Upper Band", 1);
  ASSERT_TRUE(level.has_value());
  EXPECT_EQ(level->value, 70.0);
  EXPECT_FALSE(level->isVisible);
  EXPECT_EQ(level->strokeWidth, 2.0);
  EXPECT_EQ(level->color, SharedColor(0xFF787B86));
  EXPECT_EQ(level->target, PlotTarget::sameAsIndicator);
  // Two different candles give the same result, as a level does not change along the chart.
  EXPECT_EQ(indicator->findPlot("RSI Upper Band", 0), indicator->findPlot("RSI Upper Band", 1)) << "cached";
  const auto fill = indicator->getPlotByName<Fill>("Zone Fill", 0);
  ASSERT_TRUE(fill.has_value());
  EXPECT_EQ(fill->plot1, "Close");
  // A fill is found by its title but has no number of its own, so asking for a value gives
  // nothing.
  EXPECT_FALSE(indicator->getValue(0, "Zone Fill").has_value());

  // A level input moved by the user reaches the level line once the inputs are rebuilt.
  auto copy = indicator->copyWith();
  // The new number goes into an input of the copy. The second `copyWith` builds the inputs again,
  // and after a pass the level line stands at 80.
  copy->findInput("rSIUpperBandLevel")->updateValue(80.0);
  auto rebuilt = copy->copyWith();
  rebuilt->initCurvesData(*feed);
  EXPECT_EQ(rebuilt->getValue(0, "RSI Upper Band"), 80.0);
}

TEST(IndicatorLookups, OverrideValueAtReplacesTitledValuesOnly) {
  ScriptedKind kind;
  kind.curves = {"Line"};
  kind.calc = [](std::int64_t, bool, const CandlesFeed&, PlotHistory&) {
    // Three plots with a value of their own and a fill without a title, which can then be found as
    // `fill_Line_Mark`.
    return PlotList{PlotLine("Line", 1.0, colors::white),
                    PlotShape("Mark", 2.0, LabelShape::circle, LabelPosition::absolute, colors::white),
                    PlotDot("Dot", 3.0, colors::white), Fill("Line", "Mark")};
  };
  auto indicator = ScriptedIndicator::make(kind);
  auto feed = makeFeed(rampCandles(DateTime::utc(2024, 1, 1), hours(1), 3));
  indicator->initCurvesData(*feed);
  // Neither entry may change anything: one title does not exist, and the other belongs to a plot
  // without a value.
  indicator->overrideValueAt(1, {{"Unknown", 9.0}, {"fill_Line_Mark", 9.0}});
  EXPECT_EQ(indicator->getValue(1, "Line"), 1.0);
  EXPECT_EQ(indicator->getValue(1, "Mark"), 2.0);
  EXPECT_EQ(indicator->getValue(1, "Dot"), 3.0);
  EXPECT_TRUE(indicator->getPlotByName<Fill>("fill_Line_Mark", 1).has_value());

  // An empty optional is a real override that clears the value; it does not mean that the title is
  // left alone.
  indicator->overrideValueAt(1, {{"Line", 10.0}, {"Mark", std::nullopt}, {"Dot", 30.0}});
  EXPECT_EQ(indicator->getValue(1, "Line"), 10.0);
  EXPECT_FALSE(indicator->getValue(1, "Mark").has_value());
  EXPECT_EQ(indicator->getValue(1, "Dot"), 30.0);
  // The override is for one candle, so its neighbour keeps 1.
  EXPECT_EQ(indicator->getValue(0, "Line"), 1.0);
  // The three candles have the indexes 0 to 2. One past the end and one below zero must both be
  // ignored without an exception, which would fail the test.
  indicator->overrideValueAt(3, {{"Line", 5.0}});
  indicator->overrideValueAt(-1, {{"Line", 5.0}});
}

TEST(IndicatorLookups, DefaultCurveColoursFollowTheTitleWords) {
  auto indicator = ScriptedIndicator::make(closeKind());
  struct Case {
    const char* curve;
    SharedColor expected;
  };
  // The colour is chosen by words in the title: "Lower Band" and "Sell Label" give red, "Buy"
  // gives green, and "Basis" gives white.
  for (const Case& c : {Case{"Long Stop", colors::green}, Case{"Short Stop", colors::red}, Case{"Basis", colors::white},
                        Case{"SuperTrend", colors::green}, Case{"Lower Band", colors::red},
                        Case{"Sell Label", colors::red}, Case{"Buy", colors::green}}) {
    EXPECT_EQ(indicator->getDefaultCurveColor(c.curve), c.expected) << c.curve;
  }
  EXPECT_EQ(indicator->precision(), 2);
  indicator->setPrecision(5);
  EXPECT_EQ(indicator->precision(), 5);
}

class MappedIndex : public ::testing::Test {
 protected:
  void SetUp() override {
    // H1 candles 06:00 .. 10:00 and M5 candles 09:50 .. 10:35.
    hourly = makeFeed(rampCandles(DateTime::utc(2024, 3, 4, 6), hours(1), 5));
    fiveMinute = makeFeed(rampCandles(DateTime::utc(2024, 3, 4, 9, 50), minutes(5), 10));
    indicator = ScriptedIndicator::make(closeKind());
    // The five-minute feed gives the candles to map from and the hourly feed those to map to. The
    // indicator gets plain pointers, so the fixture stays the owner of both.
    indicator->setBaseFeed(fiveMinute.get());
    indicator->setFeed(hourly.get());
  }
  // Turns an hourly index into the hour of its candle, so the expectations still read the same
  // when new candles shift the indexes. It must not be called with -1.
  std::int64_t hourOf(std::int64_t hourlyIndex) const { return (*hourly)[hourlyIndex].openTime().hour(); }

  // Members are destroyed in reverse order, so the indicator goes before the two feeds it points
  // to.
  std::unique_ptr<CandlesFeed> hourly;
  std::unique_ptr<CandlesFeed> fiveMinute;
  std::unique_ptr<ScriptedIndicator> indicator;
};

// The base index i opens at 10:35 less 5 times i minutes, so 7 is 10:00 and 8 is 09:55. At 10:00
// sharp the plain mapping already gives the 10:00 candle, while the confirmed one gives 09:00,
// which has just closed. At 09:55 the 09:00 candle is still open, so the confirmed mapping goes
// back to 08:00.
TEST_F(MappedIndex, MapsToTheCandleOpenAtTheBaseCandleOrTheLastClosedOne) {
  struct Case {
    std::int64_t base;  // newest first: 0 = 10:35, 9 = 09:50
    int plainHour;
    int confirmedHour;
  };
  for (const Case& c : {Case{0, 10, 9}, Case{5, 10, 9}, Case{7, 10, 9}, Case{8, 9, 8}, Case{9, 9, 8}}) {
    EXPECT_EQ(hourOf(indicator->getMappedIndex(c.base)), c.plainHour) << c.base;
    EXPECT_EQ(hourOf(indicator->getMappedIndex(c.base, true)), c.confirmedHour) << c.base;
    // Asked again after the confirmed result, so a cache that mixed up the two modes would return
    // the wrong hour.
    EXPECT_EQ(hourOf(indicator->getMappedIndex(c.base)), c.plainHour) << "cached " << c.base;
  }
  // An index outside the base feed comes back unchanged, on either side.
  EXPECT_EQ(indicator->getMappedIndex(10), 10) << "outside the base feed";
  EXPECT_EQ(indicator->getMappedIndex(-1), -1);

  // With the same feed on both sides there is nothing to map, so each index stands for itself.
  indicator->setFeed(fiveMinute.get());
  for (std::int64_t i = 0; i < 10; ++i) EXPECT_EQ(indicator->getMappedIndex(i), i) << "same feed";
}

// Here the hourly feed holds the 10:00 candle alone. The base candle 9 opened at 09:50, before it,
// so there is nothing to map to, and -1 says so.
TEST_F(MappedIndex, BaseCandlesOlderThanEveryCandleMapToMinusOne) {
  auto late = makeFeed(rampCandles(DateTime::utc(2024, 3, 4, 10), hours(1), 1));
  indicator->setFeed(late.get());
  EXPECT_EQ(indicator->getMappedIndex(9), -1);
  EXPECT_EQ(indicator->getMappedIndex(0), 0);
  // The only candle was still open at 10:35 and nothing older has closed.
  EXPECT_EQ(indicator->getMappedIndex(0, true), -1);
}

// Mapped indexes are remembered, and both feeds can move under them. The indicator is not
// subscribed to either, so it has to notice the change itself when it is asked.
TEST_F(MappedIndex, CacheFollowsChangesOfEitherFeed) {
  // Fills the cache before the first change; without these reads there would be no old entry that
  // could be returned by mistake.
  EXPECT_EQ(hourOf(indicator->getMappedIndex(0)), 10);
  EXPECT_EQ(hourOf(indicator->getMappedIndex(1)), 10);
  // A new base candle shifts every base index by one; nobody tells the indicator.
  fiveMinute->onNewCandle(rampCandles(DateTime::utc(2024, 3, 4, 11, 5), minutes(5), 1)[0], Resolution::MINUTE_5);
  // The feed has no 11:00 candle yet, so 11:05 maps to the newest one it has, at index 0.
  EXPECT_EQ(indicator->getMappedIndex(0), 0);
  EXPECT_EQ(hourOf(indicator->getMappedIndex(0)), 10) << "11:05 maps to the newest hourly candle";
  // The hourly feed gains the 11:00 candle: hourly indexes shift.
  hourly->onNewCandle(rampCandles(DateTime::utc(2024, 3, 4, 11), hours(1), 1)[0], Resolution::HOUR);
  // The same question has a new answer now. The base candle 1 is the one of 10:35, whose hourly
  // candle moved from index 0 to 1.
  EXPECT_EQ(hourOf(indicator->getMappedIndex(0)), 11);
  EXPECT_EQ(hourOf(indicator->getMappedIndex(1)), 10);
  // The 11:00 candle is open at 11:05, and the one of 10:00 has just closed.
  EXPECT_EQ(hourOf(indicator->getMappedIndex(0, true)), 10);

  // A bulk load of older hourly candles changes what the oldest base candles map to.
  auto sparse = makeFeed(rampCandles(DateTime::utc(2024, 3, 4, 10), hours(1), 2));
  indicator->setFeed(sparse.get());
  // The base feed has eleven candles by now, so 10 is the oldest one, at 09:50. The -1 found here
  // must not outlive the insertion below.
  EXPECT_EQ(indicator->getMappedIndex(10), -1);
  const auto older = rampCandles(DateTime::utc(2024, 3, 4, 8), hours(1), 2);
  // Passed from new to old, 09:00 before 08:00, the reverse of how `rampCandles` gives them.
  sparse->insertOldest(std::vector<Candle>{older[1], older[0]});
  EXPECT_EQ(sparse->view()[indicator->getMappedIndex(10)].openTime().hour(), 9);
}

// Sends six saved inputs through title and group matching. Three are applied (the old title, the
// one with another case, and the renamed group), and three are refused with a message.
TEST(IndicatorInputs, SavedValuesApplyByTranslatedTitleAndGroup) {
  ScriptedKind kind;
  kind.name = IndicatorName::superTrend;
  // Two of the three inputs share the title multiplier, so the group has to decide between them,
  // and a title alone is not enough.
  kind.inputs = {InputIndicator("length", "SuperTrend Settings", InputType::integer, std::int64_t{10}).withMin(1),
                 InputIndicator("multiplier", "SuperTrend Settings", InputType::double_, 2.5),
                 InputIndicator("multiplier", "Other", InputType::double_, 1.0)};
  // An old title is translated before the search, so "atrPeriod" finds the input "length".
  kind.translateTitle = [](const std::string& t) { return t == "atrPeriod" ? std::string("length") : t; };
  // A saved input without a group, or with an empty one, is looked up in the main group.
  kind.translateGroup = [](const std::optional<std::string>& g) -> std::optional<std::string> {
    return g && !g->empty() ? g : std::optional<std::string>("SuperTrend Settings");
  };
  const std::vector<InputIndicator> saved{
      InputIndicator::fromMap(decodeJson(R"({"title":"atrPeriod","type":"int","value":-4})")),
      InputIndicator::fromMap(decodeJson(R"({"title":"Gone","type":"int","value":3})")),
      InputIndicator::fromMap(decodeJson(R"({"title":"MULTIPLIER","group":"Other","type":"double","value":3.5})")),
      InputIndicator::fromMap(decodeJson(R"({"title":"length","type":"string","value":"x"})")),
      // A group renamed since: the one input of the title takes the value, without a warning.
      InputIndicator::fromMap(decodeJson(R"({"title":"length","group":"Old Settings","type":"int","value":14})")),
      // Two inputs of the title and neither group: nothing to pick.
      InputIndicator::fromMap(decodeJson(R"({"title":"multiplier","group":"Old Settings","type":"double","value":9.0})")),
  };
  ::testing::internal::CaptureStderr();
  auto indicator = ScriptedIndicator::make(kind, saved);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Input 'Gone' ignored because it was not found in indicator superTrend."), std::string::npos)
      << log;
  EXPECT_NE(log.find("Input 'length' ignored: its saved value does not fit the input of indicator superTrend."), std::string::npos)
      << "a text cannot feed a number";
  // The first and the last match are the same place, so the message appears exactly once, for the
  // text value. The renamed group's value causes none.
  EXPECT_EQ(log.find("Input 'length' ignored"), log.rfind("Input 'length' ignored")) << "the renamed group's value is used: " << log;
  EXPECT_NE(log.find("Input 'multiplier' ignored because it was not found"), std::string::npos) << log;
  // The values are applied in the saved order, so the later 14 replaces what the first entry had
  // set.
  EXPECT_EQ(indicator->inputs()[0].intValue(), 14) << "the renamed group's value";
  // The default stays: the one entry without a clear target, 9.0, was refused and not given to the
  // first match.
  EXPECT_EQ(indicator->inputs()[1].numberValue(), 2.5);
  EXPECT_EQ(indicator->inputs()[2].numberValue(), 3.5);
  // One change a value applied, in the saved order.
  ASSERT_EQ(indicator->changes.size(), 3u);
  EXPECT_EQ(indicator->changes[0].first, "length");
  EXPECT_EQ(indicator->changes[1].first, "multiplier");
  EXPECT_EQ(indicator->changes[2].first, "length");
  // The inputs were set up when the indicator was made, and a second setup is refused.
  EXPECT_THROW(indicator->initInputsIndicators({}), StateError);
}

TEST(IndicatorCopies, CopyWithSharesTheHistoryAndDeepCloneCopiesIt) {
  auto feed = makeFeed(rampCandles(DateTime::utc(2024, 1, 1), hours(1), 20));
  // The saved length of 5 wins over the 4 passed to `make`.
  auto sma = TestSmaIndicator::make(4, testing::TestFault::none,
                                    {InputIndicator::fromMap(decodeJson(R"({"title":"length","type":"int","value":5})"))});
  EXPECT_EQ(sma->length(), 5);
  sma->setTimeframe(Resolution::HOUR);
  sma->initCurvesData(*feed);

  auto copy = sma->copyWith();
  EXPECT_EQ(copy->curvesDataByIndex(), sma->curvesDataByIndex());
  EXPECT_EQ(copy->id(), sma->id());
  EXPECT_EQ(copy->timeframe(), Resolution::HOUR);
  EXPECT_EQ(copy->inputs()[0].intValue(), 5);
  EXPECT_EQ(static_cast<TestSmaIndicator&>(*copy).average(), sma->average()) << "this kind shares its calculator";

  auto clone = sma->deepClone();
  EXPECT_NE(clone->curvesDataByIndex(), sma->curvesDataByIndex());
  // The clone must have its own calculator as well as its own history, otherwise a tick on one
  // would move the average of the other.
  EXPECT_NE(static_cast<TestSmaIndicator&>(*clone).average(), sma->average());
  // A clone is not attached to a feed, even when its source is.
  EXPECT_EQ(clone->feed(), nullptr);
  EXPECT_EQ(clone->getValue(0, "SMA"), sma->getValue(0, "SMA"));
  // The clone's inputs drive the clone, not the original.
  clone->findInput("length")->updateValue(std::int64_t{7});
  EXPECT_EQ(static_cast<TestSmaIndicator&>(*clone).length(), 7);
  EXPECT_EQ(sma->length(), 5);

  // Gives back another indicator with the result and leaves the history of `sma` in place.
  const auto computed = calculateHistory(*sma, *feed);
  EXPECT_NE(computed->curvesDataByIndex(), sma->curvesDataByIndex());
  EXPECT_EQ(computed->getValue(0, "SMA"), sma->getValue(0, "SMA"));
}

// The history is shared between an indicator and its copies, so disposal gives up one holder and
// must not clear the data itself.
TEST(IndicatorLifecycle, DisposeDropsEverythingButAHistoryACopyStillHolds) {
  auto feed = makeFeed(rampCandles(DateTime::utc(2024, 1, 1), hours(1), 10));
  auto sma = TestSmaIndicator::make(3);
  sma->setBaseFeed(feed.get());
  sma->initCurvesData(*feed);
  auto copy = sma->copyWith();
  sma->dispose();
  EXPECT_EQ(sma->curvesDataByIndex(), nullptr);
  EXPECT_FALSE(sma->getValue(0, "SMA").has_value());
  // With the base feed gone there is nothing to map, so the index comes back as it was.
  EXPECT_EQ(sma->getMappedIndex(4), 4);
  EXPECT_TRUE(sma->inputs().empty());
  EXPECT_EQ(copy->curvesDataByIndex()->length(), 10u);
  // The average of the closes 10, 9 and 8, read through the copy after its source was disposed of.
  EXPECT_EQ(copy->getValue(0, "SMA"), 9.0);

  copy->dispose();
  EXPECT_EQ(copy->curvesDataByIndex(), nullptr);
}

// Index 0 is the newest candle, so new candles push older ones to higher indexes, and a drawing
// has to move with them.
TEST(IndicatorLifecycle, ShiftDrawingsMovesSegmentsAndLabelsFollowTheListRule) {
  auto indicator = ScriptedIndicator::make(closeKind());
  PlotSegment s;
  s.title = "Regular Bullish";
  s.startIndex = 3;
  s.endIndex = 8;
  indicator->segments = {s};
  indicator->shiftDrawings(0);
  EXPECT_EQ(indicator->customSegments()[0].startIndex, 3);
  indicator->shiftDrawings(5);
  // Both ends move by the same number, 3 to 8 and 8 to 13, so the segment keeps its length.
  EXPECT_EQ(indicator->customSegments()[0].startIndex, 8);
  EXPECT_EQ(indicator->customSegments()[0].endIndex, 13);

  auto rsi1 = ScriptedIndicator::make(closeKind(), {}, 1);
  auto rsi2 = ScriptedIndicator::make(closeKind(), {}, 2);
  auto sma = TestSmaIndicator::make(3);
  // Two indicators of one kind with another kind between them. The second macd gets a number to
  // tell it apart, while the average, alone of its kind, keeps the bare name.
  const std::vector<const Indicator*> list{rsi1.get(), sma.get(), rsi2.get()};
  EXPECT_EQ(getDisplayName(list, *rsi2), "macd 2");
  EXPECT_EQ(getDisplayName(list, *sma), "simpleMovingAverage");
}

}  // namespace
}  // namespace zedevid
