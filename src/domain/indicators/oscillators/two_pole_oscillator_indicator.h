#pragma once

// The two-pole oscillator: the line "Two-Pole Oscillator" (coloured by whether it is above its value
// four candles before, the hidden "TwoPP") in its pane between levels at -1 .. 1, with dots at its
// signals; on the price chart the dashed target lines ("Buy Target <n>", "Sell Target <n>"), the
// signal arrows and the crosses where price breaks a target ("Buy MSB", "Sell MSB"). Nothing is
// drawn for a candle before the line has a value. The "length" input is offered at 15 and changes
// nothing: the filter's windows are fixed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/oscillators/two_pole_oscillator.h"

namespace zedevid {

struct TwoPoleSettings {
  int length = RollingTwoPoleOscillator::kLength;
};

class TwoPoleOscillatorIndicator final
    : public IndicatorKind<TwoPoleOscillatorIndicator, RollingTwoPoleOscillator, TwoPoleSettings> {
 public:
  using Settings = TwoPoleSettings;

  static std::unique_ptr<TwoPoleOscillatorIndicator> make(std::int64_t id,
                                                          const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  // The two target curves carry the numbers of the current targets ("null" without one).
  std::vector<std::string> availableCurveNames() const override;
  // The line follows its direction and the targets keep their side's colour, whatever their number.
  bool isColorOverridden(std::string_view curveName) const override;
  std::vector<HLine> hlines() const override;
  std::vector<Fill> fills() const override;
  void resetState() override;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    RowValues& out) override;
  PlotList rowPlots(std::uint32_t row) const override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  TwoPoleOscillatorIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingTwoPoleOscillator> calculator);
  TwoPoleOscillatorIndicator(const TwoPoleOscillatorIndicator&) = default;
  static const Bindings& inputBindings();

  // A candle's list is fixed by which targets it has and which marks it draws: a row per such key,
  // numbered as the key, and row kRowKeys the empty list before the line has a value (the rows of
  // most candles come first, where the history writes them straight into their columns). The target lines are the members of two
  // families of numbered curves in the history, so a new number makes no row.
  static constexpr int kNoTarget = -1;
  static constexpr std::uint32_t kRowKeys = 4 * 32;
  // One candle into the calculator and its row; new targets become members of their family.
  void addCandle(const Candle& candle, bool isNewCandle, PlotHistory& history, RowValues& out);
  void forgetRows();
  // The families of the history written last, and the newest target of each side added to them.
  struct Families {
    const PlotHistory* history = nullptr;
    PlotHistory::FamilyId buy = 0;
    PlotHistory::FamilyId sell = 0;
    int buyAdded = kNoTarget;
    int sellAdded = kNoTarget;
  };
  void useFamiliesOf(PlotHistory& history);
  // Adds the target line numbered `id` to `family`, styled as a line of that title.
  void addTarget(PlotHistory& history, PlotHistory::FamilyId family, bool buy, int id);
  Families families_;
  // The target lines' titles, made ahead for a block of numbers (both sides count their targets
  // together), with room for as many members in the history: a live candle that starts a target
  // allocates nothing; a block is made every kTitlesAhead numbers.
  static constexpr int kTitlesAhead = 512;
  struct TargetTitles {
    const PlotHistory* history = nullptr;  // where the room was made
    int from = 0;
    std::vector<SharedText> buy;
    std::vector<SharedText> sell;
  };
  // Makes the block from `id` on unless the titles and the room cover `id` .. `id` + `room` - 1.
  void titlesAhead(PlotHistory& history, int id, int room);
  TargetTitles titles_;
  // In a history pass a title is made as its target is met: titles ahead are for the live candles.
  bool inPass_ = false;
};

}  // namespace zedevid
