#pragma once

// The single-line moving-average overlays: weighted (WMA), least-squares (LSMA), triple exponential
// (TEMA), Gaussian-weighted (ALMA), zero-lag exponential (ZEMA), zero-lag least-squares (ZLSMA),
// McGinley's dynamic and the trend-regularity adaptive average (TRAMA). Each draws one line from
// one calculator that its copies share; the line has no value while the calculator warms up.
//
// Lengths that arrive below 1 (stored 0 or -5) are taken as 1 with a warning, in the factories and
// in the input callbacks alike (setting_checks.h).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/rolling/adaptive_moving_averages.h"
#include "domain/indicators/rolling/moving_averages.h"

namespace zedevid {

struct WMASettings {
  int length = 9;
  CandleSource source = CandleSource::close;
  int offset = 0;  // where the chart draws the line, in bars
  // The line's own styling inputs.
  SharedColor color{0xFF2196F3};
  double strokeWidth = 1.5;
  bool isVisible = true;
  PlotStyle style = PlotStyle::line;
};

class WMAIndicator final : public IndicatorKind<WMAIndicator, RollingWMA, WMASettings> {
 public:
  using Settings = WMASettings;

  // Takes every title of its table from the saved inputs; a value of another kind is a `TypeError`.
  static std::unique_ptr<WMAIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"WMA"}; }
  std::int64_t getOffsetForCurve(std::string_view curveName) const override;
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
  WMAIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingWMA> calculator);
  WMAIndicator(const WMAIndicator&) = default;
};

struct LSMASettings {
  int length = 25;
  CandleSource source = CandleSource::close;
  int offset = 0;  // the regression offset: the line is read this many bars before the newest
  // The line's own styling inputs.
  SharedColor color{0xFF9C27B0};
  double strokeWidth = 1.5;
  bool isVisible = true;
  PlotStyle style = PlotStyle::line;
};

class LSMAIndicator final : public IndicatorKind<LSMAIndicator, RollingLsma, LSMASettings> {
 public:
  using Settings = LSMASettings;

  static std::unique_ptr<LSMAIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"LSMA"}; }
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
  LSMAIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingLsma> calculator);
  LSMAIndicator(const LSMAIndicator&) = default;
};

struct TEMASettings {
  int length = 9;
  CandleSource source = CandleSource::close;
  // The line's own styling inputs.
  SharedColor color{0xFF2962FF};
  double strokeWidth = 1.5;
  bool isVisible = true;
  PlotStyle style = PlotStyle::line;
};

class TEMAIndicator final : public IndicatorKind<TEMAIndicator, RollingTEMA, TEMASettings> {
 public:
  using Settings = TEMASettings;

  static std::unique_ptr<TEMAIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"TEMA"}; }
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
  TEMAIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingTEMA> calculator);
  TEMAIndicator(const TEMAIndicator&) = default;
};

struct ALMASettings {
  int length = 9;
  double offset = 0.85;
  double sigma = 6.0;
};

class ALMAIndicator final : public IndicatorKind<ALMAIndicator, RollingALMA, ALMASettings> {
 public:
  using Settings = ALMASettings;

  // Reads no input itself: the saved inputs reach the settings through the input callbacks.
  static std::unique_ptr<ALMAIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"ALMA"}; }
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
  ALMAIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingALMA> calculator);
  ALMAIndicator(const ALMAIndicator&) = default;
};

struct ZEMASettings {
  int length = 30;
  SharedColor color{0xFF2196F3};
  double strokeWidth = 2.0;
};

class ZEMAIndicator final : public IndicatorKind<ZEMAIndicator, RollingZema, ZEMASettings> {
 public:
  using Settings = ZEMASettings;

  // Reads no input itself.
  static std::unique_ptr<ZEMAIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"ZEMA"}; }
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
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
  ZEMAIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingZema> calculator);
  ZEMAIndicator(const ZEMAIndicator&) = default;
};

struct ZLSMASettings {
  int length = 32;
  int offset = 0;  // delays the second average and the output; no regression offset
};

class ZLSMAIndicator final : public IndicatorKind<ZLSMAIndicator, RollingZlsma, ZLSMASettings> {
 public:
  using Settings = ZLSMASettings;

  // Reads no input itself.
  static std::unique_ptr<ZLSMAIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"ZLSMA"}; }
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
  void resetState() override;

  // The "ZLSMA" value at `index` (0 = newest), 0 when there is none.
  double getZLSMAValue(std::int64_t index) const;
  // The line runs strictly inside the body of the candle at `index`; never for a doji or a NaN.
  bool zlsmaThroughCloseCandle(const CandlesFeed& candlesFeed, std::int64_t index) const;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;
  PlotList rowPlots(std::uint32_t row) const override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  ZLSMAIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingZlsma> calculator);
  ZLSMAIndicator(const ZLSMAIndicator&) = default;
};

struct McGinleySettings {
  int length = 14;
  CandleSource source = CandleSource::close;
  double mdStrokeWidth = 1.5;
  SharedColor mdColor{0xFFFF9800};
  bool mdIsVisible = true;
};

class McGinleyDynamicIndicator final
    : public IndicatorKind<McGinleyDynamicIndicator, RollingMcGinley, McGinleySettings> {
 public:
  using Settings = McGinleySettings;

  // Takes "length", "source", "mdStrokeWidth", "mdColor" and "mdIsVisible"; another kind of value
  // is a `TypeError`.
  static std::unique_ptr<McGinleyDynamicIndicator> make(std::int64_t id,
                                                        const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"McGinley"}; }
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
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
  McGinleyDynamicIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingMcGinley> calculator);
  McGinleyDynamicIndicator(const McGinleyDynamicIndicator&) = default;
};

struct TRAMASettings {
  int length = 99;  // the input "Length"
};

class TRAMAIndicator final : public IndicatorKind<TRAMAIndicator, RollingTrama, TRAMASettings> {
 public:
  using Settings = TRAMASettings;

  // Takes the first "Length" that is a number; anything else leaves 99.
  static std::unique_ptr<TRAMAIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"TRAMA"}; }
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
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
  TRAMAIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingTrama> calculator);
  TRAMAIndicator(const TRAMAIndicator&) = default;
};

}  // namespace zedevid
