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

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/rolling_buffer.h"
#include "domain/indicators/rolling/rolling_window.h"
#include "domain/indicators/rolling/smoothing_switcher.h"

namespace zedevid {

// What the two overlays share: their settings, their calculators and the tests of the "maType" text.
// Only the main-line average, the titles and a colour differ.
struct MovingAverageOverlay {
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

  // What tells the two overlays apart.
  struct Flavour {
    IndicatorName name;
    SharedText mainTitle;
    SharedText smoothingTitle;
    SharedColor smoothingColor;
    bool exponential;
  };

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

  // The settings as an instance was built, which the calculation works with.
  struct Drawn {
    CandleSource source;
    std::optional<SmoothType> smoothing;
    bool bands;
    bool smoothingVisible;
    int maLength;
    double bbMult;
  };

  static std::shared_ptr<State> makeState(const Settings& settings, bool exponential);
};

// The overlay kind both averages are: `Derived` names its flavour and its defaults.
template <typename Derived>
class MovingAverageKind
    : public IndicatorKind<Derived, MovingAverageOverlay::State, MovingAverageOverlay::Settings,
                           MovingAverageOverlay::Drawn> {
  using Base = IndicatorKind<Derived, MovingAverageOverlay::State, MovingAverageOverlay::Settings,
                             MovingAverageOverlay::Drawn>;

 public:
  using Settings = MovingAverageOverlay::Settings;
  using State = MovingAverageOverlay::State;
  using Drawn = MovingAverageOverlay::Drawn;
  using Flavour = MovingAverageOverlay::Flavour;

  std::vector<std::string> availableCurveNames() const override;
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
  std::int64_t getOffsetForCurve(std::string_view curveName) const override;
  void resetState() override;

 protected:
  MovingAverageKind(const Flavour& flavour, std::int64_t id, Settings settings, std::shared_ptr<State> state);
  MovingAverageKind(const MovingAverageKind&) = default;

  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  // Row 0 before the main line has a value, row 1 after.
  PlotList rowPlots(std::uint32_t row) const override;
  bool calculateRowsPass(const CandlesFeed& feed, Indicator::RowWriter& rows) override;

  using Base::calculator_;
  using Base::drawn_;
  using Base::settings_;

  static const typename Base::Bindings& inputBindings();
  static Drawn drawnOf(const Settings& s);
  const Flavour& flavour() const { return *flavour_; }

 private:
  friend Base;

  template <bool Smooth, bool Bands, typename Main, typename Price>
  void pass(Main& main, const CandlesFeed& feed, Indicator::RowWriter& rows, Price price);

  const Flavour* flavour_;
};

class SimpleMovingAverageIndicator final : public MovingAverageKind<SimpleMovingAverageIndicator> {
 public:
  static std::unique_ptr<SimpleMovingAverageIndicator> make(std::int64_t id,
                                                            const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<Fill> fills() const override;
  // Any name that begins with "Moving average", and "MA", reads the main line.
  std::string_view resolvePlotName(std::string_view name) const override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  friend MovingAverageKind;
  SimpleMovingAverageIndicator(std::int64_t id, Settings settings, std::shared_ptr<State> state);
  SimpleMovingAverageIndicator(const SimpleMovingAverageIndicator&) = default;
};

class ExponentialMovingAverageIndicator final : public MovingAverageKind<ExponentialMovingAverageIndicator> {
 public:
  static std::unique_ptr<ExponentialMovingAverageIndicator> make(std::int64_t id,
                                                                 const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  // Any name that begins with "Moving average", "MA" and "EMA" read the main line.
  std::string_view resolvePlotName(std::string_view name) const override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  friend MovingAverageKind;
  ExponentialMovingAverageIndicator(std::int64_t id, Settings settings, std::shared_ptr<State> state);
  ExponentialMovingAverageIndicator(const ExponentialMovingAverageIndicator&) = default;
};

extern template class MovingAverageKind<SimpleMovingAverageIndicator>;
extern template class MovingAverageKind<ExponentialMovingAverageIndicator>;

}  // namespace zedevid
