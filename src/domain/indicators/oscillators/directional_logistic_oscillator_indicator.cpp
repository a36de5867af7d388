#include "domain/indicators/oscillators/directional_logistic_oscillator_indicator.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

DirectionalLogisticConfig configOf(const DirectionalLogisticSettings& s) {
  return DirectionalLogisticConfig{s.diLength, s.meanLb, s.oscScale, s.oscSmoothLen, s.slope, s.smoothLen};
}

PlotLine marker(SharedText title, std::optional<double> value, SharedColor color, LabelShape shape) {
  PlotLine line(std::move(title), value, color, 1.0, PlotStyle::scatter);
  line.data = shape;
  return line;
}

// One sink of the history pass out of one callable for each of its calls.
template <typename... F>
struct Sinks : F... {
  using F::operator()...;
};
template <typename... F>
Sinks(F...) -> Sinks<F...>;

}  // namespace

DirectionalLogisticOscillatorIndicator::DirectionalLogisticOscillatorIndicator(
    std::int64_t id, Settings settings, std::shared_ptr<RollingDirectionalLogisticOscillator> calculator)
    : IndicatorKind(IndicatorName::directionalLogisticOscillator, IndicatorPosition::notOnTheChart, id, settings,
                    std::move(calculator)) {}

std::unique_ptr<DirectionalLogisticOscillatorIndicator> DirectionalLogisticOscillatorIndicator::make(
    std::int64_t id, const std::vector<InputIndicator>& inputs) {
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::directionalLogisticOscillator);
  const Settings s{};
  return Indicator::create<DirectionalLogisticOscillatorIndicator>(
      inputs, id, s, std::make_shared<RollingDirectionalLogisticOscillator>(configOf(s)));
}

std::vector<InputIndicator> DirectionalLogisticOscillatorIndicator::defaultInputs() {
  return default_inputs::directionalLogisticOscillator();
}

const DirectionalLogisticOscillatorIndicator::Bindings& DirectionalLogisticOscillatorIndicator::inputBindings() {
  const After reconfigure = [](DirectionalLogisticOscillatorIndicator& k) {
    k.calculator_->reconfigure(configOf(k.settings_));
  };
  static const Bindings table{
      bindVisibility(),
      bind("diLength", &Settings::diLength, reconfigure),
      bind("meanLb", &Settings::meanLb, reconfigure),
      bind("slope", &Settings::slope, reconfigure),
      bind("smoothLen", &Settings::smoothLen, reconfigure),
      bind("oscScale", &Settings::oscScale, reconfigure),
      bind("oscSmoothLen", &Settings::oscSmoothLen, reconfigure),
      bind("upStrongCol", &Settings::upStrongCol),
      bind("dnStrongCol", &Settings::dnStrongCol),
      bind("bpRev", &Settings::bpRev),
      bind("bpMr", &Settings::bpMr),
      bind("plotMa", &Settings::plotMa),
  };
  return table;
}

std::vector<HLine> DirectionalLogisticOscillatorIndicator::hlines() const {
  return {HLine(SharedColor(0xFF808080), "Zero", 0.0, true, HLineStyle::solid, 1),
          HLine(settings_.upStrongCol.withOpacity(0.3), "Strong +", 0.5, true, HLineStyle::dotted, 1),
          HLine(settings_.dnStrongCol.withOpacity(0.3), "Strong -", -0.5, true, HLineStyle::dotted, 1)};
}

void DirectionalLogisticOscillatorIndicator::resetState() {
  calculator_->clear();
  Indicator::resetState();
}

