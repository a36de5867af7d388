#pragma once

// The simple and the exponential moving-average overlays: a moving average of a candle price (the
// main line), optionally a second average of that line (the smoothing line) and, in the mode
// "SMA + Bollinger Bands", an envelope of population deviations around the smoothing line.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "domain/indicators/indicator.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/rolling_buffer.h"
#include "domain/indicators/rolling/rolling_window.h"
#include "domain/indicators/rolling/smoothing_switcher.h"

namespace zedevid {

// What the two overlays share; only the main-line average, the titles and a colour differ.
class MovingAverageOverlay : public Indicator {
 public:
  struct Settings {
    int length = 9;
    CandleSource source = CandleSource::close;
    int offset = 0;
    std::string maType = "None";
    int maLength = 14;
    double bbMult = 2.0;
  };

  // The smoothing kind an "maType" text names (exact, case-sensitive); none for "None" and for any
  // text outside the choices.
  static std::optional<SmoothType> mapStringToSmoothType(const std::string& maType);
  static constexpr std::string_view kBollingerMode = "SMA + Bollinger Bands";

  std::vector<InputIndicator> createDefaultInputs() override;
  std::vector<std::string> availableCurveNames() const override;
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
  std::int64_t getOffsetForCurve(std::string_view curveName) const override;
  void resetState() override;

  const Settings& settings() const { return settings_; }

  // What tells the two overlays apart.
  struct Flavour {
    IndicatorName name;
    SharedText mainTitle;
    SharedText smoothingTitle;
    SharedColor smoothingColor;
    bool exponential;
  };

 protected:

  // The newest `maLength` main-line values: the committed ones and the newest bar's beside them.
  class BandWindow {
   public:
    explicit BandWindow(int length) : committed_(static_cast<std::size_t>(clampLength(length))) {}
    void newBar() {
      if (pending_) committed_.push(*pending_);
      pending_.reset();
    }
    void set(double value) { pending_ = value; }
    void drop() { pending_.reset(); }
    void resize(int length) { committed_.resize(static_cast<std::size_t>(clampLength(length))); }
    void clear() {
      committed_.clear();
      pending_.reset();
    }
    // sqrt(sum (v - centre)^2 / length) over the newest `length` values, once that many are held.
    std::optional<double> deviation(double centre, int length) const;

   private:
    RollingBuffer committed_;
    rolling_detail::Maybe pending_;
  };

  // The calculators, shared by every copy `copyWith` makes.
  struct State {
    std::variant<RollingSMA, RollingEMA> main;
    SmoothingSwitcher smoothing;
    BandWindow band;
    bool smoothingFed = false;  // the smoothing has been fed on the newest bar
  };

  MovingAverageOverlay(const Flavour& flavour, std::int64_t id, Settings settings, std::shared_ptr<State> state);
  MovingAverageOverlay(const MovingAverageOverlay&) = default;

  static std::shared_ptr<State> makeState(const Settings& settings, bool exponential);
  // The settings the factories read from the saved inputs by exact title.
  static Settings readSettings(const std::vector<InputIndicator>& inputs);

  PlotList calculate(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history) override;

  // Takes the current settings as the ones a copy draws with.
  void drawCurrentSettings();
  void cloneState() { state_ = std::make_shared<State>(*state_); }
  const Flavour& flavour() const { return *flavour_; }

 private:
  // The settings as this instance was built, which the calculation works with.
  struct Drawn {
    CandleSource source;
    std::optional<SmoothType> smoothing;
    bool bands;
    bool smoothingVisible;
    int maLength;
    double bbMult;
  };
  static Drawn drawnOf(const Settings& s);
  PlotList warmUpPlots() const;

  const Flavour* flavour_;
  Settings settings_;
  Drawn drawn_;
  std::shared_ptr<State> state_;
};

class SimpleMovingAverageIndicator final : public MovingAverageOverlay {
 public:
  static std::unique_ptr<SimpleMovingAverageIndicator> make(std::int64_t id,
                                                            const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::unique_ptr<Indicator> copyWith() const override;
  std::unique_ptr<Indicator> deepClone() const override;
  std::vector<Fill> fills() const override;
  // Any name that begins with "Moving average", and "MA", reads the main line.
  std::string_view resolvePlotName(std::string_view name) const override;

 private:
  friend class Indicator;
  SimpleMovingAverageIndicator(std::int64_t id, Settings settings, std::shared_ptr<State> state);
  SimpleMovingAverageIndicator(const SimpleMovingAverageIndicator&) = default;
};

class ExponentialMovingAverageIndicator final : public MovingAverageOverlay {
 public:
  static std::unique_ptr<ExponentialMovingAverageIndicator> make(std::int64_t id,
                                                                 const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::unique_ptr<Indicator> copyWith() const override;
  std::unique_ptr<Indicator> deepClone() const override;
  // Any name that begins with "Moving average", "MA" and "EMA" read the main line.
  std::string_view resolvePlotName(std::string_view name) const override;

 private:
  friend class Indicator;
  ExponentialMovingAverageIndicator(std::int64_t id, Settings settings, std::shared_ptr<State> state);
  ExponentialMovingAverageIndicator(const ExponentialMovingAverageIndicator&) = default;
};

}  // namespace zedevid
