#pragma once

// A window of the newest values with their highest (or lowest) at hand, for a calculator that
// appends a value per candle, replaces the newest on a live tick and asks for the extreme every
// time. The committed values keep their extreme in blocks (without a branch on the values); the
// newest joins it when asked, so a tick changes nothing but the newest value. The extreme is the one
// a scan from the oldest value finds when it replaces its result only on a strictly better value:
// a NaN oldest value stays the result, and a later NaN never wins, so it is kept as the value that
// never wins (the oldest value, a number then, is in the window too).

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "domain/indicators/rolling/rolling_buffer.h"
#include "domain/indicators/rolling/rolling_window.h"

namespace zedevid {

template <typename Better>
class ExtremeWindow {
 public:
  explicit ExtremeWindow(std::size_t capacity) : values_(capacity), committed_(capacity - 1) {}

  const RollingBuffer& values() const { return values_; }
  // Appends as the newest value; a full window drops its oldest.
  void push(double v) {
    if (values_.isNotEmpty()) commit(newest_);
    values_.push(v);
    newest_ = v;
  }
  // Overwrites the newest value; an empty window takes it as its first.
  void replaceLast(double v) {
    values_.replaceLast(v);
    newest_ = v;
  }
  // The window's extreme; the window must not be empty.
  double extreme() const {
    const double oldest = values_[0];
    if (oldest != oldest) return oldest;
    return committed_.with(newest_);
  }
  // Keeps the newest min(count, capacity) values.
  void resize(std::size_t capacity) {
    values_.resize(capacity);
    committed_ = rolling_detail::BlockExtreme<Better>(capacity - 1);
    const auto count = static_cast<std::int64_t>(values_.count());
    for (std::int64_t i = 0; i + 1 < count; ++i) commit(values_[i]);
    if (count != 0) newest_ = values_[count - 1];
  }
  void clear() {
    values_.clear();
    committed_.clear();
  }

 private:
  void commit(double v) {
    constexpr double kNeverWins = std::is_same_v<Better, rolling_detail::Greater>
                                      ? -std::numeric_limits<double>::infinity()
                                      : std::numeric_limits<double>::infinity();
    committed_.push(v != v ? kNeverWins : v);
  }

  RollingBuffer values_;
  rolling_detail::BlockExtreme<Better> committed_;
  double newest_ = 0.0;  // the newest value, once there is one
};

using HighestWindow = ExtremeWindow<rolling_detail::Greater>;
using LowestWindow = ExtremeWindow<rolling_detail::Less>;

}  // namespace zedevid
