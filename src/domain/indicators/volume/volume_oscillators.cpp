/*
 * Turns candle volume into two percentage oscillators and hands their values to the chart engine
 * as rows. Settings come in through a table of bound inputs, whose hooks pass the lengths and
 * kinds on to a calculator; the calculator is then fed candles in order, either one by one (new or
 * live) or in a bulk pass over the feed. The calculators keep running state, so candles must
 * arrive oldest first and a reset has to clear them. For the second oscillator the row number also
 * carries the histogram's colour, chosen from its sign and its change since the previous candle.
 */
#include "domain/indicators/volume/volume_oscillators.h"

#include <algorithm>

#include "domain/indicators/volatility/length_inputs.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

// ---- RollingVolumeOscillator ----

RollingVolumeOscillator::RollingVolumeOscillator(int shortLength, int longLength)
    : shortLength_(clampLength(shortLength)),
      longLength_(clampLength(longLength)),
      shortEma_(shortLength_),
      longEma_(longLength_) {}

// Both EMAs get the same bar with the same flag, so they stay in step and a live update replaces
// the newest bar in both.
void RollingVolumeOscillator::add(const VolumeInput& input) {
  // A live update replaces the newest candle, so the count stays that of the candles present and a
  // live value equals the value of a recompute.
  if (input.isNewCandle || barCount_ == 0) ++barCount_;
  shortEma_.add(ValueInput{input.isNewCandle, input.volume});
  longEma_.add(ValueInput{input.isNewCandle, input.volume});
  const std::optional<double> fast = shortEma_.currentValue();
  const std::optional<double> slow = longEma_.currentValue();
  // With lengths 5 and 10 nothing is reported before the tenth candle, even if both EMAs already
  // have a value. The checks on the optionals also cover a short length set above the long one.
  if (barCount_ < longLength_ || !fast || !slow) {
    value_.reset();
    return;
  }
  // A short EMA of 120 over a long one of 100 gives 20, and 80 gives -20. A long EMA of zero gives
  // 0.0 rather than no value, which keeps the curve unbroken over candles without volume.
  value_ = *slow != 0.0 ? (*fast - *slow) * 100 / *slow : 0.0;
}

// Lengths are compared after clamping, so an input that clamps to the current length keeps the
// running state.
void RollingVolumeOscillator::reconfigure(const VolumeOscillatorConfig& config) {
  const int shortLength = clampLength(config.shortLength);
  const int longLength = clampLength(config.longLength);
  if (shortLength == shortLength_ && longLength == longLength_) return;
  if (shortLength != shortLength_) {
    shortLength_ = shortLength;
    shortEma_.reconfigure(LengthConfig{shortLength_});
  }
  if (longLength != longLength_) {
    longLength_ = longLength;
    longEma_.reconfigure(LengthConfig{longLength_});
  }
  // Both EMAs are emptied even if one length changed, because they share barCount_ and must have
  // seen the same bars. There is no value again until the candles are fed anew.
  clear();
}

void RollingVolumeOscillator::clear() {
  shortEma_.clear();
  longEma_.clear();
  value_.reset();
  barCount_ = 0;
}

// ---- SmoothingLine ----

SmoothingLine::SmoothingLine(int length, SmoothType smoothType)
    : smoothType_(smoothType),
      length_(clampLength(length)),
      history_(static_cast<std::size_t>(length_)),
      recursive_(seededFor(smoothType_, length_)) {
  // For a recursive kind the initialiser list has already built the average and other_ stays
  // empty. For the rest rebuild() creates the switcher, and its presence is what makes add() pass
  // over recursive_.
  if (!isRecursive(smoothType_)) rebuild();
}

// The averages `SmoothingSwitcher` makes of these kinds.
rolling_detail::SeededAverage SmoothingLine::seededFor(SmoothType smoothType, int length) {
  // SMMA and RMA share the running average below. The constructor also comes here with the
  // non-recursive kinds; they get that average as a filler that add() does not run.
  if (smoothType == SmoothType::ema) return RollingEMA(length).seeded();
  return RunningMovingAverage(length).seeded();
}

