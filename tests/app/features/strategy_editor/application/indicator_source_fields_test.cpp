// The indicator side's choices over a real engine's indicators: the list labels (numbered kinds,
// own timeframes), the entry of an indicator the strategy lost, the curves, and the sources each
// choice builds.

#include <gtest/gtest.h>

#include "app/features/strategy_editor/application/indicator_source_fields.h"
#include "domain/engine/indicators_handler.h"
#include "domain/engine/trade_controller.h"
#include "domain/indicators/indicator.h"

namespace zedevid {
namespace indicator_source_fields_test {

// The timeframe is set after the defaults are made. Left empty, it gives the indicator no
// timeframe of its own and so no bracket in its label.
IndicatorSettings setting(std::int64_t id, IndicatorName name, std::optional<Resolution> timeframe = std::nullopt) {
  auto s = IndicatorSettings::createDefault(id, name, IndicatorSettings::getIndicatorSettingsByIndicatorName(name));
  s.timeframe = timeframe;
  return s;
}

struct Engine {
  TradeController engine;
  explicit Engine(std::vector<IndicatorSettings> settings) {
    engine.initNamesAndStrings("s1", settings, {}, {});
    // The same settings feed the stored strings and the live indicators, so the copy has to be
    // made before this move.
    engine.indicatorsHandler().updateIndicators(std::move(settings));
  }
  // The pointers are copied, not the indicators, so the Engine must outlive the list and any state
  // computed from it.
  std::vector<const Indicator*> indicators() {
    const auto view = engine.indicatorsHandler().view();
    return {view.begin(), view.end()};
  }
};

TEST(IndicatorSourceFields, LabelsNumberTheKindsAndNameOwnTimeframes) {
  Engine e({setting(1, IndicatorName::relativeStrengthIndex), setting(2, IndicatorName::macd, Resolution::HOUR),
            setting(3, IndicatorName::relativeStrengthIndex)});
  const auto state = IndicatorSourceFieldsState::compute(
      e.indicators(), IndicatorValueSource(IndicatorName::macd, 2, "signal", 1));
  ASSERT_NE(state.selectedIndicator, nullptr);
  EXPECT_EQ(state.selectedIndicator->id(), 2);
  // The number is the place within the kind, not the id: RSI with id 3 is labelled 2 because it is
  // the second of its kind. MACD stands alone and gets no number, just its timeframe.
  EXPECT_EQ(state.options, (std::vector<IndicatorDropdownOption>{{1, "relativeStrengthIndex 1", false},
                                                                 {2, "macd [HOUR]", false},
                                                                 {3, "relativeStrengthIndex 2", false}}));
  EXPECT_EQ(state.curveNames, e.engine.indicatorsHandler().getIndicatorById(2)->availableCurveNames());
}

TEST(IndicatorSourceFields, AMissingIndicatorKeepsItsCurveAndGetsItsOwnEntry) {
  Engine e({setting(1, IndicatorName::relativeStrengthIndex), setting(2, IndicatorName::macd)});
  // Id 9 is not in the engine, and curve K with offset 4 are values that could not come from a
  // default, so they can be traced through the results below.
  const IndicatorValueSource lost(IndicatorName::bollingerBands, 9, "K", 4);
  const IndicatorSourceFieldsController controller(e.indicators(), lost);
  const auto& state = controller.state();
  EXPECT_EQ(state.selectedIndicator, nullptr);
  EXPECT_EQ(state.curveNames, std::vector<std::string>{"K"});
  EXPECT_EQ(state.selectedCurve, "K");
  ASSERT_EQ(state.options.size(), 3u);
  // The lost indicator is added after the two real ones, named by the kind stored in the source
  // and flagged as missing.
  EXPECT_EQ(state.options.back(), (IndicatorDropdownOption{9, "bollingerBands", true}));
  // The missing entry's id picks the first indicator, its first curve, the old offset.
  const auto rsiCurves = e.engine.indicatorsHandler().getIndicatorById(1)->availableCurveNames();
  EXPECT_EQ(controller.selectIndicator(9),
            IndicatorValueSource(IndicatorName::relativeStrengthIndex, 1, rsiCurves.empty() ? "value" : rsiCurves.front(), 4));
  // A choice returns a new source and leaves the controller as it was. That is why the next call,
  // for the offset, starts from curve K again and not from D.
  EXPECT_EQ(controller.selectCurve("D"), IndicatorValueSource(IndicatorName::bollingerBands, 9, "D", 4));
  EXPECT_EQ(controller.selectOffset(2), IndicatorValueSource(IndicatorName::bollingerBands, 9, "K", 2));

  // With no indicators at all the missing entry still appears, so the stored reference stays
  // visible in the list.
  Engine none({});
  const auto alone = IndicatorSourceFieldsState::compute(none.indicators(), lost);
  EXPECT_EQ(alone.options, (std::vector<IndicatorDropdownOption>{{9, "bollingerBands", true}}));
}

}  // namespace indicator_source_fields_test
}  // namespace zedevid
