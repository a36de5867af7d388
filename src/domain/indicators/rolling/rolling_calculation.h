#pragma once

// The protocol of every incremental calculator. An owner hands one bar per feed change to `add`:
// `isNewCandle` true appends a bar (the previous newest becomes final), false replaces the newest,
// still forming bar exactly, as if its first add had carried the new data. `currentValue` describes
// the bar just added and is absent while the calculator warms up.
//
// Calculators keep the state as of the end of the previous bar and recompute the newest bar from
// it, so any number of replacements leave exactly the state of one add of the final data, bit for
// bit, and a history pass gives the same figures as the live path.
//
// A non-finite input (NaN, infinity) makes the bar a gap: its value is absent and nothing of it
// enters the state, so the calculator goes on from the last finite bars as soon as finite data
// arrives again (a windowed calculator's window then spans the last finite values).
//
// One interface per input shape lets owners hold calculators of that shape interchangeably; the
// configuration records differ per calculator, so `reconfigure` lives on the concrete classes.
// Concrete calculators are final and copyable: a copy (or `clone`) owns copies of every ring.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

#include "domain/core/enum_traits.h"
#include "domain/models/indicators/smooth_type.h"

namespace zedevid {

class CandlesFeed;

// Input records, one per shape.
struct ValueInput {
  bool isNewCandle;
  double value;
};

struct VolumeValueInput {
  bool isNewCandle;
  double value;
  std::optional<double> volume;
};

struct HighLowInput {
  double high;
  bool isNewCandle;
  double low;
};

struct HighLowCloseInput {
  double close;
  double high;
  bool isNewCandle;
  double low;
};

// One bar's prices in a history run of new bars.
struct HighLowClose {
  double high;
  double low;
  double close;
};

// A candle of a feed by its newest-first position.
struct FeedIndexInput {
  const CandlesFeed& candlesFeed;
  std::int64_t index;
  bool isNewCandle;
};

struct LengthConfig {
  int length;
};

// A value as a plain pair. GCC returns a std::optional<double> through the stack in a way that
// stalls the next read, which costs a dozen cycles at every virtual call; this pair comes back in
// registers.
template <typename Output>
struct RollingReading {
  Output value;
  bool present;
};

template <typename Input, typename Output = double>
class RollingCalculation {
 public:
  using InputType = Input;
  using OutputType = Output;

  virtual ~RollingCalculation() = default;

  virtual void add(const Input& input) = 0;
  virtual std::optional<Output> currentValue() const = 0;
  // `currentValue` as a pair, for owners that read through this interface on every bar.
  virtual RollingReading<Output> reading() const = 0;
  // `add` then `reading` in one call.
  virtual RollingReading<Output> addAndRead(const Input& input) = 0;
  // Back to the state of a freshly built calculator with the current parameters.
  virtual void clear() = 0;
  // A deep copy that shares nothing with this one and continues exactly as it would.
  virtual std::unique_ptr<RollingCalculation> clone() const = 0;

 protected:
  RollingCalculation() = default;
  RollingCalculation(const RollingCalculation&) = default;
  RollingCalculation& operator=(const RollingCalculation&) = default;
};

namespace rolling_detail {

// What every concrete calculator shares: the deep clone (its copy constructor) and the reading.
template <typename Derived, typename Interface>
class CalculationBase : public Interface {
 public:
  using Output = typename Interface::OutputType;

  std::unique_ptr<Interface> clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
  RollingReading<Output> reading() const final {
    const std::optional<Output> v = static_cast<const Derived&>(*this).currentValue();
    return v ? RollingReading<Output>{*v, true} : RollingReading<Output>{Output{}, false};
  }
  RollingReading<Output> addAndRead(const typename Interface::InputType& input) final {
    static_cast<Derived&>(*this).add(input);
    return reading();
  }

 protected:
  CalculationBase() = default;
  CalculationBase(const CalculationBase&) = default;
  CalculationBase& operator=(const CalculationBase&) = default;
};

}  // namespace rolling_detail

using ValueCalculation = RollingCalculation<ValueInput>;
using VolumeValueCalculation = RollingCalculation<VolumeValueInput>;
using HighLowCalculation = RollingCalculation<HighLowInput>;
using HighLowCloseCalculation = RollingCalculation<HighLowCloseInput>;

// Every length that sizes a window or divides is at least 1.
constexpr int clampLength(int length) { return length < 1 ? 1 : length; }

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

namespace rolling_detail {

// `taken ? a : b` worked out on the bits, which compilers keep as a select: on a test that is a
// coin toss on prices (a band kept or moved, a new low or not), a branch mispredicts every other bar.
inline double selectBits(bool taken, double a, double b) {
  const std::uint64_t mask = std::uint64_t{0} - static_cast<std::uint64_t>(taken);
  return std::bit_cast<double>((std::bit_cast<std::uint64_t>(a) & mask) | (std::bit_cast<std::uint64_t>(b) & ~mask));
}

}  // namespace rolling_detail

}  // namespace zedevid
