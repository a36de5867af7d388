#pragma once

// Volume spread analysis over the price chart: each candle, read with the two before it, gets at
// most one sign of strength and one sign of weakness from its volume class against an average of
// the volume, the classes of its range and body against the ATR, and whether it is a pin bar. The
// signs travel in the data of one plot without a value ("sign"). The calculator is shared with the
// kind's copies; everything runs on the engine's thread.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/core/enum_traits.h"
#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/reused_data_map.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/range_statistics.h"

namespace zedevid {

enum class WyckoffVolume { ultraHigh, veryHigh, high, normal, low, veryLow };
enum class Spread { high, normal, low };
enum class PinBar { bullish, bearish };
enum class SignOfStrength {
  downThrust,
  sellingClimax,
  bearishEffortInferiorBearishResult,
  bearishEffortSuperiorBearishResult,
  noSupplyBar,
  pseudoDownThrust,
  pseudoInverseDownThrust,
  inverseDownThrust,
  failedEffortSellingClimax
};
enum class SignOfWeakness {
  upThrust,
  buyingClimax,
  bullishEffortInferiorBullishResult,
  bullishEffortSuperiorBullishResult,
  noDemandBar,
  pseudoUpThrust,
  pseudoInverseUpThrust,
  inverseUpThrust,
  failedEffortBuyingClimax
};

template <>
struct EnumTraits<SignOfStrength> {
  static constexpr std::string_view typeName = "SignOfStrength";
  static constexpr std::array<std::string_view, 9> names{"downThrust",
                                                         "sellingClimax",
                                                         "bearishEffortInferiorBearishResult",
                                                         "bearishEffortSuperiorBearishResult",
                                                         "noSupplyBar",
                                                         "pseudoDownThrust",
                                                         "pseudoInverseDownThrust",
                                                         "inverseDownThrust",
                                                         "failedEffortSellingClimax"};
};

template <>
struct EnumTraits<SignOfWeakness> {
  static constexpr std::string_view typeName = "SignOfWeakness";
  static constexpr std::array<std::string_view, 9> names{"upThrust",
                                                         "buyingClimax",
                                                         "bullishEffortInferiorBullishResult",
                                                         "bullishEffortSuperiorBullishResult",
                                                         "noDemandBar",
                                                         "pseudoUpThrust",
                                                         "pseudoInverseUpThrust",
                                                         "inverseUpThrust",
                                                         "failedEffortBuyingClimax"};
};

// The classes of a candle's range and body against the ATR.
struct SpreadMap {
  Spread highLow;
  Spread openClose;
  bool spreadHighLowIsAboveAverage;
  bool spreadOpenCloseIsAboveAverage;
};

struct VsaConfig {
  int lengthSpreadMA;
  int lengthVolumeMA;
};

class RollingVolumeSpreadAnalysis {
 public:
  RollingVolumeSpreadAnalysis(int lengthVolumeMA = 20, int lengthSpreadMA = 20);

  void add(const FeedIndexInput& input);
  // Clears, then adds every candle of `feed` as a new one, oldest first, calling
  // `each(index, candle, volumeMA, atr)` after the candle at newest-first `index` was added, with
  // the averages as `add` leaves them.
  template <typename Each>
  void addHistory(const CandlesFeed& feed, Each&& each) {
    clear();
    if (feed.isEmpty()) return;
    atr_.addNewCandles(feed, static_cast<std::int64_t>(feed.length()) - 1, 0,
                       [&](std::int64_t index, const Candle& candle, RollingReading<double> atr) {
                         volumeAverage_.add(ValueInput{true, candle.volume()});
                         each(index, candle, volumeAverage_.meanReading(), atr);
                       });
  }
  std::optional<double> currentVolumeMA() const { return volumeAverage_.currentValue(); }
  std::optional<double> currentAtr() const { return atr_.currentValue(); }
  // A new volume length empties the average; a new spread length restarts the ATR.
  void reconfigure(const VsaConfig& config);
  void clear();

 private:
  int lengthVolumeMA_;
  int lengthSpreadMA_;
  RollingSMA volumeAverage_;
  AverageTrueRange atr_;
};

struct VolumeSpreadAnalysisSettings {
  int lengthVolumeMA = 20;
  double ratioUltraVolume = 2.2;
  double ratioVeryHighVolume = 1.8;
  double ratioHighVolume = 1.2;
  double ratioNormalVolume = 0.8;
  double ratioLowVolume = 0.4;
  double ratioVeryLowVolume = 0.2;
  int lengthSpreadMA = 20;
  double ratioLowSpread = 0.8;
  double ratioHighSpread = 1.8;
};

class VolumeSpreadAnalysis final
    : public IndicatorKind<VolumeSpreadAnalysis, RollingVolumeSpreadAnalysis, VolumeSpreadAnalysisSettings> {
 public:
  using Settings = VolumeSpreadAnalysisSettings;

  static std::unique_ptr<VolumeSpreadAnalysis> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"sign"}; }
  void resetState() override;

  // The judgements the signs are made of, for the candle at a newest-first index of the feed.
  static SpreadMap spread(const CandlesFeed& feed, std::int64_t index, double atr, double ratioHighSpread,
                          double ratioLowSpread);
  static std::optional<PinBar> pinBar(const CandlesFeed& feed, std::int64_t index);
  static std::optional<SignOfStrength> signOfStrength(bool aboveAverage, const CandlesFeed& feed, std::int64_t index,
                                                      std::optional<PinBar> pinBar, const SpreadMap& spread,
                                                      WyckoffVolume volumeClass);
  static std::optional<SignOfWeakness> signOfWeakness(bool aboveAverage, const CandlesFeed& feed, std::int64_t index,
                                                      std::optional<PinBar> pinBar, const SpreadMap& spread,
                                                      WyckoffVolume volumeClass);

  // The signs stored for a candle; none outside the plot history or before the warm-up ended.
  std::optional<SignOfStrength> signOfStrengthAt(std::int64_t index) const;
  std::optional<SignOfWeakness> signOfWeaknessAt(std::int64_t index) const;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  PlotList rowPlots(std::uint32_t row) const override;
  std::uint32_t rowDataPerCandle(std::uint32_t row) const override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  VolumeSpreadAnalysis(std::int64_t id, Settings settings, std::shared_ptr<RollingVolumeSpreadAnalysis> calculator);
  VolumeSpreadAnalysis(const VolumeSpreadAnalysis&) = default;
  // What each candle's map stands for; its entries are listed from it when read.
  struct CandleRecord {
    static constexpr std::size_t kEntries = 2;
    std::int8_t strength = -1;  // -1 for none, else the sign
    std::int8_t weakness = -1;
    // Few pairs of signs: every candle with the same pair shares one map.
    static constexpr std::size_t kWeaknesses = enumCount<SignOfWeakness>() + 1;  // with none
    static constexpr std::size_t kShapes = (enumCount<SignOfStrength>() + 1) * kWeaknesses;
    std::size_t shape() const {
      return static_cast<std::size_t>(strength + 1) * kWeaknesses + static_cast<std::size_t>(weakness + 1);
    }
    void list(PlotDataMap::Entries& out) const;
    bool sameAs(const CandleRecord& o) const { return strength == o.strength && weakness == o.weakness; }
  };
  // The map each candle's line carries, refilled in place on live ticks.
  ReusedDataMap candleData_;
};

}  // namespace zedevid
