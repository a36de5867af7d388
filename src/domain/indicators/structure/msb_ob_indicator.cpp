/*
 * Puts the boxes and segments of a `RollingMsbOb` on the chart in fixed colours. The calculation
 * methods only advance the calculator and write empty rows; the drawings are made when
 * `customBoxes` or `customSegments` asks for them. Both go through `refreshDrawings`, which turns
 * the calculator's indices into positions, adds the colours and keeps the result until the
 * calculator or its version changes.
 */
#include "domain/indicators/structure/msb_ob_indicator.h"

#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

struct BoxColors {
  SharedColor bg, border, text;
};

// Backgrounds carry alpha 0x33, 51 of 255 or 20 percent, so the candles show through; borders and
// texts are opaque. A kind other than 1, 2 and -1 gets the orange set.
BoxColors colorsOf(std::int64_t kind) {
  switch (kind) {
    case 1: return {SharedColor(0x334CAF50), SharedColor(0xFF4CAF50), SharedColor(0xFF4CAF50)};
    case 2: return {SharedColor(0x332196F3), SharedColor(0xFF2196F3), SharedColor(0xFF2196F3)};
    case -1: return {SharedColor(0x33F44336), SharedColor(0xFFFF0000), SharedColor(0xFFFF0000)};
    default: return {SharedColor(0x33FF9800), SharedColor(0xFFFF9800), SharedColor(0xFFFF9800)};
  }
}

}  // namespace

// The braces fill by position, `fibFactor` first and `zigzagLen` last, the reverse of the order in
// `MsbObSettings`.
MsbObConfig msbObConfigOf(const MsbObSettings& s) { return MsbObConfig{s.fibFactor, s.showZigzag, s.zigzagLen}; }

MsbObIndicator::MsbObIndicator(std::int64_t id, Settings settings)
    : IndicatorKind(IndicatorName::msbOb, IndicatorPosition::overlayOnTheChart, id, settings,
                    std::make_shared<RollingMsbOb>(msbObConfigOf(settings))) {}

std::unique_ptr<MsbObIndicator> MsbObIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  return Indicator::create<MsbObIndicator>(inputs, id, settingsFrom(inputs));
}

std::vector<InputIndicator> MsbObIndicator::defaultInputs() { return default_inputs::msbOb(); }

const MsbObIndicator::Bindings& MsbObIndicator::inputBindings() {
  // No calculator follows: the values wait for the next build.
  static const Bindings table{
      bind("ZigZag Length", &Settings::zigzagLen),
      bind("Show Zigzag", &Settings::showZigzag),
      bind("Fib Factor", &Settings::fibFactor),
  };
  return table;
}

// The defaulted copy constructor copies the shared pointer, so without a new calculator the copy
// and its source would advance the same one. Clearing `drawnFrom_` also discards the drawings
// copied along with it.
void MsbObIndicator::adoptAsCopy(const MsbObIndicator&) {
  calculator_ = std::make_shared<RollingMsbOb>(msbObConfigOf(settings_));
  drawnFrom_ = nullptr;
}

void MsbObIndicator::refreshDrawings() const {
  const RollingMsbOb& c = *calculator_;
  // Both checks are needed: the version tells of changes within one calculator, the address tells
  // one calculator from another that may have the same version.
  if (drawnFrom_ == &c && drawnVersion_ == c.version()) return;
  boxes_.clear();
  boxes_.reserve(c.boxes().size());
  for (const PlotBox& b : c.boxes()) {
    const BoxColors colors = colorsOf(b.kind);
    boxes_.push_back(b.copyWith(c.positionOf(b.startIndex), c.positionOf(b.endIndex), colors.bg, colors.border,
                                colors.text));
  }
  segments_.clear();
  segments_.reserve(c.segments().size());
  for (const PlotSegment& s : c.segments()) {
    // A segment may have no text, which is tested before the text is read. Break lines are red
    // with the label above and green otherwise; the other segments are grey and get no second
    // colour.
    const bool msb = s.text && s.text->view() == "MSB";
    const SharedColor color = !msb ? SharedColor(0xFF9E9E9E) : (s.labelAbove ? SharedColor(0xFFFF0000)
                                                                            : SharedColor(0xFF4CAF50));
    segments_.push_back(s.copyWith(c.positionOf(s.startIndex), c.positionOf(s.endIndex), color,
                                   msb ? std::optional<SharedColor>(color) : std::nullopt));
  }
  drawnFrom_ = &c;
  drawnVersion_ = c.version();
}

std::vector<PlotBox> MsbObIndicator::customBoxes() const {
  refreshDrawings();
  return boxes_;
}

// The span points into `segments_`, so it holds only until the next refresh that rebuilds them;
// `customBoxes` returns a copy instead.
std::span<const PlotSegment> MsbObIndicator::customSegments() const {
  refreshDrawings();
  return segments_;
}

void MsbObIndicator::shiftDrawings(std::int64_t count) { calculator_->shiftIndices(count); }

void MsbObIndicator::resetState() {
  calculator_->reset();
  Indicator::resetState();
}

// Draws boxes and segments only: every candle is the empty row.
bool MsbObIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                  RowValues& out) {
  calculator_->calculate(index, feed, isNewCandle);
  out.use(0);
  return true;
}

// Every candle the empty row: the calculator over the whole feed, then the rows in one run.
bool MsbObIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  calculator_->calculateAll(feed);
  // An empty feed adds no run at all, rather than one of length 0.
  if (!feed.isEmpty()) rows.addRun(0, feed.length(), {});
  return true;
}

PlotList MsbObIndicator::rowPlots(std::uint32_t) const { return {}; }

}  // namespace zedevid
