/*
 * Computes a volume flow with its signal and supplies the glue that draws both. Each add turns one
 * candle into a signed, capped volume: the log returns set the cut-off, the average volume from
 * before the candle sets the cap, and the windowed sum of the results divided by that average is
 * the flow. The signal is an EMA fed only when a flow exists. The inputs reach the calculator
 * through one shared reconfigure step, and rows are written either candle by candle or in blocks.
 */
#include "domain/indicators/volume/volume_flow_indicator.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/volatility/length_inputs.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

// ---- RollingVolumeFlow ----

RollingVolumeFlow::RollingVolumeFlow()
    : returnDeviation_(kDeviationLength),
      volumeSum_(length_),
      volumeFlowSum_(length_),
      flowSmoothing_(3),
      signalEma_(signalLength_) {}

// Flattened, so that the deviation, the sums and the EMA inline and consecutive candles' chains
// overlap.
[[gnu::flatten]] void RollingVolumeFlow::add(const FeedIndexInput& input) {
  const CandlesFeed& feed = input.candlesFeed;
  const bool isNew = input.isNewCandle;
  const std::size_t window = static_cast<std::size_t>(length_);
  double previousAverage = previousVolumeAverage_;
  double perPreviousAverage = perPreviousVolumeAverage_;
  if (isNew) {
    // The average is read before this candle's volume joins the sum, and kept for the candle's
    // later updates, when the sum already holds it. A full window of 130 volumes summing to 13000
    // gives 100 and a reciprocal of 0.01.
    const RollingReading<double> sum = volumeSum_.sumReading();
    previousAverage = sum.present && volumeSum_.count() == window ? sum.value * perLength_ : 0.0;
    perPreviousAverage = previousAverage != 0.0 ? 1.0 / previousAverage : 0.0;
    previousVolumeAverage_ = previousAverage;
    perPreviousVolumeAverage_ = perPreviousAverage;
    if (previousAverage > 0.0) ++realContributions_;
  }
  const Candle& candle = feed[input.index];
  const double close = candle.close();
  const double volume = candle.volume();
  // Three times the typical price: the log return is the same difference of logs without the
  // division in the chain that leads from the price to the cut-off.
  const double tripled = candle.high() + candle.low() + close;
  double previousTripled = tripled;
  // The feed runs from newest to oldest, so index + 1 is the candle before. The oldest candle is
  // compared with itself, which makes its return and its price change 0.
  if (input.index + 1 < static_cast<std::int64_t>(feed.length())) {
    const Candle& older = feed[input.index + 1];
    previousTripled = older.high() + older.low() + older.close();
  }
  const double typical = tripled / 3;
  const double previousTypical = previousTripled / 3;
  double logReturn = 0.0;
  if (tripled > 0 && previousTripled > 0) {
    // The older candle's log is the one the previous add took, unless that candle changed since.
    const double previousLog = previousTripled == lastTripled_ ? lastTripledLog_ : std::log(previousTripled);
    const double tripledLog = std::log(tripled);
    logReturn = tripledLog - previousLog;
    // The cache is matched by value: after a live update it holds the forming candle's own price,
    // and a mismatch just takes the older log again.
    lastTripled_ = tripled;
    lastTripledLog_ = tripledLog;
  }
  returnDeviation_.add(ValueInput{isNew, logReturn});
  const RollingReading<double> deviationReading = returnDeviation_.reading();
  const double deviation = deviationReading.present ? deviationReading.value : 0.0;
  // With coefficient 0.2, deviation 0.01 and close 100, the typical price has to move by more than
  // 0.2. While no deviation exists the cut-off is 0.
  const double cutoff = coefficient_ * deviation * close;
  volumeSum_.add(ValueInput{isNew, volume});
  // An average of 100 caps a volume of 400 at 250 with the default multiple of 2.5. During warm-up
  // the average is 0, and so is the cap.
  const double capped = std::min(volume, maxVolumeCutOff_ * previousAverage);
  const double change = typical - previousTypical;
  // +capped, -capped or +0.0 by masks on the bits: which side of the cut-off a move falls on is a
  // coin toss, and branches on it mispredicted on nearly half the candles. Flipping the sign bit is
  // the negation itself, so the values are those of the plain selection bit for bit.
  const bool up = change > cutoff;
  // Excluding `up` matters when the cut-off is negative, as both comparisons could then hold.
  const bool down = !up & (change < -cutoff);
  const std::uint64_t sign = static_cast<std::uint64_t>(down) << 63;
  // All ones when the move counts, all zeros otherwise: a fall with 250 capped becomes -250, and a
  // move inside the cut-off becomes +0.0.
  const std::uint64_t keep = -static_cast<std::uint64_t>(up | down);
  const double signedVolume = std::bit_cast<double>((std::bit_cast<std::uint64_t>(capped) ^ sign) & keep);
  volumeFlowSum_.add(ValueInput{isNew, signedVolume});

  // Emptied first, so that each early return below leaves no value from an earlier add.
  volumeFlow_.reset();
  volumeFlowSmooth_.reset();
  const RollingReading<double> sum = volumeFlowSum_.sumReading();
  // With length 130 and volume throughout, candle 131 is the first to have an average before it
  // and candle 260 the first with a flow, since 130 capped volumes are needed.
  if (realContributions_ < length_ || volumeSum_.count() != window || previousAverage == 0.0 || !sum.present) {
    return;
  }
  double flow = sum.value * perPreviousAverage;
  if (smoothVFI_) {
    flowSmoothing_.add(ValueInput{isNew, flow});
    const RollingReading<double> smoothed = flowSmoothing_.meanReading();
    if (!smoothed.present) return;
    flow = smoothed.value;
  }
  volumeFlow_ = flow;
  // Reached only with a flow, so the signal's EMA takes in nothing from the warm-up.
  signalEma_.add(ValueInput{isNew, flow});
  volumeFlowSmooth_ = signalEma_.currentValue();
}

