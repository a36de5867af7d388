#pragma once

// A moving average whose kind and length follow the user's inputs. It keeps the last `length`
// inputs (and their volumes) itself and, whenever the kind or the length changes, builds the new
// average and replays that history into it, so a change needs no pass over the feed.

#include <cmath>
#include <memory>
#include <optional>
#include <variant>

#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/rolling_buffer.h"
#include "domain/indicators/rolling/rolling_calculation.h"

namespace zedevid {

class SmoothingSwitcher final : public rolling_detail::CalculationBase<SmoothingSwitcher, VolumeValueCalculation> {
 public:
  SmoothingSwitcher(int length, SmoothType smoothType);
  // Out of line: a copy or destruction inline would instantiate all fourteen averages in every owner's source.
  SmoothingSwitcher(const SmoothingSwitcher&);
  SmoothingSwitcher(SmoothingSwitcher&&);
  SmoothingSwitcher& operator=(const SmoothingSwitcher&);
  SmoothingSwitcher& operator=(SmoothingSwitcher&&);
  ~SmoothingSwitcher() override;

  // One bar; the volume only matters to `vwma` (a bar without one weighs 1).
  std::optional<double> addValue(bool isNewCandle, double value, std::optional<double> volume = std::nullopt);
  void add(const VolumeValueInput& input) override { addValue(input.isNewCandle, input.value, input.volume); }
  std::optional<double> currentValue() const override;
  // `count` new bars without volume in one call, the i-th worth value(i); sink(i, reading) sees
  // each bar's value as `addValue` gives it. The recursive kinds run in registers (see
  // `SeededAverage::addNewBars`); the others take the bars one by one.
  template <typename Value, typename Sink>
  void addNewBars(std::size_t count, Value&& value, Sink&& sink);
  // As `addNewBars` through the batch form of `Average` when that is the current kind; false,
  // having done nothing, otherwise. Apart, so that owners of other kinds keep their loops as small.
  template <typename Average, typename Value, typename Sink>
  bool addNewBarsAs(std::size_t count, Value&& value, Sink&& sink);
  // As `addNewBars` for bars already at hand, values[0] to values[count - 1]: the run leaves out
  // the kept inputs that later bars of the run would push out again.
  template <typename Sink>
  void addNewBarsOf(const double* values, std::size_t count, Sink&& sink);

  // The simple average when that is the kind, for an owner that steps it inside a run of its own
  // (`RollingSum::Beside`); `keptRun` then keeps the run's inputs as `addNewBarsOf` does.
  RollingSMA* simpleAverage() { return std::get_if<RollingSMA>(&calc_); }
  void keptRun(const double* values, std::size_t count) { keepRun(values, count); }

  void reconfigure(int length, SmoothType smoothType);
  // Copies are deep and copy the average with its state, so a copy continues exactly as `other`.
  void copyFrom(const SmoothingSwitcher& other) { *this = other; }
  void clear() override;

  SmoothType smoothType() const { return smoothType_; }
  int length() const { return length_; }

 private:
  // The average of the current kind, held by value: adds dispatch without a virtual call and the
  // switcher's copies are deep by construction.
  using Average = std::variant<RollingSMA, RollingEMA, RunningMovingAverage, RollingWMA, RollingVWMA, RollingHMA,
                               RollingTHMA, RollingEHMA, RollingTenkan, RollingTEMA, RollingALMA, RollingSwma,
                               RollingIdentity, RollingSum>;

  static Average make(SmoothType smoothType, int length);
  // The recursive average when the kind is one, else null.
  rolling_detail::SeededAverage* recursive();
  const rolling_detail::SeededAverage* recursive() const;
  void keepVolumes();
  void build();
  void commit();
  RollingReading<double> dispatch(bool isNewCandle, double value, std::optional<double> volume);
  // `addValue` of a new bar without volume, out of line: the inline `addValue` keeps one call site
  // per owner, which is what lets the compiler inline it there.
  RollingReading<double> addNewBar(double value);
  // What `addValue` would have kept of the run `addNewBarsOf` gave the average.
  void keepRun(const double* values, std::size_t count);