void SmoothingLine::rebuild() {
  if (isRecursive(smoothType_)) {
    // An empty other_ sends add() to the recursive average, so a switcher left here would go on
    // giving the values.
    other_.reset();
    recursive_ = seededFor(smoothType_, length_);
    // As `SmoothingSwitcher::build`: the last `length` inputs, the newest bar's included, so with a
    // finite newest bar the oldest committed one falls out; a gap bar is replayed as one.
    const std::size_t count = history_.count();
    // With length 3, a full history a, b, c and a finite newest bar d, a is skipped and b, c, d
    // are replayed. With only a, b committed, or with a gap as the newest bar, nothing is skipped.
    const std::size_t skip = pending_ && count == history_.capacity() ? 1 : 0;
    for (std::size_t i = skip; i < count; ++i) recursive_.add(ValueInput{true, history_[static_cast<std::int64_t>(i)]});
    // The open bar goes in last and as a new one, so the next live update replaces it and not the
    // last committed input.
    if (barOpen_) recursive_.add(ValueInput{true, pending_ ? pendingValue_ : kNaN});
    return;
  }
  // A switcher that has seen the same bars (under a recursive kind, whose average is dropped)
  // holds the same history, and switching its kind rebuilds from it as the switcher would.
  other_.emplace(length_, SmoothType::ema);
  // The history is replayed whole, with no skip as above: the switcher is given committed bars and
  // open bar separately and keeps its own window.
  for (std::size_t i = 0; i < history_.count(); ++i) other_->addValue(true, history_[static_cast<std::int64_t>(i)]);
  if (barOpen_) other_->addValue(true, pending_ ? pendingValue_ : kNaN);
  // The kind is switched only after the bars are in, since the switcher rebuilds from the history
  // it has gathered by then.
  other_->reconfigure(length_, smoothType_);
}

// The kind is stored before any rebuild because rebuild() reads it from the member. A change of
// both length and kind costs one rebuild, and a recursive line with neither changed is left
// untouched.
void SmoothingLine::reconfigure(int length, SmoothType smoothType) {
  length = clampLength(length);
  const bool kindChanged = smoothType != smoothType_;
  smoothType_ = smoothType;
  if (length != length_) {
    length_ = length;
    // Resized before the rebuild, which compares the count with the new capacity and replays what
    // the buffer holds.
    history_.resize(static_cast<std::size_t>(length));
    rebuild();
  } else if (kindChanged) {
    rebuild();
  } else if (other_) {
    // The switcher's own answer to an unchanged length (the TEMA resets its value).
    other_->reconfigure(length, smoothType);
  }
}

void SmoothingLine::clear() {
  history_.clear();
  // With no bar open, the next add() opens one even if it is flagged as a live update.
  // pendingValue_ can stay as it is, since it is read only while pending_ is set.
  barOpen_ = false;
  pending_ = false;
  recursive_.clear();
  if (other_) other_->clear();
}

// ---- RollingPercentageVolumeOscillator ----

RollingPercentageVolumeOscillator::RollingPercentageVolumeOscillator()
    : fastMa_(fastLength_, oscType_), slowMa_(slowLength_, oscType_), signalMa_(signalLength_, sigType_) {}