void RollingVolumeFlow::reconfigure(const VolumeFlowConfig& config) {
  bool changed = false;
  if (config.coefficient != coefficient_ || config.maxVolumeCutOff != maxVolumeCutOff_ ||
      config.smoothVFI != smoothVFI_) {
    coefficient_ = config.coefficient;
    maxVolumeCutOff_ = config.maxVolumeCutOff;
    smoothVFI_ = config.smoothVFI;
    changed = true;
  }
  const int length = clampLength(config.length);
  if (length != length_) {
    length_ = length;
    volumeSum_.reconfigure(LengthConfig{length_});
    perLength_ = 1.0 / length_;
    volumeFlowSum_.reconfigure(LengthConfig{length_});
    changed = true;
  }
  const int signalLength = clampLength(config.signalLength);
  if (signalLength != signalLength_) {
    signalLength_ = signalLength;
    signalEma_.reconfigure(LengthConfig{signalLength_});
    signalEma_.clear();
    volumeFlowSmooth_.reset();
  }
  // The windows hold volumes already signed and capped under the old settings, so they cannot be
  // carried over.
  if (changed) clear();
}

void RollingVolumeFlow::clear() {
  returnDeviation_.clear();
  lastTripled_ = kNaN;
  lastTripledLog_ = 0.0;
  previousVolumeAverage_ = 0.0;
  perPreviousVolumeAverage_ = 0.0;
  realContributions_ = 0;
  volumeFlow_.reset();
  volumeFlowSmooth_.reset();
  volumeSum_.clear();
  volumeFlowSum_.clear();
  flowSmoothing_.clear();
  signalEma_.clear();
}

// ---- VolumeFlowIndicator ----

VolumeFlowIndicator::VolumeFlowIndicator(std::int64_t id, Settings settings,
                                         std::shared_ptr<RollingVolumeFlow> calculator)
    : IndicatorKind(IndicatorName::volumeFlow, IndicatorPosition::notOnTheChart, id, settings,
                    std::move(calculator)) {}

