/*
 * Checks that the planned form of a reason gives the same answer as the reason itself, candle by
 * candle. Small builders write strategy rows as JSON, which replace the reasons of an example
 * strategy while its indicators stay. A bench joins feed, indicators and controller; it has to be
 * filled and initialised before the controller's reasons are turned into plan numbers. The tests
 * then put the same question to the reason and to the plan, before, between and after live ticks
 * that rewrite the newest candle and push out the oldest.
 */
#include "domain/conditions/reason_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "domain/conditions/composite_condition.h"
#include "domain/conditions/reason.h"
#include "domain/core/json.h"
#include "domain/engine/indicators_handler.h"
#include "domain/engine/trade_controller.h"
#include "support/candle_fixtures.h"

namespace zedevid {
namespace {

// The path starts from the source directory given at build time, so the test does not depend on
// the directory it is run from.
Json reasonPlanExampleMap() {
  std::ifstream in(std::string(ZEDEVID_SOURCE_DIR) + "/examples/strategies/ema_cross.json");
  std::stringstream text;
  text << in.rdbuf();
  return decodeJson(text.str());
}

// An operand is JSON text inside the row's JSON, hence the encoding to a string. The offset counts
// towards older candles: 2 reads two candles back, and -1 reads one candle nearer the newest.
std::string ema(int id, int offset = 0) {
  return encodeJson(Json{{"type", "indicator"},
                         {"indicatorName", "exponentialMovingAverage"},
                         {"indicatorId", id},
                         {"curveName", "EMA"},
                         {"offset", offset}});
}
// The curve is chosen by its title, so a title that names no curve still gives a well-formed
// operand.
std::string band(const std::string& curve, int offset = 0) {
  return encodeJson(
      Json{{"type", "indicator"}, {"indicatorName", "atrBands"}, {"indicatorId", 4}, {"curveName", curve}, {"offset", offset}});
}
// The property goes in unchecked, which lets the shapes try other letter case and unknown fields.
std::string candle(const std::string& property, int offset = 0) {
  return encodeJson(Json{{"type", "candle"}, {"property", property}, {"offset", offset}});
}
std::string constant(double v) { return encodeJson(Json{{"type", "static"}, {"value", v}}); }

// One compare-values row; `frame` adds the shift, window and inversion fields.
Json compareRow(const std::string& left, const std::string& op, const std::string& right, Json frame = Json::object()) {
  // Starts from a row with no shift, window or inversion, so that a shape states just the frame
  // fields it is about.
  Json row{{"name", "CompareValuesCondition"},
           {"params", Json{{"source1", left}, {"operator", op}, {"source2", right}}},
           {"is_opposite", false},
           {"previous_index", nullptr},
           {"y_time", nullptr},
           {"always_occurred_on_x_periods", nullptr},
           {"period", nullptr},
           {"custom_label", nullptr}};
  // Frame fields replace the neutral values of the same name.
  for (auto it = frame.begin(); it != frame.end(); ++it) row[it.key()] = it.value();
  return row;
}

// Here the frame applies to the whole expression, on top of whatever frame each child carries.
Json compositeRow(const std::string& id, const std::string& expression, const std::vector<Json>& children,
                  Json frame = Json::object()) {
  Json kids = Json::object();
  // The keys are the positions that the expression refers to: in "0 AND (1 OR 2)" the operand 2 is
  // the third child.
  for (std::size_t i = 0; i < children.size(); ++i) kids[std::to_string(i)] = children[i];
  Json row{{"id", id},
           {"expression_string", expression},
           {"name", id},
           {"y_time", nullptr},
           {"always_occurred_on_x_periods", false},
           {"period", nullptr},
           {"is_opposite", false},
           {"previous_index", nullptr},
           {"children", kids}};
  for (auto it = frame.begin(); it != frame.end(); ++it) row[it.key()] = it.value();
  return row;
}

// A reason is a pair of its settings and its list of composites. The tests find reasons again by
// name, so names must differ between shapes. An empty list stays an empty array.
Json reasonRow(const std::string& name, const std::vector<Json>& composites) {
  Json value = Json::array();
  for (const Json& c : composites) value.push_back(c);
  return Json{{"key",
               Json{{"id", "reason-" + name},
                    {"reason", name},
                    {"category", "buy"},
                    {"is_enable", true},
                    {"inverted_type", "isNotInverted"},
                    {"deal_ticket_id", "atr-ticket"},
                    {"close_percentage", nullptr},
                    {"move_to_breakeven_on_partial_close", false}}},
              {"value", value}};
}

// One reason to test. `planned` says whether the plans are expected to accept it; refusing a
// reason marked true, or accepting one marked false, fails the first test.
struct ReasonShape {
  const char* name;
  Json row;
  bool planned;
};

// Shapes a plan covers, each once, and two it must leave to the interpreter.
std::vector<ReasonShape> reasonShapes() {
  // Wraps one atom as the whole expression. A frame given here lands on the composite, while one
  // given to the atom's row lands on the atom.
  const auto one = [](const std::string& id, const Json& atom, Json frame = Json::object()) {
    return std::vector<Json>{compositeRow(id, "0", {atom}, std::move(frame))};
  };
  std::vector<ReasonShape> shapes;
  const auto add = [&](const char* name, std::vector<Json> composites, bool planned = true) {
    shapes.push_back({name, reasonRow(name, composites), planned});
  };
  add("greater", one("c-greater", compareRow(ema(1), ">", ema(2))));
  add("less or equal, older close", one("c-le", compareRow(ema(1), "<=", candle("close", 2))));
  // The same field in two spellings, to show that the plan treats letter case as the reason does.
  add("equal to itself", one("c-eq", compareRow(candle("high"), "==", candle("HIGH"))));
  add("at least, constant", one("c-ge", compareRow(candle("close"), ">=", constant(1000.0))));
  add("crossover bands", one("c-xo", compareRow(candle("close"), "crossover", band("ATR Upper Band"))));
  add("crossunder bands", one("c-xu", compareRow(candle("low"), "crossunder", band("ATR Lower Band", 1))));
  add("crossunder, one candle back", one("c-xu-ema", compareRow(ema(1, 1), "crossunder", ema(2, 1))));
  add("and/or tree", {compositeRow("c-tree", "0 AND (1 OR 2)",
                                   {compareRow(ema(1), "crossover", ema(2)),
                                    compareRow(candle("close"), ">", ema(1, 3)),
                                    compareRow(candle("open"), "<", band("ATR Lower Band"))})});
  add("two composites", {compositeRow("c-two-a", "0 OR 1", {compareRow(ema(1), ">", ema(2)),
                                                             compareRow(candle("close"), "<", constant(900.0))}),
                         compositeRow("c-two-b", "0", {compareRow(candle("volume"), ">", constant(0.0))})});
  // Both levels carry a frame: the atom has a window and an inversion, the composite a shift and a
  // window. The plan must apply them in the same nesting as the reason.
  add("shifted inverted window",
      one("c-frame", compareRow(ema(1), ">", ema(2), Json{{"period", 4}, {"y_time", 2}, {"is_opposite", true}}),
          Json{{"previous_index", 2}, {"period", 3}, {"always_occurred_on_x_periods", true}}));
  add("always during atom window",
      one("c-always", compareRow(candle("close"), ">", ema(2), Json{{"period", 5}, {"always_occurred_on_x_periods", true},
                                                                     {"previous_index", 1}})));
  // Gaps: reads past the oldest candle, an indicator that is not there, a title that names no
  // curve, an unknown candle field; the nulls are asked for as such.
  add("offset past the history", one("c-gap", compareRow(ema(1, 40), ">", ema(2))));
  // With 600 candles the oldest has index 599, so from candle 560 on an offset of 40 reads past
  // the end.
  add("is null past the history", one("c-null", compareRow(ema(1, 40), "isNull", constant(0.0))));
  // The null tests still carry a second operand, since the row format has a place for it.
  add("is not null, missing indicator", one("c-nn", compareRow(ema(9), "isNotNull", constant(0.0))));
  add("unknown curve title", one("c-title", compareRow(band("No such line"), ">", constant(0.0))));
  add("unknown candle field", one("c-field", compareRow(candle("bogus"), "<", constant(1e9))));
  // One operand asks for another timeframe, the other for another symbol, so neither is a plain
  // read of the bench's own series.
  add("other timeframe and symbol",
      one("c-tf", compareRow(encodeJson(Json{{"type", "candle"}, {"property", "close"}, {"timeframe", "HOUR"}}), "isNull",
                             encodeJson(Json{{"type", "candle"}, {"property", "close"}, {"symbol", "OTHER"}}))));
  // With nothing to evaluate, the plan still has to agree with the reason on what an empty list
  // means.
  add("no composites", {});
  // At candle 0 this offset points to -1, beyond the newest candle.
  add("look-ahead offset", one("c-ahead", compareRow(ema(1, -1), ">", ema(2))));
  // Conditions whose own test reads candles only are asked straight, through their frames and in
  // windowed composites beside compare atoms; one that reads the clock stays with the interpreter.
  const auto test = [](const char* name, Json params, Json frame = Json::object()) {
    // The same neutral frame as a compare row, but for any condition name and parameters.
    Json row{{"name", name},
             {"params", std::move(params)},
             {"is_opposite", false},
             {"previous_index", nullptr},
             {"y_time", nullptr},
             {"always_occurred_on_x_periods", nullptr},
             {"period", nullptr},
             {"custom_label", nullptr}};
    for (auto it = frame.begin(); it != frame.end(); ++it) row[it.key()] = it.value();
    return row;
  };
  add("wick share", one("c-wick", test("CandleUpperWickRatioCompare", Json{{"operator", "greaterThan"}, {"value", "0.3"}})));
  // The hours cover the whole day, so on daily candles the weekday decides the answer.
  add("selected days, shifted inverted",
      one("c-days", test("IsInSelectedTime", Json{{"startHour", "0"}, {"endHour", "23"}, {"weekdays", "1,2,3"}},
                         Json{{"previous_index", 1}, {"is_opposite", true}})));
  // A shifted volume test and a cross share one expression, whose window belongs to the composite
  // and so spans both.
  add("volume test in a window",
      {compositeRow("c-volume", "0 OR 1",
                    {test("VolumeIsGreaterThanXLastVolume", Json{{"value", "2"}}, Json{{"previous_index", 1}}),
                     compareRow(ema(1), "crossover", ema(2))},
                    Json{{"period", 3}, {"y_time", 2}})});
  // Here the window and the inversion sit on the volume test itself, not on the composite around
  // it.
  add("volume test over its own window",
      one("c-volume-window", test("VolumeIsGreaterThanXLastVolume", Json{{"value", "1"}},
                                  Json{{"period", 4}, {"y_time", 2}, {"is_opposite", true}})));
  add("spread of a missing indicator", one("c-spread", test("SpreadBodyIsHighOrAbove", Json{{"indicatorId", "9"}})));
  add("reads the clock", one("c-clock", test("CandleXSecondsBeforeClose", Json{{"seconds", "60"}})), false);
  add("reads the trade",
      one("c-trade", compareRow(candle("close"), ">", encodeJson(Json{{"type", "trade"}, {"property", "entryPrice"}}))),
      false);
  // Two composites under one id share the interpreter's memo key.
  add("shared id one", one("c-shared", compareRow(ema(1), ">", ema(2))), false);
  // Opposite comparisons under one id: an answer remembered for one could be wrong for the other,
  // so both reasons must be refused.
  add("shared id two", one("c-shared", compareRow(ema(1), "<", ema(2))), false);
  return shapes;
}

// The feed, the indicators and the controller that the reasons and plans read from. Filling the
// feed and calling `init` is left to the test. The strategy is passed on by address, so it has to
// outlive the bench.
struct PlanBench {
  explicit PlanBench(const StrategyByMarket& strategy, std::size_t capacity = 1000)
      : feed(capacity), controller(&strategy) {
    // Matches the daily candles and the resolution that the live ticks are sent with.
    controller.setResolution(Resolution::DAY);
  }
  CandlesFeed feed;
  IndicatorsHandler handler;
  // Declared last, so it is destroyed before the feed and the handler it was initialised with.
  TradeController controller;
};

// Plans of every reason of the controller's buy list, numbered as the list; composite ids counted
// over the list.
std::vector<std::int32_t> planAll(ReasonPlans& plans, const std::vector<const Reason*>& reasons) {
  // All ids are gathered before the first plan is made. Otherwise the first of two reasons under
  // one id would be accepted before the second is seen.
  std::vector<std::string> ids;
  for (const Reason* r : reasons) {
    for (const auto& c : r->compositeConditions()) ids.push_back(c->id());
  }
  // An id is shared when it occurs more than once over the whole list.
  const auto shared = [&](std::string_view id) { return std::count(ids.begin(), ids.end(), id) > 1; };
  std::vector<std::int32_t> out;
  // Refused reasons keep their place with `kNotPlanned`, so the numbers line up with the list by
  // index.
  for (const Reason* r : reasons) out.push_back(plans.add(*r, shared));
  return out;
}

// Plans are asked without a hold here, each answer against the reason's own, and the expected
// refusals are checked as well.
TEST(ReasonPlan, AnswersAsTheReasonsDoOnEveryCandleThroughLiveTicks) {
  Json map = reasonPlanExampleMap();
  const std::vector<ReasonShape> shapes = reasonShapes();
  // Drops the example's own reasons, so the shapes are the whole list.
  map["strategy_reasons"] = Json::array();
  for (const ReasonShape& s : shapes) map["strategy_reasons"].push_back(s.row);
  const StrategyByMarket strategy = StrategyByMarket::fromMap(map);

  const std::vector<Candle> all = testing::loadDailyComposite();
  // The test reads candles up to index 639.
  ASSERT_GT(all.size(), 700u);
  // Full after ten new candles: from then on each one drops the oldest and the rings turn.
  PlanBench b(strategy, 610);
  b.feed.addAll(std::span(all.data(), 600));
  b.controller.init(b.feed, b.handler);
  const std::vector<const Reason*>& reasons = b.controller.buyReasons();
  // Each shape is a buy reason, so a shape lost in loading shows up here and not as a gap later.
  ASSERT_EQ(reasons.size(), shapes.size());
  // The shape of each reason, by its name.
  std::vector<std::size_t> shapeOf;
  // Matching by name keeps the test independent of the order in which the controller lists its
  // reasons.
  for (const Reason* r : reasons) {
    const auto at = std::find_if(shapes.begin(), shapes.end(), [&](const ReasonShape& s) { return r->reason() == s.name; });
    ASSERT_NE(at, shapes.end()) << r->reason();
    shapeOf.push_back(static_cast<std::size_t>(at - shapes.begin()));
  }

  ReasonPlans plans;
  const std::vector<std::int32_t> numbers = planAll(plans, reasons);
  // Counted per shape, for the check at the end that the agreement is not made of one answer
  // alone.
  std::vector<int> met(shapes.size(), 0);
  std::vector<int> missed(shapes.size(), 0);
  const auto compareAll = [&](const char* when) {
    const auto length = static_cast<std::int64_t>(b.feed.length());
    for (std::size_t r = 0; r < reasons.size(); ++r) {
      const ReasonShape& shape = shapes[shapeOf[r]];
      SCOPED_TRACE(std::string(shape.name) + ", " + when);
      ASSERT_EQ(numbers[r] != ReasonPlans::kNotPlanned, shape.planned);
      if (!shape.planned) continue;
      // Goes beyond both ends: -1 is newer than the newest candle, while `length` and `length + 1`
      // are older than the oldest. Plan and reason must agree there too.
      for (std::int64_t i = -1; i <= length + 1; ++i) {
        const bool expected = reasons[r]->isMetAt(i);
        ASSERT_EQ(plans.isMetAt(numbers[r], i, b.controller), expected) << "candle " << i;
        (expected ? met : missed)[shapeOf[r]] += 1;
      }
    }
  };
  compareAll("history");
  // Live ticks move the columns on and rewrite the newest candle, the full feed keeps its length
  // while its oldest candle goes: the plans notice.
  for (std::size_t n = 600; n < 640; ++n) {
    const Candle& c = all[n];
    // The day's first state: all prices at the open and half the volume. It has the open time of
    // the finished candle, which then replaces it without adding to the length.
    const Candle forming(c.openTime(), c.closeTime(), c.open(), c.open(), c.open(), c.open(), c.volume() / 2);
    b.feed.onNewCandle(forming, Resolution::DAY);
    // The rounds with a forming candle (600, 610, 620, 630) and those with a closed one (605, 615,
    // 625, 635) fall on both sides of the moment the feed is full. It holds 610 candles once
    // candle 609 is in, and candle 610 drops the oldest.
    if (n % 10 == 0) compareAll("forming candle");
    b.feed.onNewCandle(c, Resolution::DAY);
    if (n % 10 == 5) compareAll("closed candle");
  }
  compareAll("after the ticks");

  // Not vacuous: crosses, trees, windows and gaps both meet and miss somewhere.
  for (const char* name : {"greater", "crossunder, one candle back", "and/or tree", "shifted inverted window",
                           "always during atom window", "is null past the history", "offset past the history",
                           "wick share", "selected days, shifted inverted", "volume test in a window",
                           "volume test over its own window"}) {
    // One side is made a string, so that the texts are compared and not two pointers.
    const auto at = std::find_if(shapes.begin(), shapes.end(), [&](const ReasonShape& s) { return s.name == std::string(name); });
    ASSERT_NE(at, shapes.end());
    const auto k = static_cast<std::size_t>(at - shapes.begin());
    EXPECT_GT(met[k], 0) << name;
    EXPECT_GT(missed[k], 0) << name;
  }
}

// Held plans answer from blocks of candles. Whatever the order of the questions (a replay's walk
// towards the newest candle, a scan towards older ones, jumps across blocks, several reasons at one
// candle), each answer is the reason's own, through live ticks between holds, a forming candle
// replaced without a new length, and a feed whose ring turns.
TEST(ReasonPlan, HeldPlansAnswerFromBlocksAsTheReasonsDo) {
  Json map = reasonPlanExampleMap();
  std::vector<ReasonShape> shapes = reasonShapes();
  const auto add = [&](const char* name, std::vector<Json> composites) {
    shapes.push_back({name, reasonRow(name, composites), true});
  };
  // Candles alone: the forming candle flips it while no column changes.
  add("rising candle", {compositeRow("c-rise", "0", {compareRow(candle("close"), ">", candle("open"))})});
  // Two levels of shift and inversion meet here: 3 candles on the composite and 2 on its third
  // atom, whose neighbours are not shifted.
  add("shifted inverted tree",
      {compositeRow("c-stree", "(0 OR 1) AND 2",
                    {compareRow(ema(1), "crossover", ema(2)), compareRow(candle("close"), ">", band("ATR Upper Band")),
                     compareRow(ema(1), ">", candle("low"), Json{{"previous_index", 2}, {"is_opposite", true}})},
                    Json{{"previous_index", 3}, {"is_opposite", true}})});
  add("crossunder, constant", {compositeRow("c-xuc", "0", {compareRow(candle("close"), "crossunder", constant(0.0))})});
  // Malformed expressions ("0 AND", "0 1") no longer load; an unknown operand still does.
  add("expression with an unknown operand",
      {compositeRow("c-unknown", "0 OR 7", {compareRow(ema(1), "<", ema(2))})});
  // The feed never holds more than 610 candles, so a shift of 700 is past the oldest for each
  // question asked.
  add("atom shifted past the history",
      {compositeRow("c-deep", "0", {compareRow(ema(1), ">", ema(2), Json{{"previous_index", 700}})})});
  map["strategy_reasons"] = Json::array();
  for (const ReasonShape& s : shapes) map["strategy_reasons"].push_back(s.row);
  const StrategyByMarket strategy = StrategyByMarket::fromMap(map);

  const std::vector<Candle> all = testing::loadDailyComposite();
  ASSERT_GT(all.size(), 700u);
  PlanBench b(strategy, 610);
  b.feed.addAll(std::span(all.data(), 600));
  b.controller.init(b.feed, b.handler);
  const std::vector<const Reason*>& reasons = b.controller.buyReasons();
  ASSERT_EQ(reasons.size(), shapes.size());

  ReasonPlans plans;
  const std::vector<std::int32_t> numbers = planAll(plans, reasons);
  // Lists for `metMask`: every planned reason, those without windows or other feeds, every third,
  // the second in reverse and one reason alone (more lists than the plans keep blocks for).
  struct PlannedList {
    // Two lists in step: the number at position k is the plan of the reason at position k, and k
    // is also its bit in the mask.
    std::vector<const Reason*> reasons;
    std::vector<std::int32_t> numbers;
  };
  std::vector<PlannedList> lists(3);
  // These are the names kept out of the second list, not the ones in it.
  const std::vector<std::string> unframed{"shifted inverted window", "always during atom window",
                                          "other timeframe and symbol"};
  for (std::size_t r = 0; r < reasons.size(); ++r) {
    if (numbers[r] == ReasonPlans::kNotPlanned) continue;
    const auto put = [&](PlannedList& l) {
      l.reasons.push_back(reasons[r]);
      l.numbers.push_back(numbers[r]);
    };
    put(lists[0]);
    if (std::find(unframed.begin(), unframed.end(), reasons[r]->reason()) == unframed.end()) put(lists[1]);
    // The size is taken after the reason was added, so this picks the first, fourth, seventh
    // planned reason and so on.
    if (lists[0].reasons.size() % 3 == 1) put(lists[2]);
  }
  ASSERT_GT(lists[0].reasons.size(), 20u);
  // A mask has 64 bits, one for each reason of a list.
  ASSERT_LE(lists[0].reasons.size(), 64u);
  // Fails if one of the three names no longer matches a planned shape, which would otherwise go
  // unnoticed.
  ASSERT_EQ(lists[1].reasons.size() + unframed.size(), lists[0].reasons.size());
  // The same reasons at other bit positions, so bits kept for the second list would be wrong for
  // this one.
  lists.push_back(
      {{lists[1].reasons.rbegin(), lists[1].reasons.rend()}, {lists[1].numbers.rbegin(), lists[1].numbers.rend()}});
  lists.push_back({{lists[1].reasons.front()}, {lists[1].numbers.front()}});

  // The fixed seed makes the jumps repeat, so a failure can be reproduced.
  std::mt19937_64 rng(11);
  std::vector<int> met(reasons.size(), 0);
  std::vector<int> missed(reasons.size(), 0);
  const auto ask = [&](std::int64_t i, const std::string& when) {
    // An ASSERT inside a lambda leaves that lambda alone. Without this check the loops around it
    // would repeat the failure for thousands of candles.
    if (HasFatalFailure()) return;
    for (std::size_t r = 0; r < reasons.size(); ++r) {
      if (numbers[r] == ReasonPlans::kNotPlanned) continue;
      const bool expected = reasons[r]->isMetAt(i);
      ASSERT_EQ(plans.isMetAt(numbers[r], i, b.controller), expected)
          << reasons[r]->reason() << ", " << when << ", candle " << i;
      (expected ? met : missed)[r] += 1;
    }
    for (std::size_t n = 0; n < lists.size(); ++n) {
      // Built from the reasons themselves: if the first and third of a list are met, the mask is 1
      // + 4 = 5.
      std::uint64_t expectedMask = 0;
      for (std::size_t k = 0; k < lists[n].reasons.size(); ++k) {
        if (lists[n].reasons[k]->isMetAt(i)) expectedMask |= std::uint64_t{1} << k;
      }
      // The lists take turns at every candle, so blocks are asked for again after other lists have
      // used the plans.
      ASSERT_EQ(plans.metMask(lists[n].reasons, lists[n].numbers, i, b.controller), expectedMask)
          << "list " << n << ", " << when << ", candle " << i;
    }
  };
  // Asks in three orders under one outer hold. The feed does not change between the hold and its
  // release; the ticks come between two calls.
  const auto askAll = [&](const std::string& when) {
    const auto length = static_cast<std::int64_t>(b.feed.length());
    plans.hold();
    // A falling index runs from the oldest candle to the newest, since 0 is the newest.
    for (std::int64_t i = length + 1; i >= -1; --i) ask(i, when + ", towards the newest");
    // A nested hold starts its blocks afresh; its release leaves the outer hold.
    plans.hold();
    for (std::int64_t i = -1; i <= length + 1; ++i) ask(i, when + ", towards the oldest");
    plans.release();
    // One step further out on each side than the two walks go.
    std::uniform_int_distribution<std::int64_t> anywhere(-2, length + 2);
    // Random jumps follow no direction, so a block prepared for one candle is often of no use for
    // the next.
    for (int n = 0; n < 400; ++n) ask(anywhere(rng), when + ", jumping");
    // Ends the outer hold, so the next tick meets plans that hold nothing.
    plans.release();
  };
  askAll("history");
  for (std::size_t n = 600; n < 630; ++n) {
    const Candle& c = all[n];
    const Candle forming(c.openTime(), c.closeTime(), c.open(), c.open(), c.open(), c.open(), c.volume() / 2);
    b.feed.onNewCandle(forming, Resolution::DAY);
    // The first question after a pause comes while the newest candle is half formed; three candles
    // later the same walk is made on a closed one.
    if (n % 6 == 0) askAll("forming candle");
    b.feed.onNewCandle(c, Resolution::DAY);
    if (n % 6 == 3) askAll("closed candle");
  }
  askAll("after the ticks");

  for (const char* name :
       {"rising candle", "shifted inverted tree", "greater", "crossunder, one candle back", "two composites"}) {
    const auto at = std::find_if(reasons.begin(), reasons.end(), [&](const Reason* r) { return r->reason() == name; });
    ASSERT_NE(at, reasons.end()) << name;
    // The counts here follow the controller's list, not the order of the shapes as in the test
    // before.
    const auto k = static_cast<std::size_t>(at - reasons.begin());
    EXPECT_GT(met[k], 0) << name;
    EXPECT_GT(missed[k], 0) << name;
  }
}

// The example's own reasons, as loaded from its file, must all be accepted by the plans, not just
// the shapes written for this test.
TEST(ReasonPlan, TheExampleStrategysReasonsArePlannedAndAgree) {
  const StrategyByMarket strategy = StrategyByMarket::fromMap(reasonPlanExampleMap());
  const std::vector<Candle> all = testing::loadDailyComposite();
  // The default capacity of 1000 is above the 900 candles used, so nothing is dropped.
  PlanBench b(strategy);
  b.feed.addAll(std::span(all.data(), 900));
  b.controller.init(b.feed, b.handler);
  for (const auto* list : {&b.controller.buyReasons(), &b.controller.sellReasons(), &b.controller.closeReasons()}) {
    // The close list is told apart by its address: it has two reasons, the buy and sell lists one
    // each.
    ASSERT_EQ(list->size(), list == &b.controller.closeReasons() ? 2u : 1u);
    // A fresh set for each list, because plan numbers and shared ids are worked out list by list.
    ReasonPlans plans;
    const std::vector<std::int32_t> numbers = planAll(plans, *list);
    for (std::size_t r = 0; r < list->size(); ++r) {
      ASSERT_NE(numbers[r], ReasonPlans::kNotPlanned) << (*list)[r]->reason();
      int crosses = 0;
      for (std::int64_t i = 0; i < 900; ++i) {
        const bool expected = (*list)[r]->isMetAt(i);
        ASSERT_EQ(plans.isMetAt(numbers[r], i, b.controller), expected) << (*list)[r]->reason() << " candle " << i;
        crosses += expected ? 1 : 0;
      }
      // More than ten met candles show that the two sides do not agree merely by answering false
      // throughout.
      EXPECT_GT(crosses, 10) << (*list)[r]->reason();
    }
  }
}

}  // namespace
}  // namespace zedevid
