/*
 * Draws the two-pole oscillator in its own pane and its targets, arrows and breaks on the price
 * chart. Each candle goes through addCandle, which runs the calculator, packs the values into
 * consecutive row positions and encodes which plots are present as a bit key. rowPlots later turns
 * that key back into the plot list, so the two must agree on order. Target lines belong to
 * numbered families in the plot history, and their members are added when a new number first
 * appears. Single candles and the history pass share this path and differ in how they prepare
 * titles.
 */
#include "domain/indicators/oscillators/two_pole_oscillator_indicator.h"

#include "domain/candles/candles_feed.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

constexpr SharedColor kBuyColor{0xFF55FFDA};
constexpr SharedColor kSellColor{0xFF8C5BFF};
constexpr SharedColor kTwoPoleOscillatorIndicatorLevelGrey{0xFF9E9E9E};

// A missing number becomes the word null, so a side without an active target is still listed by
// name.
std::string numbered(const char* prefix, std::optional<int> id) {
  return std::string(prefix) + (id ? std::to_string(*id) : std::string("null"));
}

PlotLine targetLine(const SharedText& title, double level, SharedColor color) {
  // One pattern object for every target line: the chart keeps a pen per pattern.
  static const DashPattern dashes = makeDashPattern({4.0, 4.0});
  PlotLine line(title, level, color);
  line.dashArray = dashes;
  line.target = PlotTarget::mainChart;
  return line;
}

// Text and mark share one colour, and the mark is placed on the price chart; dot below does the
// same for the oscillator pane.
PlotShape priceMark(SharedText title, double value, LabelShape shape, SharedColor color, std::optional<SharedText> text,
                    double size) {
  PlotShape mark(std::move(title), value, shape, LabelPosition::absolute, color, size);
  mark.textColor = color;
  mark.text = std::move(text);
  mark.target = PlotTarget::mainChart;
  return mark;
}

PlotShape dot(SharedText title, double value, SharedColor color, double size) {
  PlotShape mark(std::move(title), value, LabelShape::circle, LabelPosition::absolute, color, size);
  mark.target = PlotTarget::oscillatorPane;
  return mark;
}

}  // namespace

// The position spans both areas because the target lines and marks go to the price chart while the
// dots go to the pane.
TwoPoleOscillatorIndicator::TwoPoleOscillatorIndicator(std::int64_t id, Settings settings,
                                                       std::shared_ptr<RollingTwoPoleOscillator> calculator)
    : IndicatorKind(IndicatorName::twoPoleOscillator, IndicatorPosition::overlayAndBelowTheChart, id, settings,
                    std::move(calculator)) {}

std::unique_ptr<TwoPoleOscillatorIndicator> TwoPoleOscillatorIndicator::make(std::int64_t id,
                                                                             const std::vector<InputIndicator>& inputs) {
  // The calculator takes no length, so default settings are enough here.
  return Indicator::create<TwoPoleOscillatorIndicator>(inputs, id, Settings{},
                                                       std::make_shared<RollingTwoPoleOscillator>());
}

std::vector<InputIndicator> TwoPoleOscillatorIndicator::defaultInputs() { return default_inputs::twoPoleOscillator(); }

const TwoPoleOscillatorIndicator::Bindings& TwoPoleOscillatorIndicator::inputBindings() {
  // Always offered at 15; an edit or a saved value changes nothing.
  static const Bindings table{
      Binding{"length", [](const TwoPoleOscillatorIndicator&) { return InputValue(std::int64_t{RollingTwoPoleOscillator::kLength}); },
              [](TwoPoleOscillatorIndicator&, const InputValue&) {}},
  };
  return table;
}

// The first two names follow the calculator's current targets and change as targets come and go;
// the others are fixed.
std::vector<std::string> TwoPoleOscillatorIndicator::availableCurveNames() const {
  return {numbered("Buy Target ", calculator_->buyTargetId()),
          numbered("Sell Target ", calculator_->sellTargetId()),
          "Level 1",
          "Level 0.5",
          "Level 0",
          "Level -0.5",
          "Level -1",
          "TwoPP",
          "Two-Pole Oscillator",
          "Buy Arrow",
          "Sell Arrow",
          "Buy MSB",
          "Sell MSB",
          "Buy Dot Outer",
          "Buy Dot Inner",
          "Sell Dot Outer",
          "Sell Dot Inner"};
}

