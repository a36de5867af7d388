#pragma once

// Conditions on time rather than price. Every one of them reads either the candle's own times or
// the engine's `decisionTime()` (the wall clock live, the close of the bar being decided during a
// replay), never the machine's clock directly, so a replay meets them exactly where a live run would
// have. Market calendars follow the exchange's clock and its daylight-saving rules (see
// market_schedule.h). Stateless; the test never fails, an absent input or a candle outside the feed
// is simply not met.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "domain/conditions/atomic_condition.h"

namespace zedevid {

class CandleXTimePassed final : public AtomicCondition {
 public:
  CandleXTimePassed(ConditionEngine& engine, AtomicConditionSettings settings);
  // "value": the fraction of the candle's duration, 1.0 by default, from 0 to 1.
  std::vector<InputAtomicCondition> createDefaultInputs() const override;

  // The test itself at an absolute candle index, without shift, windows or inversion.
  bool passedAt(std::int64_t index) const;

 protected:
  bool performEvaluation(EvaluatingIds& ids, std::int64_t index, const Trade* tradeContext) const override;
};

struct TimeConditionKind;

// The window of a selected time with the same hours every day, read from its inputs.
struct SelectedTimeWindow {
  std::int64_t startHour = 0;
  std::int64_t startMinute = 0;
  std::int64_t endHour = 23;
  std::int64_t endMinute = 59;
  std::vector<int> weekdays;  // 1 = Monday … 7 = Sunday
  // The same, worked out once for the test a replay asks on every candle: the window's ends as
  // microseconds after midnight, and bit d set for each listed weekday d.
  std::int64_t startOffset = 0;
  std::int64_t endOffset = 0;
  std::uint8_t dayBits = 0;
  bool wraps = false;
};

// The other members of the family, one class told apart by its kind.
class TimeCondition final : public AtomicCondition {
 public:
  TimeCondition(const TimeConditionKind& kind, ConditionEngine& engine, AtomicConditionSettings settings);
  std::string_view className() const;
  std::vector<InputAtomicCondition> createDefaultInputs() const override;
  // The kinds that read the candle's own times; not those that read the clock or a composite.
  bool testReadsCandlesOnly() const override;
  // A selected time with the same hours every day: its window, read once (inputs never change);
  // nullptr for the other kinds and for market hours or a daily schedule.
  const SelectedTimeWindow* selectedWindow() const { return window_ ? &*window_ : nullptr; }

 protected:
  bool performEvaluation(EvaluatingIds& ids, std::int64_t index, const Trade* tradeContext) const override;

 private:
  const TimeConditionKind* kind_;
  std::optional<SelectedTimeWindow> window_;
};

// The class names of this family that this build evaluates.
std::span<const std::string_view> timeConditionNames();
// The condition of that class name, or nullptr when the name is not one of them.
std::unique_ptr<AtomicCondition> makeTimeCondition(std::string_view className, ConditionEngine& engine,
                                                   AtomicConditionSettings settings);

}  // namespace zedevid