std::unique_ptr<VolumeFlowIndicator> VolumeFlowIndicator::make(std::int64_t id,
                                                               const std::vector<InputIndicator>& inputs) {
  return Indicator::create<VolumeFlowIndicator>(inputs, id, Settings{}, std::make_shared<RollingVolumeFlow>());
}

std::vector<InputIndicator> VolumeFlowIndicator::defaultInputs() { return default_inputs::volumeFlow(); }

const VolumeFlowIndicator::Bindings& VolumeFlowIndicator::inputBindings() {
  const After reconfigure = [](VolumeFlowIndicator& k) {
    Settings& s = k.settings_;
    // The checked lengths are written back, so the settings show what the calculator is given.
    // Each input runs this same step with all five values; the calculator compares them and
    // empties only what a change affects.
    s.length = checkedLength("Volume Flow", "length", s.length);
    s.signalLength = checkedLength("Volume Flow", "signalLength", s.signalLength);
    k.calculator_->reconfigure(
        VolumeFlowConfig{s.coefficient, s.length, s.maxVolumeCutOff, s.signalLength, s.smoothVFI});
  };
  static const Bindings table{
      bind("length", &Settings::length, reconfigure),
      bind("coefficient", &Settings::coefficient, reconfigure),
      bind("maxVolumeCutOff", &Settings::maxVolumeCutOff, reconfigure),
      bind("signalLength", &Settings::signalLength, reconfigure),
      bind("smoothVFI", &Settings::smoothVFI, reconfigure),
  };
  return table;
}

SharedColor VolumeFlowIndicator::getDefaultCurveColor(std::string_view name) const {
  if (name == "vfi") return SharedColor(0xFF4CAF50);
  if (name == "EMA") return SharedColor(0xFFFF9800);
  return Indicator::getDefaultCurveColor(name);
}

std::vector<HLine> VolumeFlowIndicator::hlines() const {
  return {HLine(SharedColor(0xFF9E9E9E), "Zero Line", 0.0, true, HLineStyle::dashed, 1)};
}

void VolumeFlowIndicator::resetState() {
  Indicator::resetState();
  // Without this the sums would still hold the candles of the earlier run.
  calculator_->clear();
}

bool VolumeFlowIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                       RowValues& out) {
  calculator_->add(FeedIndexInput{feed, index, isNewCandle});
  // The order of the two cells matches the curves in `rowPlots`.
  out.set(0, {calculator_->volumeFlow(), calculator_->volumeFlowSmooth()});
  return true;
}

// As `calculateRow` on every candle, a block of candles written as one run of the only row.
bool VolumeFlowIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  const auto length = static_cast<std::int64_t>(feed.length());
  constexpr std::size_t kBlock = 512;
  std::array<std::array<std::uint64_t, kBlock>, 2> block;
  const std::array<const std::uint64_t*, 2> cells{block[0].data(), block[1].data()};
  std::size_t held = 0;
  // Oldest first, because the windows build up in time order. 1200 candles go out as runs of 512,
  // 512 and 176, and an empty feed writes nothing.
  for (std::int64_t index = length - 1; index >= 0; --index) {
    calculator_->add(FeedIndexInput{feed, index, true});
    block[0][held] = PlotHistory::bitsOf(calculator_->volumeFlow());
    block[1][held] = PlotHistory::bitsOf(calculator_->volumeFlowSmooth());
    if (++held == kBlock || index == 0) {
      rows.addRun(0, held, cells);
      held = 0;
    }
  }
  return true;
}

PlotList VolumeFlowIndicator::rowPlots(std::uint32_t) const {
  PlotList plots;
  plots.reserve(2);
  plots.emplace_back(PlotLine("vfi", std::nullopt, SharedColor(0xFF4CAF50), 2.0));
  plots.emplace_back(PlotLine("EMA", std::nullopt, SharedColor(0xFFFF9800), 1.0));
  return plots;
}

}  // namespace zedevid