// The prefixes match a target of any number. The oscillator line is left out as well; its colour
// depends on whether the candle's line rises.
bool TwoPoleOscillatorIndicator::isColorOverridden(std::string_view curveName) const {
  return curveName != "Two-Pole Oscillator" && !curveName.starts_with("Buy Target ") &&
         !curveName.starts_with("Sell Target ");
}

std::vector<HLine> TwoPoleOscillatorIndicator::hlines() const {
  return {HLine(kTwoPoleOscillatorIndicatorLevelGrey, "Level 1", 1.0), HLine(kTwoPoleOscillatorIndicatorLevelGrey, "Level 0.5", 0.5),
          HLine(SharedColor(0xFFFFFFFF), "Level 0", 0.0, true, HLineStyle::dashed, 2),
          HLine(kTwoPoleOscillatorIndicatorLevelGrey, "Level -0.5", -0.5), HLine(kTwoPoleOscillatorIndicatorLevelGrey, "Level -1", -1.0)};
}

std::vector<Fill> TwoPoleOscillatorIndicator::fills() const {
  return {Fill("Two-Pole Oscillator", "TwoPP", std::nullopt, SharedColor(0x3355FFDA), SharedColor(0x338C5BFF)),
          Fill("Level 1", "Level 0", SharedColor(0x14808080)), Fill("Level -1", "Level 0", SharedColor(0x14808080))};
}

// Clearing the calculator restarts target numbers at 0. The remembered numbers must go too, or a
// new target 0 could be taken for one already added.
void TwoPoleOscillatorIndicator::resetState() {
  calculator_->clear();
  Indicator::resetState();
  forgetRows();
}

namespace {

// A row key: whether the line rises, which targets the candle has, then its marks. The marks are
// seldom set, so the low bits go to what most candles differ in: their rows get the first numbers,
// which the history writes straight into their columns.
constexpr std::uint32_t kRising = 1;  // the line above its value four candles before
// A rising line with a buy target gives 1 + 2 = 3, and a buy signal on the same candle makes it
// 11. The seven bits together span keys 0 to 127.
constexpr std::uint32_t kHasBuy = 2;
constexpr std::uint32_t kHasSell = 4;
constexpr std::uint32_t kBuySignal = 8;
constexpr std::uint32_t kSellSignal = 16;
constexpr std::uint32_t kBuyBroken = 32;
constexpr std::uint32_t kSellBroken = 64;

// The titles of the two families; a member adds its number.
const SharedText kBuyTargetTitle("Buy Target ");
const SharedText kSellTargetTitle("Sell Target ");

}  // namespace

// The prepared titles stay, since they depend on the number alone. Dropping their history pointer
// makes the next titlesAhead reserve room again.
void TwoPoleOscillatorIndicator::forgetRows() {
  families_ = Families{};
  titles_.history = nullptr;
  invalidateRows();
}

void TwoPoleOscillatorIndicator::useFamiliesOf(PlotHistory& history) {
  // The history is recognised by its address. For another one the family ids and the last added
  // numbers no longer apply, so all are reset before the families are requested.
  if (families_.history == &history) return;
  families_ = Families{};
  families_.history = &history;
  families_.buy = history.familyFor(targetLine(kBuyTargetTitle, 0.0, kBuyColor));
  families_.sell = history.familyFor(targetLine(kSellTargetTitle, 0.0, kSellColor));
}

void TwoPoleOscillatorIndicator::titlesAhead(PlotHistory& history, int id, int room) {
  TargetTitles& t = titles_;
  // Titles 10 to 17 cover id 15 with room for 3, since 18 is the end, but not with room for 4.
  const bool covered = id >= t.from && id + room <= t.from + static_cast<int>(t.buy.size());
  if (covered && t.history == &history) return;
  if (!covered) {
    t.from = id;
    t.buy.clear();
    t.sell.clear();
    t.buy.reserve(kTitlesAhead);
    t.sell.reserve(kTitlesAhead);
    for (int i = 0; i < kTitlesAhead; ++i) {
      t.buy.emplace_back(numbered("Buy Target ", id + i));
      t.sell.emplace_back(numbered("Sell Target ", id + i));
    }
  }
  t.history = &history;
  // Runs for a new batch of titles and also when the same batch meets another history, which has
  // no room reserved yet.
  history.reserveMembers(families_.buy, static_cast<std::size_t>(kTitlesAhead));
  history.reserveMembers(families_.sell, static_cast<std::size_t>(kTitlesAhead));
}

