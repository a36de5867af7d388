#pragma once

// Breakout Finder: collects recent pivot highs and lows; when enough of them lie in a narrow band and
// a candle of the matching colour closes through the band and beyond the recent candles, it marks
// the candle and draws a box over the band from the band's oldest pivot to the breaking candle.
//
// Pivots and boxes are stored by a serial that counts every candle seen (0 for the first), so the
// warm-up, the pivot ages and the boxes stay right when a full feed drops its oldest candle; boxes
// convert to feed positions on the way out. A live update rolls back to the state before the newest
// candle: the short pivot lists are copied, the boxes (only ever appended) are cut back to their
// count, so no candle copies the whole box list.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"

namespace zedevid {

struct BreakoutFinderConfig {
  int boLen = 200;
  double cwidthu = 0.03;
  int mintest = 2;
  int prd = 5;
  bool operator==(const BreakoutFinderConfig&) const = default;
};

class RollingBreakoutFinder {
 public:
  explicit RollingBreakoutFinder(BreakoutFinderConfig config = {}) : config_(config) {}
  void calculate(std::int64_t index, const CandlesFeed& feed, bool isNewCandle);
  // Any change takes all four values and clears.
  void reconfigure(const BreakoutFinderConfig& config);
  void clear();
  void shiftIndices(std::int64_t n);

  bool isBreakout() const { return isBreakout_; }
  bool isBreakdown() const { return isBreakdown_; }
  // Serials in `startIndex` and `endIndex`; `positionOf` gives the feed position.
  const std::vector<PlotBox>& boxes() const { return boxes_; }
  std::int64_t positionOf(std::int64_t serial) const { return serial - oldestSerial_; }
  std::uint64_t version() const { return version_; }
  const BreakoutFinderConfig& config() const { return config_; }
  std::size_t pivotHighCount() const { return highValues_.size(); }
  std::size_t pivotLowCount() const { return lowValues_.size(); }

 private:
  struct Saved {
    std::vector<double> highValues, lowValues;
    std::vector<std::int64_t> highSerials, lowSerials;
    std::size_t boxCount = 0;
  };

  // The band's window: the newest candles up to this many.
  static constexpr std::int64_t kBandCandles = 300;
  // The extreme of one price over the committed candles of the band's window, by serial: a ring of
  // the candidates (a monotone queue), the newest kept among equals and NaN skipped, as a scan from
  // the newest candle back would find it.
  class BandExtreme {
   public:
    // `higher`: the highest; else the lowest.
    explicit BandExtreme(bool higher) : higher_(higher) {}
    void clear() {
      head_ = 0;
      size_ = 0;
    }
    void push(std::int64_t serial, double value);
    void dropBefore(std::int64_t serial);
    // The extreme with the forming candle's `value`, which wins ties; `none` when neither has one.
    double withNewest(double value, double none) const;

   private:
    struct Entry {
      std::int64_t serial;
      double value;
    };
    bool beats(double a, double b) const { return higher_ ? a > b : a < b; }
    // The k-th oldest candidate (k below the ring's size): a compare, not a division.
    std::size_t slot(std::size_t k) const {
      const std::size_t s = head_ + k;
      return s >= ring_.size() ? s - ring_.size() : s;
    }
    Entry& at(std::size_t k) { return ring_[slot(k)]; }
    const Entry& at(std::size_t k) const { return ring_[slot(k)]; }

    bool higher_;
    std::vector<Entry> ring_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
  };
  // The band's extremes by a direct scan of the feed, for a window the queues do not cover.
  double scanHighest(const CandlesFeed& feed, std::int64_t from, std::int64_t count) const;
  double scanLowest(const CandlesFeed& feed, std::int64_t from, std::int64_t count) const;

  BreakoutFinderConfig config_;
  BandExtreme bandHighs_{true};
  BandExtreme bandLows_{false};
  // The oldest serial of the window the queues were last cut to.
  std::int64_t bandLower_ = 0;
  // Newest first.
  std::vector<double> highValues_, lowValues_;
  std::vector<std::int64_t> highSerials_, lowSerials_;
  std::vector<PlotBox> boxes_;
  Saved saved_;
  bool isBreakout_ = false;
  bool isBreakdown_ = false;
  std::int64_t newestSerial_ = -1;
  std::int64_t oldestSerial_ = 0;
  std::uint64_t version_ = 0;
};

struct BreakoutFinderSettings {
  int prd = 5;
  int boLen = 200;
  double cwidthu = 0.03;  // the threshold rate as a fraction
  int mintest = 2;
  SharedColor breakoutColor{0xFF2196F3};
  SharedColor breakdownColor{0xFFF44336};
};

class BreakoutFinderIndicator final
    : public IndicatorKind<BreakoutFinderIndicator, RollingBreakoutFinder, BreakoutFinderSettings> {
 public:
  using Settings = BreakoutFinderSettings;
  static std::unique_ptr<BreakoutFinderIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();
  std::vector<std::string> availableCurveNames() const override { return {"Breakout Signal", "Breakdown Signal"}; }
  std::vector<PlotBox> customBoxes() const override;
  void shiftDrawings(std::int64_t count) override;
  void resetState() override;
  std::string translateInputTitle(const std::string& title) const override;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  PlotList rowPlots(std::uint32_t row) const override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  BreakoutFinderIndicator(std::int64_t id, Settings settings);
  BreakoutFinderIndicator(const BreakoutFinderIndicator&) = default;
  // A copy starts from an empty calculator.
  void adoptAsCopy(const BreakoutFinderIndicator&);
  void reconfigureCalculator();
};

}  // namespace zedevid
