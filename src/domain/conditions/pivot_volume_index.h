#pragma once

// Which pivots of one side (highs or lows) stood on an ultra-high-volume candle, as known at a
// candle, kept between evaluations. A replay asks candle after candle, oldest first, and between two
// neighbouring candles the pivots and the ultra-high open times only grow by a few entries, so the
// index moves by those entries instead of walking both histories again: a replay costs time linear
// in its length. Asked at an older candle it moves back the same way.
//
// Both histories are append-only logs whose only changeable entry is the newest candle's own
// addition, so comparing the last entry two states share tells whether they belong to one history.
// A new history object (a history pass), a disagreement or another indicator starts the index over.
// One index serves one condition on the thread that evaluates it.

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace zedevid {

class Candle;
class OpenTimeSet;
class PivotPointHighLowIndicator;
class PlotHistory;
class WyckoffVolumeIndicator;

class PivotVolumeIndex {
 public:
  // Whether some pivot of the side known at `index`, whose candle is among the ultra-high-volume
  // open times the Wyckoff indicator knew at `index`, has its middle ((high + low) / 2) inside
  // `candle`'s range. Both indicators must have a record at `index`.
  bool reached(const PivotPointHighLowIndicator& pivots, const WyckoffVolumeIndicator& wyckoff, bool highs,
               std::int64_t index, const Candle& candle);

  // Entries held, for tests: pivots of the side and ultra-high open times.
  std::size_t pivotCount() const { return pivots_.size(); }
  std::size_t ultraCount() const { return ultra_.size(); }
  std::uint64_t restarts() const { return restarts_; }

 private:
  struct Entry {
    std::int64_t openMs;
    double middle;
    bool ultra;  // its open time is among `ultra_`
  };

  void restart();
  void setUltra(const OpenTimeSet& times);
  void mark(std::int64_t openMs, bool ultra);
  void add(double middle);
  void remove(double middle);

  std::weak_ptr<PlotHistory> pivotHistory_;
  std::weak_ptr<PlotHistory> wyckoffHistory_;
  std::vector<Entry> pivots_;          // the side's pivots, ascending by open time
  std::vector<std::int64_t> ultra_;    // ultra-high open times, ascending
  std::multiset<double> middles_;      // middles of the pivots on an ultra-high candle, NaN left out
  bool ascending_ = true;               // binary search over `pivots_` while it holds
  // The last pivot checked against the lists, and the lists' sizes and change count then: lists of
  // one unchanged history with the same sizes hold the same pivots, so the check's lookup of the
  // pivot's middle is not repeated on every candle.
  struct Checked {
    std::uint64_t changes = 0;
    std::size_t highs = 0;
    std::size_t lows = 0;
    std::size_t position = 0;
    bool highsSide = false;
    bool valid = false;
  };
  Checked checked_;
  std::uint64_t restarts_ = 0;
};

}  // namespace zedevid