void TwoPoleOscillatorIndicator::addTarget(PlotHistory& history, PlotHistory::FamilyId family, bool buy, int id) {
  // A live candle can recompute to the same target, so a number that is already a member is left
  // alone.
  if (history.memberOf(family, id) != PlotHistory::kNoCurve) return;
  SharedText title;
  // A history pass builds just the title it needs, while live candles take theirs from the
  // prepared batch.
  if (inPass_) {
    title = SharedText(numbered(buy ? "Buy Target " : "Sell Target ", id));
  } else {
    titlesAhead(history, id, 1);
    // The call above guarantees that the batch covers this number, which keeps the offset in
    // range.
    const auto at = static_cast<std::size_t>(id - titles_.from);
    title = buy ? titles_.buy[at] : titles_.sell[at];
  }
  // The style pass for this number: an input may name one target by its number.
  PlotLine line = targetLine(title, 0.0, buy ? kBuyColor : kSellColor);
  applyDynamicStylesOnce(line);
  history.addMember(family, id, Plot(std::move(line)));
}

// Positions in a row follow the list: the targets, the arrows, the breaks, the two lines, the dots;
// then the targets' numbers.
void TwoPoleOscillatorIndicator::addCandle(const Candle& c, bool isNewCandle, PlotHistory& history, RowValues& out) {
  RollingTwoPoleOscillator& osc = *calculator_;
  // The fields are filled by position as close, high, flag, low. Swapping two prices would still
  // compile.
  osc.add(HighLowCloseInput{c.close(), c.high(), isNewCandle, c.low()});
  const std::optional<double> twoP = osc.twoP();
  if (!twoP) {
    // A row number beyond the keys stands for a candle without a line, and rowPlots answers it
    // with an empty list.
    out.use(kRowKeys);
    return;
  }
  const std::optional<double> twoPP = osc.twoPP();
  const std::optional<double> buyTarget = osc.buyTarget();
  const std::optional<double> sellTarget = osc.sellTarget();
  std::uint32_t key = 0;
  // Positions are packed, so a plot that is absent leaves no hole. A buy signal with its target
  // fills 0 target, 1 arrow, 2 TwoPP, 3 line, 4 and 5 dots, 6 target number.
  std::size_t at = 0;
  if (buyTarget) {
    key |= kHasBuy;
    out.setValue(at++, *buyTarget);
  }
  if (sellTarget) {
    key |= kHasSell;
    out.setValue(at++, *sellTarget);
  }
  if (osc.isBuySignal()) {
    key |= kBuySignal;
    // Before the range average exists a signal sets no target, and the arrow sits at the candle's
    // low instead.
    out.setValue(at++, buyTarget.value_or(c.low()));
  }
  if (osc.isSellSignal()) {
    key |= kSellSignal;
    out.setValue(at++, sellTarget.value_or(c.high()));
  }
  if (osc.buyTargetBroken()) {
    key |= kBuyBroken;
    out.setValue(at++, *osc.brokenBuyLevel());
  }
  if (osc.sellTargetBroken()) {
    key |= kSellBroken;
    out.setValue(at++, *osc.brokenSellLevel());
  }
  // TwoPP takes its position even when it has no value, because rowPlots lists it for each key.
  out.setAt(at++, twoPP);
  out.setValue(at++, *twoP);
  // An equal or missing earlier value counts as not rising and gives the sell colour.
  if (twoPP && *twoP > *twoPP) key |= kRising;
  // Each signal has an outer and an inner dot, both at the line's value.
  const int dots = (osc.isBuySignal() ? 2 : 0) + (osc.isSellSignal() ? 2 : 0);
  for (int i = 0; i < dots; ++i) out.setValue(at++, *twoP);
  if (buyTarget || sellTarget) {
    useFamiliesOf(history);
    if (buyTarget) {
      // Target and number depend on the same flag in the calculator, so the number exists whenever
      // the target does.
      const int id = *osc.buyTargetId();
      // A target usually lasts many candles; remembering the last added number saves a lookup in
      // the history on each of them.
      if (id != families_.buyAdded) {
        addTarget(history, families_.buy, true, id);
        families_.buyAdded = id;
      }
      // The numbers come after all plot values, buy before sell, so they do not shift the
      // positions that rowPlots describes.
      out.setValue(at++, id);
    }
    if (sellTarget) {
      const int id = *osc.sellTargetId();
      if (id != families_.sellAdded) {
        addTarget(history, families_.sell, false, id);
        families_.sellAdded = id;
      }
      out.setValue(at++, id);
    }
  }
  out.use(key);
}