// Flattened: the three averages' adds inline into one body, so consecutive candles' chains overlap
// instead of waiting on calls.
[[gnu::flatten]] void RollingPercentageVolumeOscillator::add(const VolumeInput& input) {
  // The shift happens on a new candle only. If the last candle ended at 2.0 and the live one moves
  // from 1.5 to 2.3, both are compared with 2.0.
  if (input.isNewCandle) previousHistogram_ = newestHistogram_;
  // Set to zero ahead of the early returns, so a candle that ends without a histogram counts as 0
  // for the one after it.
  newestHistogram_ = 0.0;
  // Both averages are fed before either is tested; returning between them would leave the slow one
  // a bar behind.
  const RollingReading<double> fast = fastMa_.add(input.isNewCandle, input.volume);
  const RollingReading<double> slow = slowMa_.add(input.isNewCandle, input.volume);
  histogram_.reset();
  pvo_.reset();
  signal_.reset();
  // A slow average of zero means no value here, unlike the 0.0 of the simpler oscillator above.
  // The signal average is not fed in that case, as it takes PVO values only.
  if (!fast.present || !slow.present || slow.value == 0.0) return;
  // A fast average of 110 over a slow one of 100 gives a PVO of 10; with a signal of 7 the
  // histogram is 3.
  const double pvo = (fast.value - slow.value) * 100 / slow.value;
  pvo_ = pvo;
  const RollingReading<double> signal = signalMa_.add(input.isNewCandle, pvo);
  // While the signal average is still filling, the PVO is already published on its own.
  if (!signal.present) return;
  signal_ = signal.value;
  const double histogram = pvo - signal.value;
  histogram_ = histogram;
  // As the history keeps it: through its bits, where a value that is not a number is none.
  newestHistogram_ = PlotHistory::valueOfBits(PlotHistory::bitsOf(histogram)).value_or(0.0);
}

void RollingPercentageVolumeOscillator::reconfigure(const PvoConfig& config) {
  const int fast = clampLength(config.fastLength);
  const int slow = clampLength(config.slowLength);
  const int signal = clampLength(config.signalLength);
  // All three flags are worked out before a member is assigned: oscType_ serves both the fast and
  // the slow average, and storing it first would hide the change from them.
  const bool fastChanged = fast != fastLength_ || config.oscType != oscType_;
  const bool slowChanged = slow != slowLength_ || config.oscType != oscType_;
  const bool signalChanged = signal != signalLength_ || config.sigType != sigType_;
  oscType_ = config.oscType;
  if (fastChanged) {
    fastLength_ = fast;
    fastMa_.reconfigure(fastLength_, oscType_);
  }
  if (slowChanged) {
    slowLength_ = slow;
    slowMa_.reconfigure(slowLength_, oscType_);
  }
  if (signalChanged) {
    signalLength_ = signal;
    sigType_ = config.sigType;
    signalMa_.reconfigure(signalLength_, sigType_);
  }
  // Values made with the old parameters are dropped until the next add(). The histogram depends on
  // all three averages, so either branch drops it, while the PVO does not depend on the signal
  // settings and survives a change of those.
  if (fastChanged || slowChanged) {
    pvo_.reset();
    histogram_.reset();
  }
  if (signalChanged) {
    signal_.reset();
    histogram_.reset();
  }
}

void RollingPercentageVolumeOscillator::clear() {
  fastMa_.clear();
  slowMa_.clear();
  signalMa_.clear();
  histogram_.reset();
  pvo_.reset();
  signal_.reset();
  // The first histogram after a clear is therefore compared with 0 for its colour.
  newestHistogram_ = 0.0;
  previousHistogram_ = 0.0;
}

// ---- VolumeOscillatorIndicator ----

VolumeOscillatorIndicator::VolumeOscillatorIndicator(std::int64_t id, Settings settings,
                                                     std::shared_ptr<RollingVolumeOscillator> calculator)
    : IndicatorKind(IndicatorName::volumeOscillator, IndicatorPosition::notOnTheChart, id, settings,
                    std::move(calculator)) {}

std::unique_ptr<VolumeOscillatorIndicator> VolumeOscillatorIndicator::make(std::int64_t id,
                                                                           const std::vector<InputIndicator>& inputs) {
  // 5 and 10 repeat the defaults of Settings, so calculator and settings start out in agreement.
  return Indicator::create<VolumeOscillatorIndicator>(inputs, id, Settings{},
                                                      std::make_shared<RollingVolumeOscillator>(5, 10));
}

std::vector<InputIndicator> VolumeOscillatorIndicator::defaultInputs() { return default_inputs::volumeOscillator(); }

