#pragma once

// The band and channel kinds drawn over the price chart: Bollinger bands and Keltner channels
// ("upper", "basis", "lower"), Donchian channels ("Upper", "Basis", "Lower", shifted by an offset
// when drawn) and the turtle breakout channels with their trend and exit lines and signal markers.
// Conditions and templates read the curves by title. Each kind shares its calculator with its
// copies (rolling_channels.h); everything runs on the engine's thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/volatility/rolling_channels.h"

namespace zedevid {

// The curve styles the band kinds share; each kind's factory gives its own curve colours.
struct BandStyle {
  SharedColor upperColor;
  SharedColor basisColor;
  SharedColor lowerColor;
  double upperStrokeWidth = 1.0;
  double basisStrokeWidth = 1.0;
  double lowerStrokeWidth = 1.0;
  bool upperIsVisible = true;
  bool basisIsVisible = true;
  bool lowerIsVisible = true;
  SharedColor backgroundColor{0x0C2196F3};
  bool backgroundIsVisible = true;
};

struct BollingerBandsSettings : BandStyle {
  int length = 20;
  int stdDev = 2;
};

class BollingerBandsIndicator final
    : public IndicatorKind<BollingerBandsIndicator, RollingBollingerBands, BollingerBandsSettings> {
 public:
  using Settings = BollingerBandsSettings;

  // The saved inputs reach the settings through the input callbacks.
  static std::unique_ptr<BollingerBandsIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"upper", "basis", "lower"}; }
  std::vector<Fill> fills() const override;
  void resetState() override;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  PlotList rowPlots(std::uint32_t row) const override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  BollingerBandsIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingBollingerBands> calculator);
  BollingerBandsIndicator(const BollingerBandsIndicator&) = default;
};

struct KeltnerChannelsSettings : BandStyle {
  int length = 20;
  double multiplier = 2.0;
  CandleSource source = CandleSource::close;
  bool useEma = true;
  std::string bandsStyle = "Average True Range";
  int atrLength = 10;
};

class KeltnerChannelsIndicator final
    : public IndicatorKind<KeltnerChannelsIndicator, RollingKeltnerChannels, KeltnerChannelsSettings> {
 public:
  using Settings = KeltnerChannelsSettings;

  // Takes its parameters and curve styles from the saved inputs by exact title (a later entry
  // wins); a value of another kind fails with a `TypeError`.
  static std::unique_ptr<KeltnerChannelsIndicator> make(std::int64_t id,
                                                        const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"upper", "basis", "lower"}; }
  std::vector<Fill> fills() const override;
  void resetState() override;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;
  PlotList rowPlots(std::uint32_t row) const override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  KeltnerChannelsIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingKeltnerChannels> calculator);
  KeltnerChannelsIndicator(const KeltnerChannelsIndicator&) = default;
};

struct DonchianChannelsSettings : BandStyle {
  int length = 20;
  int offset = 0;
};

class DonchianChannelsIndicator final
    : public IndicatorKind<DonchianChannelsIndicator, RollingDonchianChannels, DonchianChannelsSettings> {
 public:
  using Settings = DonchianChannelsSettings;

  // Takes "length", "offset" and the curve styles from the saved inputs by exact title.
  static std::unique_ptr<DonchianChannelsIndicator> make(std::int64_t id,
                                                         const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"Upper", "Basis", "Lower"}; }
  std::int64_t getOffsetForCurve(std::string_view) const override { return settings_.offset; }
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
  std::vector<Fill> fills() const override;
  void resetState() override;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;
  PlotList rowPlots(std::uint32_t row) const override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  DonchianChannelsIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingDonchianChannels> calculator);
  DonchianChannelsIndicator(const DonchianChannelsIndicator&) = default;
};

struct TurtleTradeChannelsSettings {
  int entryLength = 20;
  int exitLength = 10;
  bool showSignals = true;
  bool highlighting = true;
};

class TurtleTradeChannelsIndicator final
    : public IndicatorKind<TurtleTradeChannelsIndicator, RollingTurtleTradeChannels, TurtleTradeChannelsSettings> {
 public:
  using Settings = TurtleTradeChannelsSettings;

  // The saved inputs reach the settings through the input callbacks.
  static std::unique_ptr<TurtleTradeChannelsIndicator> make(std::int64_t id,
                                                            const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override;
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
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
  static constexpr std::size_t kRowPlots = 16;
  using RowBits = std::array<std::uint64_t, kRowPlots>;
  // The row's values after the calculator took the newest candle.
  RowBits rowOfNewest() const;
  static const Bindings& inputBindings();
  TurtleTradeChannelsIndicator(std::int64_t id, Settings settings,
                               std::shared_ptr<RollingTurtleTradeChannels> calculator);
  TurtleTradeChannelsIndicator(const TurtleTradeChannelsIndicator&) = default;
};

}  // namespace zedevid