bool TwoPoleOscillatorIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                              PlotHistory& history, RowValues& out) {
  addCandle(feed[index], isNewCandle, history, out);
  return true;
}

bool TwoPoleOscillatorIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  const std::size_t length = feed.length();
  if (length == 0) return true;
  // The oldest candle has the highest index, and the calculator needs candles in time order.
  auto candles = feed.readFromOldest(static_cast<std::int64_t>(length) - 1);
  PlotHistory& history = rows.history();
  // One set of values for every candle: a candle sets every position of its row, and the history
  // reads no further.
  RowValues out;
  // Must be switched off again on both ways out, or later live candles would bypass the prepared
  // titles.
  inPass_ = true;
  try {
    for (std::size_t n = 0; n < length; ++n) {
      const Candle& c = candles.next();
      CandlesFeed::readAheadOf(c);
      addCandle(c, true, history, out);
      rows.add(out.row(), out.bits(RowValues::kMaxPlots));
    }
  } catch (...) {
    inPass_ = false;
    throw;
  }
  inPass_ = false;
  // The live candles' next targets find their titles and room made.
  if (families_.history == &history) titlesAhead(history, calculator_->nextTargetId(), kTitlesAhead / 2);
  return true;
}

PlotList TwoPoleOscillatorIndicator::rowPlots(std::uint32_t row) const {
  if (row >= kRowKeys) return {};
  const std::uint32_t key = row;
  const auto marked = [key](std::uint32_t mark) { return (key & mark) != 0; };
  PlotList plots;
  // Twelve fits a key with all bits set: two targets, two arrows, two breaks, two lines and four
  // dots.
  plots.reserve(12);
  // The families' lines, numbered on each candle.
  if ((key & kHasBuy) != 0) plots.emplace_back(targetLine(kBuyTargetTitle, 0.0, kBuyColor));
  if ((key & kHasSell) != 0) plots.emplace_back(targetLine(kSellTargetTitle, 0.0, kSellColor));
  // The zero levels here and below are fillers: the real values are in the row. Conditions and
  // order must mirror addCandle.
  if (marked(kBuySignal)) {
    plots.emplace_back(priceMark("Buy Arrow", 0.0, LabelShape::triangleUp, kBuyColor, SharedText("▲"), 3.5));
  }
  if (marked(kSellSignal)) {
    plots.emplace_back(priceMark("Sell Arrow", 0.0, LabelShape::triangleDown, kSellColor, SharedText("▼"), 3.5));
  }
  if (marked(kBuyBroken)) plots.emplace_back(priceMark("Buy MSB", 0.0, LabelShape::xcross, kBuyColor, std::nullopt, 2.5));
  if (marked(kSellBroken)) {
    plots.emplace_back(priceMark("Sell MSB", 0.0, LabelShape::xcross, kSellColor, std::nullopt, 2.5));
  }
  // Has to stay in the list because the fill between the lines refers to it by name.
  plots.emplace_back(PlotLine("TwoPP", std::nullopt, SharedColor(), 1.0, PlotStyle::line, false));
  plots.emplace_back(PlotLine("Two-Pole Oscillator", std::nullopt, marked(kRising) ? kBuyColor : kSellColor, 2.0));
  // The outer dot comes first and reuses the buy colour's digits with a lower leading byte; the
  // sell dots follow the same pattern.
  if (marked(kBuySignal)) {
    plots.emplace_back(dot("Buy Dot Outer", 0.0, SharedColor(0x6655FFDA), 3.5));
    plots.emplace_back(dot("Buy Dot Inner", 0.0, kBuyColor, 1.5));
  }
  if (marked(kSellSignal)) {
    plots.emplace_back(dot("Sell Dot Outer", 0.0, SharedColor(0x668C5BFF), 3.5));
    plots.emplace_back(dot("Sell Dot Inner", 0.0, kSellColor, 1.5));
  }
  return plots;
}

}  // namespace zedevid