const VolumeOscillatorIndicator::Bindings& VolumeOscillatorIndicator::inputBindings() {
  // One hook serves both lengths and sends them together; the calculator itself finds out which of
  // them changed.
  const After reconfigure = [](VolumeOscillatorIndicator& k) {
    Settings& s = k.settings_;
    s.shortLength = checkedLength("Volume Oscillator", "shortLength", s.shortLength);
    s.longLength = checkedLength("Volume Oscillator", "longLength", s.longLength);
    // The config lists the long length first, whereas the calculator's constructor takes the short
    // one first. Both are int, so a swap would compile unnoticed.
    k.calculator_->reconfigure(VolumeOscillatorConfig{s.longLength, s.shortLength});
  };
  static const Bindings table{
      bind("shortLength", &Settings::shortLength, reconfigure),
      bind("longLength", &Settings::longLength, reconfigure),
  };
  return table;
}

SharedColor VolumeOscillatorIndicator::getDefaultCurveColor(std::string_view name) const {
  return name == "Volume Oscillator" ? SharedColor(0xFF2196F3) : Indicator::getDefaultCurveColor(name);
}

// Zero is the level at which the short and long EMA are equal; above it recent volume outweighs
// the longer average.
std::vector<HLine> VolumeOscillatorIndicator::hlines() const {
  return {HLine(SharedColor(0x80787B86), "Zero", 0.0, true, HLineStyle::dashed)};
}

void VolumeOscillatorIndicator::resetState() {
  calculator_->clear();
  Indicator::resetState();
}

bool VolumeOscillatorIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                             PlotHistory&, RowValues& out) {
  calculator_->add(VolumeInput{isNewCandle, feed[index].volume()});
  // An empty optional is written as it is during warm-up, so the candle still gets its row.
  out.set(0, {calculator_->currentValue()});
  return true;
}

// As `calculateRow` on every candle, the rows gathered into runs that go into the columns at once.
bool VolumeOscillatorIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  // Each candle counts as new here, since the pass goes over whole candles and has no live
  // updates.
  oneValuePass(*calculator_, feed, rows, [](const Candle& c) { return VolumeInput{true, c.volume()}; });
  return true;
}

// The row number is ignored because this indicator writes row 0 only.
PlotList VolumeOscillatorIndicator::rowPlots(std::uint32_t) const {
  PlotList plots;
  plots.reserve(1);
  plots.emplace_back(PlotLine("Volume Oscillator", std::nullopt, SharedColor(0xFF2196F3), 1.5));
  return plots;
}

// ---- PercentageVolumeOscillatorIndicator ----

PercentageVolumeOscillatorIndicator::PercentageVolumeOscillatorIndicator(
    std::int64_t id, Settings settings, std::shared_ptr<RollingPercentageVolumeOscillator> calculator)
    : IndicatorKind(IndicatorName::percentageVolumeOscillator, IndicatorPosition::notOnTheChart, id, settings,
                    std::move(calculator)) {}

std::unique_ptr<PercentageVolumeOscillatorIndicator> PercentageVolumeOscillatorIndicator::make(
    std::int64_t id, const std::vector<InputIndicator>& inputs) {
  // The calculator's own defaults (12, 26, 9, both kinds EMA) equal those of Settings, so no
  // arguments are needed.
  return Indicator::create<PercentageVolumeOscillatorIndicator>(
      inputs, id, Settings{}, std::make_shared<RollingPercentageVolumeOscillator>());
}

std::vector<InputIndicator> PercentageVolumeOscillatorIndicator::defaultInputs() {
  return default_inputs::percentageVolumeOscillator();
}

