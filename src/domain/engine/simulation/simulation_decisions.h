#pragma once

// What the replay asks the strategy on each bar: which entry reason fired, which close reason holds
// for an open trade, and where the entry's stop and target go. The fill engine knows nothing about
// conditions or indicators; the trade controller answers these questions in a real run and a table
// of scripted answers does in hand-checked ones.

#include <cstddef>
#include <optional>
#include <string>

#include "domain/models/deal_enums.h"
#include "domain/models/engine/trade.h"

namespace zedevid {

// A bar of the replay: `index` counts from the oldest candle (0), `position` from the newest (0), as
// the feed does.
struct BarRef {
  std::size_t index = 0;
  std::size_t position = 0;
};

// A stop or target of a new trade as the strategy priced it on the signal bar. A level read from an
// indicator stays where the indicator puts it; a distance (fixed pips, risk/reward) is measured from
// the actual fill.
struct ProtectiveLevel {
  enum class Kind { none, price, distance };
  Kind kind = Kind::none;
  double value = 0.0;

  static ProtectiveLevel none() { return {}; }
  static ProtectiveLevel at(double price) { return {Kind::price, price}; }
  static ProtectiveLevel away(double distance) { return {Kind::distance, distance}; }

  // The price level for a trade of `direction` filled at `fill`: a stop lies below a long's fill and
  // a target above it (the reverse for a short).
  std::optional<double> resolve(DealDirection direction, double fill, bool isStop) const {
    switch (kind) {
      case Kind::none:
        return std::nullopt;
      case Kind::price:
        return value;
      case Kind::distance:
        return ((direction == DealDirection::BUY) == isStop) ? fill - value : fill + value;
    }
    return std::nullopt;
  }
  bool operator==(const ProtectiveLevel&) const = default;
};

// The first met entry reason of a bar, with what the entry needs from its deal ticket.
struct EntrySignal {
  std::string reason;
  ProtectiveLevel stop;
  ProtectiveLevel target;
  // The ticket's contract size: the sizing input (a percentage, a cash amount or a stake).
  double contractSize = 1.0;
  // Average true range in price units at the signal bar, for the volatility sizing model.
  std::optional<double> atr;
};

// The first met close reason of a bar for one trade.
struct CloseSignal {
  std::string reason;
  // Inside (0, 100) closes that share of the position; anything else closes it all.
  std::optional<double> closePercentage;
  bool moveToBreakevenOnPartialClose = false;
};

// Trailing settings of the deal ticket that opened a trade.
struct TrailingRule {
  bool ticketTrailing = false;
  // The ticket's stop distance when its stop is a fixed number of pips.
  std::optional<double> fixedStopPips;
  bool operator==(const TrailingRule&) const = default;
};

class SimulationDecisions {
 public:
  virtual ~SimulationDecisions() = default;

  // Called once before the first bar of a full replay.
  virtual void beginReplay() {}

  // Called before each bar is decided, with the bar every question of that step is about.
  virtual void beginBar(const BarRef& bar) { (void)bar; }

  // The first met reason of that direction at the bar, or none.
  virtual std::optional<EntrySignal> entrySignal(DealDirection direction, const BarRef& bar) = 0;

  // The first enabled close reason met at the bar with `trade` as context, or none.
  virtual std::optional<CloseSignal> closeSignal(const BarRef& bar, const Trade& trade) = 0;

  // How the ticket behind `trade` trails its stop; no trailing by default.
  virtual TrailingRule trailingRule(const Trade& trade) {
    (void)trade;
    return {};
  }

  // The ticket's indicator stop for `trade` at the bar, for trailing along an indicator.
  virtual std::optional<double> indicatorStop(const Trade& trade, const BarRef& bar) {
    (void)trade;
    (void)bar;
    return std::nullopt;
  }
};

}  // namespace zedevid
