/*
 * Builds strategies from JSON maps and checks what they need: symbols, resolutions and indicator
 * settings. Helpers make condition rows and operand texts, Builder wraps them into a strategy map
 * and reads it, and entries reduces the synchronised settings to id and kind for comparison. Needs
 * from conditions and deal tickets are met by a setting with the same id and kind, else by taking
 * over one of the same kind, else by a new one. Settings with high ids stay without a need, and
 * one unreadable condition leaves the whole list untouched.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/core/json.h"
#include "domain/models/strategy/strategy_by_market.h"
#include "support/fixtures.h"

namespace zedevid {
namespace {

using N = IndicatorName;
// Large enough to count as a hand-added setting, which stays even if nothing needs it; the limit
// is tested below at 1'000'000.
constexpr std::int64_t kClockId = 1'700'000'000'000;

// An atomic row map.
Json strategyRequirementsRow(const std::string& name, const Json& params) {
  Json m = Json::object();
  m["name"] = name;
  m["params"] = params;
  return m;
}

// Returned as encoded text because a compare condition holds its operands as JSON inside a string,
// not as nested objects.
std::string indicatorSource(const std::string& name, std::int64_t id, const std::string& curve) {
  Json source = Json::object();
  source["type"] = "indicator";
  source["indicatorName"] = name;
  source["indicatorId"] = id;
  source["curveName"] = curve;
  source["offset"] = 0;
  return encodeJson(source);
}

Json compare(const std::string& source1, const std::string& op, const std::string& source2) {
  Json params = Json::object();
  params["source1"] = source1;
  params["operator"] = op;
  params["source2"] = source2;
  return strategyRequirementsRow("CompareValuesCondition", params);
}

// Reads no indicator, so in a comparison only the other side adds a need.
const std::string kStatic70 = R"({"type":"static","value":70.0})";

Json setting(std::int64_t id, N name, bool visible = true) {
  auto s = IndicatorSettings::createDefault(id, name, {});
  s.isVisible = visible;
  return s.toMap();
}

// A strategy with one buy reason whose composites each hold the given rows, plus optional trigger
// rows, indicator settings and deal tickets.
struct Builder {
  std::vector<std::vector<Json>> composites;
  std::vector<Json> triggerRows;
  std::vector<Json> settings;
  // If this stays empty, the strategy gets the default deal ticket, whose ATR bands add an
  // indicator need of their own. Tests that want no such need pass fixedPips tickets.
  Json tickets = Json::array();
  Json markets = Json::array();
  Json resolutions = Json::array();

  StrategyByMarket build() const {
    Json map = Json::object();
    map["recommended_markets"] = markets;
    map["resolutions"] = resolutions;
    map["indicator_settings"] = Json(settings);
    Json list = Json::array();
    for (std::size_t i = 0; i < composites.size(); ++i) {
      Json children = Json::object();
      for (std::size_t k = 0; k < composites[i].size(); ++k) children[std::to_string(k)] = composites[i][k];
      Json composite = Json::object();
      composite["id"] = "c" + std::to_string(i);
      composite["children"] = children;
      list.push_back(composite);
    }
    // A reason is itself an object and cannot be a JSON key, so the map from reasons to composites
    // is written as a list of key and value pairs.
    Json pair = Json::object();
    pair["key"] = decodeJson(R"({"id":"r1","reason":"Buy","category":"buy"})");
    pair["value"] = list;
    map["strategy_reasons"] = Json::array({pair});
    if (!triggerRows.empty()) {
      Json children = Json::object();
      for (std::size_t k = 0; k < triggerRows.size(); ++k) children[std::to_string(k)] = triggerRows[k];
      Json composite = Json::object();
      composite["id"] = "tc";
      composite["children"] = children;
      Json reason = Json::object();
      reason["key"] = decodeJson(R"({"id":"tr","reason":"Trigger","category":"trigger_function"})");
      reason["value"] = Json::array({composite});
      Json trigger = Json::object();
      trigger["strategy_reasons"] = Json::array({reason});
      map["trigger_functions"] = Json::array({trigger});
    }
    Json properties = Json::object();
    if (!tickets.empty()) properties["deal_tickets"] = tickets;
    map["properties"] = properties;
    return StrategyByMarket::fromMap(map);
  }
};

Json ticket(const char* stop, const char* take) {
  Json t = Json::object();
  t["id"] = std::string(stop) + "-" + take;
  t["stop_loss_type"] = stop;
  t["take_profit_type"] = take;
  return t;
}

// Compares settings by id and kind alone; tests that care about inputs, visibility or timeframe
// check those separately.
struct Entry {
  std::int64_t id;
  N name;
  bool operator==(const Entry&) const = default;
};

std::vector<Entry> entries(const std::vector<IndicatorSettings>& settings) {
  std::vector<Entry> out;
  for (const auto& s : settings) out.push_back({s.id, s.indicatorName});
  return out;
}

// GoogleTest finds this by argument-dependent lookup and prints readable pairs on a failure
// instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Entry& e) {
  return os << "(" << e.id << ", " << enumName(e.name) << ")";
}

TEST(StrategyRequirements, ActiveSymbols) {
  Builder b;
  // Blanks are dropped, names trimmed and repeats kept at their first place, so these five markets
  // give two symbols.
  b.markets = Json::array({"EURUSD", "  GBPUSD ", "", "EURUSD", "   "});
  Json params = Json::object();
  params["symbol"] = " XAUUSD ";
  params["rightEpic"] = "US500";
  params["leftSymbol"] = "";
  // Operands are searched inside their JSON text too. A null symbol gives way to the epic, so
  // source2 yields ETHUSDT, and text that cannot be decoded, as in left, is passed over.
  params["source1"] = R"({"type":"candle","property":"close","symbol":" BTCUSDT "})";
  params["source2"] = R"({"type":"candle","symbol":null,"epic":"ETHUSDT"})";
  params["left"] = "{symbol: broken";
  params["source"] = R"({"type":"static","value":1})";
  b.composites = {{strategyRequirementsRow("CompareValuesCondition", params)}};
  // Symbols in trigger functions are not collected, although their indicator needs are, as a later
  // test shows.
  Json hidden = Json::object();
  hidden["symbol"] = "NOT_VISITED";
  b.triggerRows = {strategyRequirementsRow("CandleIsBullish", hidden)};
  EXPECT_EQ(b.build().allActiveSymbols(),
            (std::vector<std::string>{"EURUSD", "GBPUSD", "XAUUSD", "US500", "BTCUSDT", "ETHUSDT"}));
  EXPECT_TRUE(Builder().build().allActiveSymbols().empty());
}

TEST(StrategyRequirements, ActiveResolutions) {
  Builder b;
  b.resolutions = Json::array({"HOUR"});
  auto daily = IndicatorSettings::createDefault(4, N::atr, {});
  daily.timeframe = Resolution::DAY;
  // A setting without a timeframe, such as the MACD, adds nothing; the ATR adds DAY after the
  // strategy's own HOUR.
  b.settings = {setting(3, N::macd), daily.toMap()};
  EXPECT_EQ(b.build().allActiveResolutions(), (std::vector<Resolution>{Resolution::HOUR, Resolution::DAY}));

  Json params = Json::object();
  // Several spellings are understood: 15m is MINUTE_15 and 4 hours is HOUR_4. An unknown word like
  // fortnight, an empty text, a null or broken JSON adds nothing and raises no error.
  params["timeframe"] = "15m";
  params["leftTimeframe"] = "";
  params["rightTimeframe"] = "4 hours";
  params["source2Timeframe"] = "fortnight";
  params["source1"] = R"({"type":"candle","timeframe":"WEEK"})";
  params["left"] = R"({"timeframe": nope})";
  params["right"] = R"({"type":"candle","timeframe":null})";
  b.composites = {{strategyRequirementsRow("CompareValuesCondition", params)}};
  EXPECT_EQ(b.build().allActiveResolutions(),
            (std::vector<Resolution>{Resolution::HOUR, Resolution::DAY, Resolution::MINUTE_15, Resolution::HOUR_4,
                                     Resolution::WEEK}));
  // Never empty.
  EXPECT_EQ(Builder().build().allActiveResolutions(), std::vector<Resolution>{Resolution::MINUTE});
}

TEST(StrategyRequirements, WorkedExample) {
  Builder b;
  // The needs are RSI under id 3 and MACD under id 5, where two operands with the same id make one
  // need. No tickets are set, so the default ticket adds ATR bands.
  b.composites = {{compare(indicatorSource("relativeStrengthIndex", 3, "RSI"), ">", kStatic70)},
                  {compare(indicatorSource("macd", 5, "MACD"), "crossover", indicatorSource("macd", 5, "Signal"))}};
  // The kind's default inputs are passed in so that there is an input at index 1 to change. That
  // change and the hidden flag later tell a taken-over setting from a new one.
  auto rsi9 = IndicatorSettings::createDefault(
      9, N::relativeStrengthIndex, IndicatorSettings::getIndicatorSettingsByIndicatorName(N::relativeStrengthIndex));
  rsi9.inputIndicators.at(1) = rsi9.inputIndicators.at(1).copyWith(std::int64_t{21});
  rsi9.isVisible = false;
  b.settings = {setting(5, N::macd), rsi9.toMap(), setting(kClockId, N::bollingerBands)};
  const auto strategy = b.build();

  const auto result = strategy.getSynchronizedIndicatorSettings();
  // Setting 5 fits in id and kind and leads, although the RSI condition stands first. The ATR
  // bands get 6, one above 5: the old 9 no longer counts because it now goes by 3.
  EXPECT_EQ(entries(result),
            (std::vector<Entry>{
                {5, N::macd}, {3, N::relativeStrengthIndex}, {6, N::atrBands}, {kClockId, N::bollingerBands}}));
  EXPECT_EQ(encodeJson(result[0].toMap()), encodeJson(strategy.indicatorSettings()[0].toMap()));
  // Setting 9 is taken over under id 3, with its inputs and visibility.
  EXPECT_FALSE(result[1].isVisible);
  EXPECT_TRUE(result[1].hasSameConfiguration(strategy.indicatorSettings()[1]));
  EXPECT_EQ(result[1].inputIndicators.at(1).intValue(), 21);
  // The deal ticket's ATR bands get the kind's default inputs.
  EXPECT_TRUE(result[2].isVisible);
  EXPECT_FALSE(result[2].timeframe.has_value());
  EXPECT_EQ(result[2].inputIndicators.size(),
            IndicatorSettings::getIndicatorSettingsByIndicatorName(N::atrBands).size());
  EXPECT_FALSE(result[2].inputIndicators.empty());
  // The record itself is unchanged.
  EXPECT_EQ(entries(strategy.indicatorSettings()),
            (std::vector<Entry>{{5, N::macd}, {9, N::relativeStrengthIndex}, {kClockId, N::bollingerBands}}));
}

TEST(StrategyRequirements, TheFixtureIsAlreadySynchronised) {
  const auto s = StrategyByMarket::fromMap(
      decodeJson(testing::readTextFile(testing::fixturePath("strategies/ema_cross_rsi_filter_atr.json"))));
  const auto result = s.getSynchronizedIndicatorSettings();
  // Stops on a size mismatch, since the loop could otherwise index past the end. The loop compares
  // full encoded maps position by position, so ids, inputs and order must all survive.
  ASSERT_EQ(result.size(), s.indicatorSettings().size());
  for (std::size_t i = 0; i < result.size(); ++i) {
    EXPECT_EQ(encodeJson(result[i].toMap()), encodeJson(s.indicatorSettings()[i].toMap())) << i;
  }
}

TEST(StrategyRequirements, WithoutNeedsOnlyHandAddedSettingsStay) {
  Builder b;
  // None of these stop and take kinds asks for an indicator, so the id alone decides: 999'999 is
  // dropped and 1'000'000 stays.
  b.tickets = Json::array({ticket("fixedPips", "riskReward"), ticket("none", "none")});
  b.settings = {setting(2, N::macd), setting(kClockId, N::atr), setting(999'999, N::cci), setting(1'000'000, N::roc)};
  EXPECT_EQ(entries(b.build().getSynchronizedIndicatorSettings()),
            (std::vector<Entry>{{kClockId, N::atr}, {1'000'000, N::roc}}));
}

TEST(StrategyRequirements, FlatOperandsAndIdTexts) {
  Builder b;
  b.tickets = Json::array({ticket("fixedPips", "fixedPips")});
  Json flat = Json::object();
  // This text cannot be decoded, so the flat left parameters stand in for it. Source type and
  // indicator name ignore case, and the id text 4.0 becomes 4.
  flat["source1"] = "{not json";
  flat["leftSourceType"] = "Indicator";
  flat["leftIndicatorId"] = "4.0";
  flat["leftIndicatorName"] = "RELATIVESTRENGTHINDEX";
  flat["rightSourceType"] = "constant";
  flat["rightValue"] = "30";
  Json rsi = Json::object();
  // Id texts are trimmed and lose their fraction: 7 with spaces around it gives 7, and 8.9 gives
  // 8. An empty id adds no need and does not make the condition unreadable.
  rsi["indicatorId"] = " 7 ";
  Json pin = Json::object();
  pin["indicatorId"] = "8.9";
  Json unbound = Json::object();
  unbound["indicatorId"] = "";
  // The kind comes from the condition's name here, not from a parameter. Logic Sub 2,
  // NotACondition and minified:x are passed over rather than treated as unreadable: the strategy
  // has no settings, so an unreadable row would leave the result empty.
  b.composites = {{strategyRequirementsRow("CompareValuesCondition", flat), strategyRequirementsRow("RsiIsBullishDivergence", rsi)},
                  {strategyRequirementsRow("PinBarIsBullish", pin), strategyRequirementsRow("SqueezeIndexIsIncreasing", unbound), strategyRequirementsRow("Logic Sub 2", rsi),
                   strategyRequirementsRow("NotACondition", pin), strategyRequirementsRow("minified:x", pin)}};
  // Trigger functions' conditions count as well.
  Json psar = Json::object();
  psar["psarIndicatorId"] = "12";
  b.triggerRows = {strategyRequirementsRow("ParabolicSarStopLossReached", psar)};
  EXPECT_EQ(entries(b.build().getSynchronizedIndicatorSettings()), (std::vector<Entry>{{4, N::relativeStrengthIndex},
                                                                                       {7, N::relativeStrengthIndex},
                                                                                       {8, N::pinBarIndicator},
                                                                                       {12, N::parabolicSar}}));
}

TEST(StrategyRequirements, RepeatedIdsKeepTheirFirstPlaceAndLastKind) {
  Builder b;
  b.tickets = Json::array({ticket("fixedPips", "fixedPips")});
  // Id 3 is needed first as MACD and later as CCI. It stays ahead of id 4 but ends as CCI, which
  // the existing setting 3 fits.
  b.composites = {{compare(indicatorSource("macd", 3, "MACD"), ">", kStatic70),
                   compare(indicatorSource("atr", 4, "ATR"), ">", kStatic70),
                   compare(indicatorSource("cci", 3, "CCI"), ">", kStatic70)}};
  b.settings = {setting(3, N::cci), setting(4, N::atr)};
  EXPECT_EQ(entries(b.build().getSynchronizedIndicatorSettings()), (std::vector<Entry>{{3, N::cci}, {4, N::atr}}));
}

TEST(StrategyRequirements, DealTicketIndicators) {
  Builder b;
  // Ticket needs follow the condition's MACD, ticket by ticket and stop before take: chandelier
  // exit, SuperTrend, parabolic SAR, a repeated chandelier exit that counts once, and ATR bands.
  // riskReward needs no indicator.
  b.tickets = Json::array({ticket("chandelierExit", "superTrend"), ticket("parabolicSar", "chandelierExit"),
                           ticket("atrBands", "riskReward")});
  b.composites = {{compare(indicatorSource("macd", 2, "MACD"), ">", kStatic70)}};
  b.settings = {setting(2, N::macd), setting(kClockId, N::superTrend), setting(40, N::atr)};
  // SuperTrend moves over with its own id; the others are new, numbered after the largest id below
  // the clock-based ones (40, which is dropped afterwards).
  EXPECT_EQ(
      entries(b.build().getSynchronizedIndicatorSettings()),
      (std::vector<Entry>{
          {2, N::macd}, {41, N::chandelierExit}, {kClockId, N::superTrend}, {42, N::parabolicSar}, {43, N::atrBands}}));
}

TEST(StrategyRequirements, TakenOverSettingsKeepTheirTimeframe) {
  Builder b;
  b.tickets = Json::array({ticket("fixedPips", "fixedPips")});
  b.composites = {{compare(indicatorSource("relativeStrengthIndex", 3, "RSI"), ">", kStatic70)}};
  // Taking over changes the id from 9 to 3 but must not rebuild the setting, or the hourly
  // timeframe would be lost.
  auto hourly = IndicatorSettings::createDefault(9, N::relativeStrengthIndex, {});
  hourly.timeframe = Resolution::HOUR;
  b.settings = {hourly.toMap()};
  const auto result = b.build().getSynchronizedIndicatorSettings();
  ASSERT_EQ(entries(result), (std::vector<Entry>{{3, N::relativeStrengthIndex}}));
  EXPECT_EQ(result[0].timeframe, Resolution::HOUR);
}

TEST(StrategyRequirements, AConditionReadingTwoIndicatorsKeepsBoth) {
  Builder b;
  b.tickets = Json::array({ticket("fixedPips", "fixedPips")});
  Json params = Json::object();
  // Each parameter name stands for its own indicator kind, so one condition yields two needs. CCI
  // 8 matches neither and is dropped.
  params["pivotIndicatorId"] = "4";
  params["wyckoffIndicatorId"] = "7";
  b.composites = {{strategyRequirementsRow("ReachedAnyPivotHighWithUltraHighVolume", params)}};
  b.settings = {setting(4, N::pivotPointHighLow), setting(7, N::wyckoffVolumeIndicator), setting(8, N::cci)};
  EXPECT_EQ(entries(b.build().getSynchronizedIndicatorSettings()),
            (std::vector<Entry>{{4, N::pivotPointHighLow}, {7, N::wyckoffVolumeIndicator}}));

  // A flat compare operand names its indicator by id only; the setting it reads stays.
  Json flat = Json::object();
  flat["leftIndicatorId"] = "8";
  flat["leftIndicatorChannel"] = "CCI";
  b.composites.push_back({strategyRequirementsRow("CompareValuesCondition", flat)});
  EXPECT_EQ(entries(b.build().getSynchronizedIndicatorSettings()),
            (std::vector<Entry>{{4, N::pivotPointHighLow}, {7, N::wyckoffVolumeIndicator}, {8, N::cci}}));
}

TEST(StrategyRequirements, UnreadableConditionsLeaveTheSettingsAsTheyAre) {
  // What an unreadable condition needs is unknown, so dropping settings could take away one it
  // reads; the list is returned whole instead. No tickets are set below, so the default ticket's
  // ATR bands would show up if anything were still added.
  const std::vector<Json> settings{setting(3, N::relativeStrengthIndex, false), setting(5, N::macd),
                                   setting(kClockId, N::cci)};
  Json badJson = Json::object();
  badJson["source1"] = "{\"type\":\"indicator\",";
  Json unknownKind = Json::object();
  unknownKind["source1"] = indicatorSource("noSuchIndicator", 3, "X");
  Json noId = Json::object();
  noId["source2"] = R"({"type":"indicator","indicatorName":"macd"})";
  Json flatNoId = Json::object();
  flatNoId["rightSourceType"] = "indicator";
  flatNoId["rightIndicatorName"] = "macd";
  // This names an existing indicator, but without quotes it is not JSON and counts as unreadable.
  // The same style does no harm for a constant further down.
  Json printedIndicator = Json::object();
  printedIndicator["source1"] = "{type: indicator, indicatorName: macd, indicatorId: 5}";
  Json kindName = Json::object();
  kindName["source1"] = "RelativeStrengthIndex";
  Json wrongType = Json::object();
  wrongType["source1"] = R"({"type":5})";
  Json notAMap = Json::object();
  notAMap["source2"] = "close";
  Json badId = Json::object();
  badId["indicatorId"] = "abc";
  // Infinity has no whole value, so it cannot serve as an id.
  Json infiniteId = Json::object();
  infiniteId["indicatorId"] = "Infinity";
  const std::vector<Json> unreadable{strategyRequirementsRow("CompareValuesCondition", badJson),
                                     strategyRequirementsRow("CompareValuesCondition", unknownKind),
                                     strategyRequirementsRow("CompareValuesCondition", noId),
                                     strategyRequirementsRow("CompareValuesCondition", flatNoId),
                                     strategyRequirementsRow("CompareValuesCondition", printedIndicator),
                                     strategyRequirementsRow("CompareValuesCondition", kindName),
                                     strategyRequirementsRow("CompareValuesCondition", wrongType),
                                     strategyRequirementsRow("CompareValuesCondition", notAMap),
                                     strategyRequirementsRow("RsiIsBearishDivergence", badId),
                                     strategyRequirementsRow("QqeModIsFirstBlueBar", infiniteId)};
  for (const Json& bad : unreadable) {
    Builder b;
    b.settings = settings;
    // A readable condition sits beside the bad one, so a single bad row must be enough to stop the
    // alignment of the whole strategy.
    b.composites = {{compare(indicatorSource("macd", 5, "MACD"), ">", kStatic70), bad}};
    const auto result = b.build().getSynchronizedIndicatorSettings();
    EXPECT_EQ(entries(result), (std::vector<Entry>{{3, N::relativeStrengthIndex}, {5, N::macd}, {kClockId, N::cci}}))
        << encodeJson(bad);
    // The hidden flag shows that this is still the old setting 3 and not a new default.
    EXPECT_FALSE(result.at(0).isVisible);
  }

  // Operands that read no indicator do not stop the alignment: a printed constant, a candle field,
  // and broken JSON whose side the flat parameters still name.
  Json printedConstant = Json::object();
  printedConstant["source2"] = "{type: static, value: 3}";
  printedConstant["source1"] = indicatorSource("macd", 5, "MACD");
  Json candle = Json::object();
  candle["source1"] = R"({"type":"candle","property":"high"})";
  Json flatFallback = Json::object();
  flatFallback["source1"] = "{oops";
  flatFallback["leftSourceType"] = "indicator";
  flatFallback["leftIndicatorId"] = "5";
  flatFallback["leftIndicatorName"] = "macd";
  Builder b;
  // Fixed pips keep the default ticket's ATR bands out of the result.
  b.tickets = Json::array({ticket("fixedPips", "fixedPips")});
  b.settings = settings;
  b.composites = {{strategyRequirementsRow("CompareValuesCondition", printedConstant), strategyRequirementsRow("CompareValuesCondition", candle),
                   strategyRequirementsRow("CompareValuesCondition", flatFallback)}};
  // Here the alignment does run: setting 3 has no need and goes, MACD 5 is needed, and the
  // clock-based CCI stays because of its id.
  EXPECT_EQ(entries(b.build().getSynchronizedIndicatorSettings()),
            (std::vector<Entry>{{5, N::macd}, {kClockId, N::cci}}));
}

}  // namespace
}  // namespace zedevid