const PercentageVolumeOscillatorIndicator::Bindings& PercentageVolumeOscillatorIndicator::inputBindings() {
  const After reconfigure = [](PercentageVolumeOscillatorIndicator& k) {
    Settings& s = k.settings_;
    s.fastLength = checkedLength("PVO", "fastLength", s.fastLength);
    s.slowLength = checkedLength("PVO", "slowLength", s.slowLength);
    s.signalLength = checkedLength("PVO", "signalLength", s.signalLength);
    // The fields follow the order in PvoConfig, with the kinds in the middle and the slow length
    // last. Unchanged values are passed too, and the calculator rebuilds only the averages they
    // affect.
    k.calculator_->reconfigure(PvoConfig{s.fastLength, s.oscType, s.sigType, s.signalLength, s.slowLength});
  };
  static const Bindings table{
      bind("fastLength", &Settings::fastLength, reconfigure),
      bind("slowLength", &Settings::slowLength, reconfigure),
      bind("signalLength", &Settings::signalLength, reconfigure),
      bind("oscType", &Settings::oscType, reconfigure),
      bind("sigType", &Settings::sigType, reconfigure),
  };
  return table;
}

SharedColor PercentageVolumeOscillatorIndicator::getDefaultCurveColor(std::string_view name) const {
  // The histogram has four colours when drawn; this is the first of them, for rising above zero.
  if (name == "Histogram") return SharedColor(0xFF26A69A);
  if (name == "PVO") return SharedColor(0xFF2196F3);
  if (name == "Signal line") return SharedColor(0xFFFF6D00);
  return Indicator::getDefaultCurveColor(name);
}

void PercentageVolumeOscillatorIndicator::resetState() {
  calculator_->clear();
  Indicator::resetState();
}

namespace {

// The histogram's colour, as a row: 0 rising above zero (also no value), 1 falling above zero, 2 rising
// below, 3 falling below.
std::uint32_t histogramRow(std::optional<double> histogram, double previous) {
  if (!histogram) return 0;
  // Zero counts as above, and an unchanged value counts as falling: 2 after 2 gives row 1, -1
  // after -3 gives row 2, -3 after -1 gives row 3.
  if (*histogram >= 0) return *histogram > previous ? 0 : 1;
  return *histogram > previous ? 2 : 3;
}

}  // namespace

bool PercentageVolumeOscillatorIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                                       PlotHistory&, RowValues& out) {
  // The add must come first, since it moves the previous histogram on when a candle is new.
  calculator_->add(VolumeInput{isNewCandle, feed[index].volume()});
  const PvoValue v = calculator_->currentValue();
  // The values stand in the order of the plots in rowPlots: histogram, PVO, signal.
  out.set(histogramRow(v.histogram, calculator_->previousHistogram()), {v.histogram, v.pvo, v.signal});
  return true;
}

// As `calculateRow` on every candle, the rows gathered into blocks that go into the columns at once.
bool PercentageVolumeOscillatorIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RollingPercentageVolumeOscillator& pvo = *calculator_;
  // The histogram's colour turns every few candles.
  candleRunsPass<3, RowBlocks>(feed, rows, [&](std::int64_t, const Candle& c, RowBlocks<3>& runs) {
    pvo.add(VolumeInput{true, c.volume()});
    const PvoValue v = pvo.currentValue();
    // The previous histogram comes from the calculator because the row before may still be waiting
    // in the block and not yet be in the columns.
    runs.add(histogramRow(v.histogram, pvo.previousHistogram()),
             {PlotHistory::bitsOf(v.histogram), PlotHistory::bitsOf(v.pvo), PlotHistory::bitsOf(v.signal)});
  });
  return true;
}

PlotList PercentageVolumeOscillatorIndicator::rowPlots(std::uint32_t row) const {
  // Indexed by the result of histogramRow, so the order of the two must match. The modulo below
  // keeps the index inside the table for a larger row number.
  static constexpr std::uint32_t kHistogramColors[] = {0xFF26A69A, 0xFFB2DFDB, 0xFFFFCDD2, 0xFFFF5252};
  PlotList plots;
  plots.reserve(3);
  plots.emplace_back(PlotLine("Histogram", std::nullopt, SharedColor(kHistogramColors[row % 4]), 1.0,
                              PlotStyle::histogram));
  plots.emplace_back(PlotLine("PVO", std::nullopt, SharedColor(0xFF2196F3), 1.5));
  plots.emplace_back(PlotLine("Signal line", std::nullopt, SharedColor(0xFFFF6D00), 1.5));
  return plots;
}

}  // namespace zedevid