// Row 0 before the strength exists (nothing drawn); then one row per colour of the strength: up and
// above its average, up below it, down and below it, down above it.
bool DirectionalLogisticOscillatorIndicator::calculateRow(std::int64_t index, bool isNewCandle,
                                                          const CandlesFeed& feed, PlotHistory&, RowValues& out) {
  RollingDirectionalLogisticOscillator& dlo = *calculator_;
  const Candle& c = feed[index];
  dlo.add(HighLowCloseInput{c.close(), c.high(), isNewCandle, c.low()});
  const std::optional<double> strength = dlo.tStrength();
  if (!strength) {
    out.use(0);
    return true;
  }
  const double s = *strength;
  const double m = dlo.tSEma().value_or(0.0);
  const Settings& d = drawn_;
  const std::uint32_t row = s > 0.0 ? (s > m ? 1 : 2) : (s < m ? 3 : 4);
  auto when = [s](bool shown) { return shown ? std::optional<double>(s) : std::nullopt; };
  // Absent until the simple average exists, never a 0 that reads as a neutral strength.
  out.set(row, {s, d.plotMa ? dlo.tSSma() : std::nullopt, when(d.bpMr && dlo.mrBuy()), when(d.bpMr && dlo.mrSell()),
                when(d.bpRev && dlo.revUp()), when(d.bpRev && dlo.revDn())});
  return true;
}

bool DirectionalLogisticOscillatorIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  if (feed.isEmpty()) return true;
  RollingDirectionalLogisticOscillator& dlo = *calculator_;
  const Settings& d = drawn_;
  constexpr std::uint64_t kAbsent = PlotHistory::bitsOf(std::nullopt);
  // A block of candles at a time, its rows (the strength's colour changes every few candles) in one
  // call.
  constexpr std::size_t kBlock = 256;
  std::array<std::array<std::uint64_t, kBlock>, 6> block;
  std::array<std::uint8_t, kBlock> rowOf;
  std::array<const std::uint64_t*, 6> cells;
  for (std::size_t p = 0; p < cells.size(); ++p) cells[p] = block[p].data();
  std::size_t k = 0;
  // The row of a candle whose strength `s` has a value, and its plots from `shown` (the strength's
  // bits) and `average` on, as `calculateRow` writes them; without branches: the colour and the
  // markers turn every few candles.
  auto rowFor = [](double s, double m) __attribute__((always_inline)) {
    const bool up = s > 0.0;
    const bool beyond = (up & (s > m)) | (!up & (s < m));
    return static_cast<std::uint8_t>(1 + 2 * !up + !beyond);
  };
  auto write = [&](std::size_t at, std::uint64_t shown, std::uint64_t average, bool buy, bool sell, bool turnUp,
                   bool turnDown) __attribute__((always_inline)) {
    auto when = [&](bool on) { return on ? shown : kAbsent; };
    block[0][at] = shown;
    block[1][at] = average;
    block[2][at] = when(d.bpMr & buy);
    block[3][at] = when(d.bpMr & sell);
    block[4][at] = when(d.bpRev & turnUp);
    block[5][at] = when(d.bpRev & turnDown);
  };
  auto candle = [&](const Candle&) __attribute__((always_inline)) {
    const std::optional<double> strength = dlo.tStrength();
    if (!strength) {
      rowOf[k] = 0;
      for (auto& plot : block) plot[k] = kAbsent;
    } else {
      rowOf[k] = rowFor(*strength, dlo.tSEma().value_or(0.0));
      write(k, PlotHistory::bitsOf(*strength), d.plotMa ? PlotHistory::bitsOf(dlo.tSSma()) : kAbsent, dlo.mrBuy(),
            dlo.mrSell(), dlo.revUp(), dlo.revDn());
    }
    if (++k == kBlock) {
      rows.addRows(rowOf.data(), k, cells);
      k = 0;
    }
  };
  // A run of candles whose every value is present, as far as the block goes at a time: two
  // candles at a time, a last two that would not fill up overlapping the two before and writing
  // the same again.
  using Lanes = double __attribute__((vector_size(16)));
  using Masks = std::int64_t __attribute__((vector_size(16)));
  constexpr std::size_t kWidth = sizeof(Lanes) / sizeof(double);
  auto steadyRun = [&](const RollingDirectionalLogisticOscillator::SteadyBars& run) {
    // A copy the stores below cannot reach, so that it stays in registers.
    const RollingDirectionalLogisticOscillator::SteadyBars bars = run;
    const Masks absent = Masks{} + static_cast<std::int64_t>(kAbsent);
    const Masks mr = Masks{} - static_cast<std::int64_t>(d.bpMr);
    const Masks rev = Masks{} - static_cast<std::int64_t>(d.bpRev);
    const Masks ma = Masks{} - static_cast<std::int64_t>(d.plotMa);
    for (std::size_t i = 0; i < bars.count();) {
      const std::size_t take = std::min(bars.count() - i, kBlock - k);
      if (take < kWidth) {
        for (std::size_t j = i; j < i + take; ++j) {
          rowOf[k + j - i] = rowFor(bars.tStrength(j), bars.tSEma(j));
          write(k + j - i, PlotHistory::bitsOf(bars.tStrength(j)),
                d.plotMa ? PlotHistory::bitsOf(bars.tSSma(j)) : kAbsent, bars.mrBuy(j), bars.mrSell(j),
                bars.revUp(j), bars.revDn(j));
        }
      } else {
        for (std::size_t done = 0; done < take; done += kWidth) {
          const std::size_t j = std::min(done, take - kWidth);
          const std::size_t at = i + j;
          const Lanes s = bars.tStrengths<Lanes>(at);
          const Masks shown = (Masks)s;
          const Lanes average = bars.tSSmas<Lanes>(at);
          // Where `on`, the strength; elsewhere the absent value.
          const auto when = [&](Masks on) { return absent ^ ((shown ^ absent) & on); };
          const Masks plots[6] = {shown,
                                  absent ^ (((Masks)average ^ absent) & ma),
                                  when((Masks)bars.mrBuys<Lanes>(at) & mr),
                                  when((Masks)bars.mrSells<Lanes>(at) & mr),
                                  when((Masks)bars.revUps<Lanes>(at) & rev),
                                  when((Masks)bars.revDns<Lanes>(at) & rev)};
          for (std::size_t p = 0; p < 6; ++p) std::memcpy(block[p].data() + k + j, &plots[p], sizeof plots[p]);
          // As `rowFor`: 1 + 2 x !up + !beyond, with the comparisons' all ones for true.
          const Lanes m = bars.tSEmas<Lanes>(at);
          const Masks up = (Masks)(s > Lanes{});
          const Masks beyond = (up & (Masks)(s > m)) | (~up & (Masks)(s < m));
          const Masks row = 4 + 2 * up + beyond;
          for (std::size_t b = 0; b < kWidth; ++b) rowOf[k + j + b] = static_cast<std::uint8_t>(row[b]);
        }
      }
      i += take;
      k += take;
      if (k == kBlock) {
        rows.addRows(rowOf.data(), k, cells);
        k = 0;
      }
    }
  };
  dlo.addHistory(feed, Sinks{candle, steadyRun});
  if (k != 0) rows.addRows(rowOf.data(), k, cells);
  return true;
}

PlotList DirectionalLogisticOscillatorIndicator::rowPlots(std::uint32_t row) const {
  if (row == 0) return {};
  const Settings& d = drawn_;
  const SharedColor colors[] = {d.upStrongCol, d.upStrongCol.withOpacity(0.3), d.dnStrongCol,
                                d.dnStrongCol.withOpacity(0.3)};
  PlotList plots;
  plots.reserve(6);
  plots.emplace_back(PlotLine("Market Strength", std::nullopt, colors[row - 1], 2.0, PlotStyle::histogram));
  plots.emplace_back(
      PlotLine("Osc MA", std::nullopt, SharedColor(0xFF1400C5), 3.0, PlotStyle::line, d.plotMa));
  plots.emplace_back(marker("MR Buy", std::nullopt, d.upStrongCol, LabelShape::triangleUp));
  plots.emplace_back(marker("MR Sell", std::nullopt, d.dnStrongCol, LabelShape::triangleDown));
  plots.emplace_back(marker("Rev Up", std::nullopt, d.upStrongCol, LabelShape::triangleUp));
  plots.emplace_back(marker("Rev Dn", std::nullopt, d.dnStrongCol, LabelShape::triangleDown));
  return plots;
}

}  // namespace zedevid