  SmoothType smoothType_;
  int length_;
  Average calc_;
  // Committed inputs, oldest first; the newest bar is held beside them until the next bar.
  RollingBuffer values_;
  // Volumes are kept from the first bar that brings one; before it every bar weighs 1.
  RollingBuffer volumes_;
  bool volumesKept_ = false;
  bool barOpen_ = false;
  bool pending_ = false;
  double pendingValue_ = 0.0;
  double pendingVolume_ = 1.0;
};

// ---- Hot paths, inline for the owners' per-bar loops ----

// The recursive averages, the kinds most owners hold, are called directly: both weights share one
// inline add instead of going through the visit's table (one call site, so that it inlines once
// however large the owner's loop is). The visits return plain pairs: a std::optional coming back
// from the visit's function table would stall on the stack (see `RollingReading`).
inline rolling_detail::SeededAverage* SmoothingSwitcher::recursive() {
  if (auto* ema = std::get_if<RollingEMA>(&calc_)) return &ema->seeded();
  if (auto* rma = std::get_if<RunningMovingAverage>(&calc_)) return &rma->seeded();
  return nullptr;
}

inline const rolling_detail::SeededAverage* SmoothingSwitcher::recursive() const {
  if (const auto* ema = std::get_if<RollingEMA>(&calc_)) return &ema->seeded();
  if (const auto* rma = std::get_if<RunningMovingAverage>(&calc_)) return &rma->seeded();
  return nullptr;
}

inline RollingReading<double> SmoothingSwitcher::dispatch(bool isNewCandle, double value,
                                                          std::optional<double> volume) {
  if (rolling_detail::SeededAverage* average = recursive()) {
    average->add(ValueInput{isNewCandle, value});
    return average->reading();
  }
  return std::visit(
      [&](auto& calc) {
        if constexpr (std::is_same_v<std::decay_t<decltype(calc)>, RollingVWMA>) {
          calc.add(VolumeValueInput{isNewCandle, value, volume});
        } else {
          calc.add(ValueInput{isNewCandle, value});
        }
        const std::optional<double> v = calc.currentValue();
        return RollingReading<double>{v ? *v : 0.0, v.has_value()};
      },
      calc_);
}

inline std::optional<double> SmoothingSwitcher::addValue(bool isNewCandle, double value, std::optional<double> volume) {
  if (isNewCandle || !barOpen_) {
    commit();
    barOpen_ = true;
  }
  if (volume && !volumesKept_) [[unlikely]] keepVolumes();
  // A non-finite value never enters the history, so a rebuild replays finite values only.
  pending_ = std::isfinite(value);
  pendingValue_ = value;
  pendingVolume_ = volume.value_or(1.0);
  const RollingReading<double> r = dispatch(isNewCandle, value, volume);
  return r.present ? std::optional<double>(r.value) : std::nullopt;
}

inline std::optional<double> SmoothingSwitcher::currentValue() const {
  if (const rolling_detail::SeededAverage* average = recursive()) return average->currentValue();
  const RollingReading<double> r = std::visit(
      [](const auto& calc) {
        const std::optional<double> v = calc.currentValue();
        return RollingReading<double>{v ? *v : 0.0, v.has_value()};
      },
      calc_);
  return r.present ? std::optional<double>(r.value) : std::nullopt;
}

template <typename Value, typename Sink>
inline void SmoothingSwitcher::addNewBars(std::size_t count, Value&& value, Sink&& sink) {
  if (count == 0) return;
  rolling_detail::SeededAverage* average = recursive();
  if (average == nullptr) {
    for (std::size_t i = 0; i < count; ++i) sink(i, addNewBar(value(i)));
    return;
  }
  // What `addValue` keeps for a rebuild, on the way in: each new bar commits the one before.
  // The bars of the run have no volume: they weigh 1.
  bool pending = pending_;
  double held = pendingValue_;
  double heldVolume = pendingVolume_;
  average->addNewBars(
      count,
      [&](std::size_t i) {
        if (pending) {
          values_.push(held);
          if (volumesKept_) volumes_.push(heldVolume);
        }
        held = value(i);
        pending = std::isfinite(held);
        heldVolume = 1.0;
        return held;
      },
      sink);
  pending_ = pending;
  pendingValue_ = held;
  pendingVolume_ = heldVolume;
  barOpen_ = true;
}

template <typename Average, typename Value, typename Sink>
inline bool SmoothingSwitcher::addNewBarsAs(std::size_t count, Value&& value, Sink&& sink) {
  Average* average = std::get_if<Average>(&calc_);
  if (average == nullptr) return false;
  if (count == 0) return true;
  // What `addValue` keeps for a rebuild, as in `addNewBars`.
  bool pending = pending_;
  double held = pendingValue_;
  double heldVolume = pendingVolume_;
  average->addNewBars(
      count,
      [&](std::size_t i) {
        if (pending) {
          values_.push(held);
          if (volumesKept_) volumes_.push(heldVolume);
        }
        held = value(i);
        pending = std::isfinite(held);
        heldVolume = 1.0;
        return held;
      },
      sink);
  pending_ = pending;
  pendingValue_ = held;
  pendingVolume_ = heldVolume;
  barOpen_ = true;
  return true;
}

template <typename Sink>
inline void SmoothingSwitcher::addNewBarsOf(const double* values, std::size_t count, Sink&& sink) {
  if (count == 0) return;
  const auto value = [values](std::size_t i) { return values[i]; };
  if (auto* sma = std::get_if<RollingSMA>(&calc_)) {
    sma->addNewBars(count, value, sink);
  } else if (rolling_detail::SeededAverage* average = recursive()) {
    average->addNewBars(count, value, sink);
  } else if (auto* wma = std::get_if<RollingWMA>(&calc_)) {
    // The weighted average through its run form (the ATR's "WMA" smoothing).
    wma->addNewBars(count, value, sink);
  } else {
    addNewBars(count, value, sink);
    return;
  }
  keepRun(values, count);
}

inline void SmoothingSwitcher::commit() {
  if (!pending_) return;
  pending_ = false;
  values_.push(pendingValue_);
  if (volumesKept_) volumes_.push(pendingVolume_);
}

}  // namespace zedevid
