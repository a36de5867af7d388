/*
 * Checks how style inputs are named, injected and matched to the curves, levels and fills of an
 * indicator. The tests climb from the plain name functions to the list of inputs an indicator ends
 * up with, and then to the styled levels, fills and per-candle plots. The indicators are scripted:
 * a kind's own inputs stay at the front of the list and the injected ones follow, so a test can
 * skip its own by count. An injected input is found by its exact title before the fuzzy rules are
 * tried, and lookupByScan spells out that order as the reference for StyleInputIndex.
 */
#include "domain/indicators/style_overrides.h"

#include <gtest/gtest.h>

#include "domain/indicators/indicator.h"
#include "support/indicator_harness.h"
#include "test_kinds.h"

namespace zedevid {
namespace {

using testing::ScriptedIndicator;
using testing::ScriptedKind;

// Starting at the count of a kind's own inputs leaves just the injected titles, in injection
// order. A start at or past the end gives an empty list.
std::vector<std::string> titlesOf(const std::vector<InputIndicator>& inputs, std::size_t from = 0) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < inputs.size(); ++i) out.push_back(inputs[i].title());
  return out;
}

// The same text is reduced differently depending on its side of the comparison. As an input it
// loses position and style words, as a target it keeps them: "RSI Upper Band" becomes "rsi"
// against "rsiupper". Both sides shorten background to "bg" and overbought to "ob", and spell out
// a trailing sign, so "VI-" is "viminus" and cannot be confused with a plus line.
TEST(StyleInputMatching, CoreNamesDropStyleAndPlotWords) {
  struct Case {
    const char* text;
    const char* asInput;
    const char* asTarget;
  };
  for (const Case& c : {Case{"basisColor", "basis", "basiscolor"}, Case{"basis", "basis", "basis"},
                        Case{"backgroundColor", "bg", "bgcolor"}, Case{"Background", "bg", "bg"},
                        Case{"RSI Upper Band", "rsi", "rsiupper"}, Case{"DI+ Line Width", "diplus", "dipluswidth"},
                        Case{"Overbought Level", "ob", "oblevel"}, Case{"VI-", "viminus", "viminus"}}) {
    EXPECT_EQ(coreInputName(c.text), c.asInput) << c.text;
    EXPECT_EQ(coreTargetName(c.text), c.asTarget) << c.text;
  }
}

TEST(StyleInputMatching, StrictAndLooseMatches) {
  // The prefix carries both the abbreviation and the full words of the indicator's name, because
  // input titles may start with either.
  const InputMatchPrefix st = InputMatchPrefix::of(IndicatorName::superTrend);
  EXPECT_EQ(st.abbreviation, "s");
  EXPECT_EQ(st.words, std::vector<std::string>{"supertrend"});
  struct Case {
    const char* input;
    const char* target;
    bool strict;
    bool loose;
  };
  // The "rsiUpperBandColor" row shows the price of the asymmetry: the input is cut to "rsi" while
  // its target stays "rsiupper", so even an input spelled like its target fails to match.
  // "buyColor" against "Buy Label" is the one row where the two rules part: the loose rule accepts
  // it and the strict one does not.
  for (const Case& c : {Case{"basisColor", "basis", true, true}, Case{"backgroundColor", "Background", true, true},
                        Case{"upTrendColor", "Up Trend", true, true}, Case{"upTrendColor", "UpTrend Begins", false, false},
                        Case{"rsiUpperBandColor", "RSI Upper Band", false, false},
                        Case{"bgColor", "Up Trend", false, false}, Case{"sColor", "Up", false, false},
                        Case{"smaColor", "SMA", true, true}, Case{"buyColor", "Buy Label", false, true},
                        Case{"upperColor", "upper", false, false}}) {
    // Both functions take the input's title first and the target second. Swapping them changes the
    // result, since each side is reduced by its own rule.
    EXPECT_EQ(isStrictInputMatch(c.input, c.target, st), c.strict) << c.input << " / " << c.target;
    EXPECT_EQ(isInputMatch(c.input, c.target, st), c.loose) << c.input << " / " << c.target;
  }
  // A lone "ma" matches only "ma"; with this prefix "sma" would lose its "s" and match strictly.
  const InputMatchPrefix bb = InputMatchPrefix::of(IndicatorName::bollingerBands);
  EXPECT_FALSE(isInputMatch("maColor", "SMA", bb));
  EXPECT_TRUE(isStrictInputMatch("maColor", "SMA", st));
  // Just the first letter is lowered, so "DI+" gives "dIPlus" and not "diPlus". The flag asks for
  // signs to be spelled out. When nothing usable is left of a title, as with "+++" and the flag
  // off, the last argument becomes the key.
  EXPECT_EQ(styleInputKey("DI+", true, "curve"), "dIPlus");
  EXPECT_EQ(styleInputKey("VI-", true, "curve"), "vIMinus");
  EXPECT_EQ(styleInputKey("+++", false, "hline"), "hline");
  EXPECT_EQ(styleInputKey("RSI Upper Band", false, "hline"), "rSIUpperBand");
}

TEST(StyleInputInjection, AddsWhatNoInputCovers) {
  ScriptedKind kind;
  kind.name = IndicatorName::bollingerBands;
  // Each curve stands for one case: "basis" already has a colour input, "AO" is listed as not
  // colour-overridden, "value" is expected to get no inputs at all, and "DI+" needs its sign
  // spelled out and receives the full set of five.
  kind.curves = {"basis", "AO", "value", "DI+"};
  kind.notColorOverridden = {"AO"};
  kind.inputs = {InputIndicator("basisColor", "Style", InputType::color, SharedColor(0xFF123456))};
  kind.levels = {HLine(SharedColor(0xFF787B86), "RSI Upper Band", 70, true, HLineStyle::dashed, 2)};
  auto indicator = ScriptedIndicator::make(kind);
  // The kind's single input sits at index 0 and is skipped. The order is part of the expectation:
  // a curve gets colour, visibility, width, style and line style, while a level starts with its
  // value and ends with its width. "basis" and "AO" lack a colour entry for different reasons, the
  // first because basisColor covers it, the second because its colour is not overridden.
  EXPECT_EQ(titlesOf(indicator->inputs(), 1),
            (std::vector<std::string>{"basisIsVisible", "basisStrokeWidth", "basisStyle", "basisLineStyle",
                                      "aOIsVisible", "aOStrokeWidth", "aOStyle", "aOLineStyle", "dIPlusColor",
                                      "dIPlusIsVisible", "dIPlusStrokeWidth", "dIPlusStyle", "dIPlusLineStyle",
                                      "rSIUpperBandLevel", "rSIUpperBandColor", "rSIUpperBandIsVisible",
                                      "rSIUpperBandStyle", "rSIUpperBandLineStyle", "rSIUpperBandStrokeWidth"}));
  const auto& inputs = indicator->inputs();
  for (const InputIndicator& in : inputs) {
    // The kind's own input keeps the group it was declared with, so it is left out of the check on
    // the injected group.
    if (in.title() != "basisColor") {
      EXPECT_EQ(in.group(), "Colors") << in.title();
    }
  }
  const InputIndicator* width = indicator->findInput("basisStrokeWidth");
  EXPECT_EQ(width->numberValue(), 1.0);
  EXPECT_EQ(width->minVal(), 0.5);
  EXPECT_EQ(width->maxVal(), 10.0);
  EXPECT_EQ(width->step(), 0.5);
  EXPECT_EQ(indicator->findInput("dIPlusColor")->colorValue(), colors::white);
  // The inputs injected for a level start from the level's own values (70, dashed, width 2), so
  // injecting them does not change how it looks. A curve has no such source here and starts from
  // defaults such as white and width 1.
  EXPECT_EQ(indicator->findInput("rSIUpperBandLevel")->numberValue(), 70.0);
  EXPECT_EQ(indicator->findInput("rSIUpperBandStyle")->valueAs<PlotStyle>(), PlotStyle::scatter);
  EXPECT_EQ(indicator->findInput("rSIUpperBandLineStyle")->valueAs<HLineStyle>(), HLineStyle::dashed);
  EXPECT_EQ(indicator->findInput("rSIUpperBandStrokeWidth")->numberValue(), 2.0);
  EXPECT_EQ(indicator->findInput("basisLineStyle")->options()->size(), 3u);
}

TEST(StyleInputInjection, FillsGetTheColourInputsTheyLack) {
  struct Case {
    const char* name;
    Fill fill;
    std::vector<InputIndicator> inputs;
    std::vector<std::string> injected;
  };
  const Fill gradient("RSI", "Upper", std::nullopt, SharedColor(0x664CAF50), SharedColor(0x004CAF50), true, true,
                      "Overbought Gradient Fill");
  const Fill flat("Upper", "Lower", SharedColor(0x194CAF50), std::nullopt, std::nullopt, false, true,
                  "Background Fill");
  // A gradient needs two colours and a flat fill one. In the first case the single "ob" colour
  // input accounts for one of the gradient's two colours, so just the bottom one is added, and the
  // existing visibility input keeps a second from being injected. With no inputs, all three are
  // added. In the last case "backgroundColor" covers the flat colour, and only visibility is still
  // lacking.
  const Case cases[] = {
      {"one ob colour input", gradient,
       {InputIndicator("rsiObColor", "RSI Settings", InputType::color, SharedColor(0x664CAF50)),
        InputIndicator("rsiObFillIsVisible", "RSI Settings", InputType::boolean, true)},
       {"overboughtGradientFillBottomColor"}},
      {"no colour input", gradient, {}, {"overboughtGradientFillIsVisible", "overboughtGradientFillTopColor",
                                         "overboughtGradientFillBottomColor"}},
      {"flat colour", flat, {}, {"backgroundFillIsVisible", "backgroundFillColor"}},
      {"flat colour with its input", flat,
       {InputIndicator("backgroundColor", std::nullopt, InputType::color, SharedColor(0x11111111))},
       {"backgroundFillIsVisible"}},
  };
  for (const Case& c : cases) {
    ScriptedKind kind;
    kind.fillList = {c.fill};
    kind.inputs = c.inputs;
    auto indicator = ScriptedIndicator::make(kind);
    // The kind's own inputs are skipped by their count, so the comparison sees exactly what was
    // added, including its order.
    EXPECT_EQ(titlesOf(indicator->inputs(), c.inputs.size()), c.injected) << c.name;
  }
}

TEST(StyleOverrides, LevelsAndFillsTakeTheirInputs) {
  ScriptedKind kind;
  kind.levels = {HLine(SharedColor(0xFF787B86), "Zero", 0.0)};
  kind.fillList = {Fill("MACD", "Signal", std::nullopt, SharedColor(0x11000000), SharedColor(0x22000000), false, true,
                        "Cloud Fill")};
  // These titles follow the injected naming, so each one takes the place of the input that would
  // otherwise be injected. No line-style input is given for the level, which leaves room for an
  // injected one beside the curve style.
  kind.inputs = {InputIndicator("zeroStrokeWidth", std::nullopt, InputType::double_, 2.7),
                 InputIndicator("zeroLevel", std::nullopt, InputType::double_, 5.0),
                 InputIndicator("zeroStyle", std::nullopt, InputType::curveType, PlotStyle::cross),
                 InputIndicator("cloudFillTopColor", std::nullopt, InputType::color, SharedColor(0xAA000000)),
                 InputIndicator("cloudFillBottomColor", std::nullopt, InputType::color, SharedColor(0xBB000000))};
  auto indicator = ScriptedIndicator::make(kind);

  // The level's own line-style input was injected (solid), so it decides over the curve style.
  const HLine& zero = indicator->styledHlines().at(0);
  // The width input is a double but the level's line width is whole, and the fraction is dropped
  // rather than rounded: 2.7 gives 2, not 3.
  EXPECT_EQ(zero.linewidth, 2);
  EXPECT_EQ(zero.value, 5.0);
  EXPECT_EQ(zero.linestyle, HLineStyle::solid);
  // The styled levels have already been read above, so this later change must not show in them.
  // The fill below behaves the other way round.
  indicator->findInput("zeroLineStyle")->updateValue(HLineStyle::dotted);
  EXPECT_EQ(indicator->styledHlines().at(0).linestyle, HLineStyle::solid) << "levels are styled once per build";

  const Fill& cloud = indicator->styledFills().at(0);
  EXPECT_EQ(cloud.topColor, SharedColor(0xAA000000));
  EXPECT_EQ(cloud.bottomColor, SharedColor(0xBB000000));
  // Setting the two gradient colours must not make up a flat colour for a fill that was built
  // without one.
  EXPECT_FALSE(cloud.color.has_value());
  // A change of an injected fill input reaches the next read of the styled fills.
  indicator->findInput("cloudFillIsVisible")->updateValue(false);
  EXPECT_FALSE(indicator->styledFills().at(0).isVisible);
}

TEST(StyleOverrides, CurvesAndMarkersTakeTheirInputsPerCandle) {
  // The pattern is held through a pointer, so comparing it later also shows that the plot still
  // refers to this very object and not to an equal copy.
  const DashPattern kindPattern = makeDashPattern({1.0, 3.0});
  ScriptedKind kind;
  kind.curves = {"MACD", "Signal", "Buy"};
  kind.inputs = {InputIndicator("signalLineStyle", std::nullopt, InputType::lineStyle, HLineStyle::dashed),
                 InputIndicator("signalColor", std::nullopt, InputType::color, SharedColor(0xFF00FF00)),
                 InputIndicator("buyIsVisible", std::nullopt, InputType::boolean, false)};
  // The calculation returns the same three plots on every candle with its own colours and a
  // visible marker, so any difference seen below comes from the style inputs.
  kind.calc = [kindPattern](std::int64_t, bool, const CandlesFeed&, PlotHistory&) {
    PlotLine macd("MACD", 1.0, SharedColor(0xFF2196F3));
    macd.dashArray = kindPattern;
    PlotLine signal("Signal", 2.0, SharedColor(0xFFFF6D00));
    PlotShape buy("Buy", 3.0, LabelShape::labelUp, LabelPosition::absolute, colors::green);
    return PlotList{macd, signal, buy};
  };
  auto indicator = ScriptedIndicator::make(kind);
  auto feed = testing::makeFeed(testing::rampCandles(DateTime::utc(2024, 1, 1), hours(1), 3));
  indicator->initCurvesData(*feed);
  for (std::int64_t i = 0; i < 3; ++i) {
    // The MACD line has no input of its own, so all its style inputs are injected. The injected
    // line style is solid, which counts as no wish for dashes and leaves the pattern alone,
    // whereas the injected white does replace the colour the calculation chose.
    const auto macd = indicator->getPlotByName<PlotLine>("MACD", i);
    EXPECT_EQ(macd->dashArray, kindPattern) << "a solid line-style input keeps the kind's pattern";
    EXPECT_EQ(macd->color, colors::white) << "the injected colour input holds the default curve colour";
    const auto signal = indicator->getPlotByName<PlotLine>("Signal", i);
    // The calculation sets no pattern on this line, so the pattern must come from the dashed
    // input. The check stops the test before the pointer is dereferenced.
    ASSERT_NE(signal->dashArray, nullptr);
    EXPECT_EQ(*signal->dashArray, (std::vector<double>{4.0, 4.0}));
    EXPECT_EQ(signal->color, SharedColor(0xFF00FF00));
    // Styling changes looks alone; the calculated value passes through unchanged.
    EXPECT_EQ(signal->value, 2.0);
    // A hidden marker stays in the plot list with its flag off, so it can still be looked up by
    // name.
    EXPECT_FALSE(indicator->getPlotByName<PlotShape>("Buy", i)->isVisible);
  }
  // One resolved pattern object serves every candle.
  EXPECT_EQ(indicator->getPlotByName<PlotLine>("Signal", 0)->dashArray,
            indicator->getPlotByName<PlotLine>("Signal", 2)->dashArray);

  // Plots the inputs do not change are left exactly as they were.
  PlotLine plain("MACD", 1.0, colors::white);
  // White, the default width and the kind's own pattern are what the injected inputs would leave
  // on this line anyway, so there is nothing to apply.
  plain.dashArray = kindPattern;
  PlotList untouched{plain};
  const PlotList before = untouched;
  indicator->applyDynamicStyles(untouched);
  EXPECT_EQ(untouched, before);
  // Equal text is not enough here. The address of the characters must be the same too, which shows
  // that the title was not rebuilt on the way.
  EXPECT_EQ(untouched[0].title().view().data(), before[0].title().view().data());
}

// The fuzzy rules alone would drop "upper" from the injected input's title and never match it.
TEST(StyleOverrides, InjectedInputsApplyToTitlesWithPositionWords) {
  ScriptedKind kind;
  kind.name = IndicatorName::atrBands;
  kind.curves = {"ATR Upper Band"};
  kind.calc = [](std::int64_t, bool, const CandlesFeed&, PlotHistory&) {
    return PlotList{PlotLine("ATR Upper Band", 1.0, colors::green)};
  };
  auto indicator = ScriptedIndicator::make(kind);
  ASSERT_NE(indicator->findInput("aTRUpperBandColor"), nullptr);
  // Confirms the premise: the fuzzy rule does not connect this input to its curve, so the colour
  // and visibility seen at the end can only come through the exact title.
  EXPECT_FALSE(isInputMatch("aTRUpperBandColor", "ATR Upper Band", InputMatchPrefix::of(IndicatorName::atrBands)));
  indicator->findInput("aTRUpperBandColor")->updateValue(SharedColor(0xFF0000FF));
  indicator->findInput("aTRUpperBandIsVisible")->updateValue(false);
  // The changed values have to travel with the copy. Only the copy calculates, so its plots show
  // whether the inputs it took over are applied.
  auto rebuilt = indicator->copyWith();
  auto feed = testing::makeFeed(testing::rampCandles(DateTime::utc(2024, 1, 1), hours(1), 2));
  rebuilt->initCurvesData(*feed);
  const auto line = rebuilt->getPlotByName<PlotLine>("ATR Upper Band", 0);
  EXPECT_EQ(line->color, SharedColor(0xFF0000FF));
  EXPECT_FALSE(line->isVisible);
}


// The lookup as the inputs themselves answer it: the input injected for the title by its exact
// title, else the first fuzzy match.
const InputIndicator* lookupByScan(const std::vector<InputIndicator>& inputs, StyleLookup lookup,
                                   std::string_view title, const InputMatchPrefix& prefix) {
  struct Spec {
    InputType type;
    InputTitleCondition condition;
    const char* suffix;
  };
  // Indexed by the numeric value of StyleLookup, so the rows must stay in the order of that enum.
  // The suffixes are the ones injection appends to a title's key.
  static const Spec specs[kStyleLookupCount] = {
      {InputType::boolean, InputTitleCondition::visibility, "IsVisible"},
      {InputType::color, InputTitleCondition::none, "Color"},
      {InputType::double_, InputTitleCondition::width, "StrokeWidth"},
      {InputType::curveType, InputTitleCondition::none, "Style"},
      {InputType::lineStyle, InputTitleCondition::none, "LineStyle"},
  };
  const Spec& spec = specs[static_cast<std::size_t>(lookup)];
  // For "DI+" and the width lookup this gives "dIPlusStrokeWidth". A title match alone does not
  // count, the input's type has to agree as well.
  const std::string injected = styleInputKey(title, true, "curve") + spec.suffix;
  for (const InputIndicator& in : inputs) {
    if (in.type() == spec.type && in.title() == injected) return &in;
  }
  // Reached only when no injected title fits. The result points into the given vector, so it is
  // valid as long as that vector is neither changed nor destroyed.
  return findMatchingInput(inputs, spec.type, title, spec.condition, prefix);
}

// Inputs a kind that numbers its lines may meet: the injected ones of its curves and levels (some
// with digits: a level, a target numbered when the inputs were made), inputs for the whole family
// of numbered lines, inputs for one number, and others that match loosely or not at all.
std::vector<InputIndicator> numberedLineInputs(IndicatorName name) {
  ScriptedKind kind;
  kind.name = name;
  // The names mix whole numbers, a fraction, a negative number, the word null and no number at
  // all, so that digits belonging to an injected title are told apart from digits that merely
  // number a line.
  kind.curves = {"Buy Target 2213", "Sell Target null", "Level 0.5", "Level -1", "Two-Pole Oscillator", "MA 20"};
  // No colour input is injected for this curve, so its colour has to be looked for among the other
  // inputs, while its other styles have an injected title.
  kind.notColorOverridden = {"Buy Target 2213"};
  kind.levels = {HLine(colors::white, "Level 1", 1.0), HLine(colors::white, "Level 0.5", 0.5)};
  kind.inputs = {
      InputIndicator("length", std::nullopt, InputType::integer, std::int64_t{15}),
      InputIndicator("buyTargetIsVisible", std::nullopt, InputType::boolean, false),
      InputIndicator("Buy Target Color", std::nullopt, InputType::color, colors::green),
      InputIndicator("buyTarget17Color", std::nullopt, InputType::color, colors::red),
      InputIndicator("Target 1 Width", std::nullopt, InputType::double_, 3.0),
      InputIndicator("showTargets", std::nullopt, InputType::boolean, true),
      InputIndicator("Background Fill Color", std::nullopt, InputType::color, colors::white),
      InputIndicator("maColor", std::nullopt, InputType::color, colors::white),
      InputIndicator("upperBand3Color", std::nullopt, InputType::color, colors::white),
      InputIndicator("Plot Style 2", std::nullopt, InputType::curveType, PlotStyle::histogram),
      InputIndicator("Line Style", std::nullopt, InputType::lineStyle, HLineStyle::dotted),
      InputIndicator("sellTarget7LineStyle", std::nullopt, InputType::lineStyle, HLineStyle::dashed),
  };
  // Returned by value: the list is copied out before the temporary indicator that owns it is
  // destroyed.
  return ScriptedIndicator::make(kind)->inputs();
}

std::vector<std::string> numberedLineTitles() {
  std::vector<std::string> out{"Buy Target", "Buy Target null", "17", "Two-Pole Oscillator", "MA", "Level 0.5",
                               "Upper Bollinger Band", "Overbought 70", "x1y2", "", "Level -0.5", "Buy Target 17x"};
  for (const char* part : {"Buy Target ", "Sell Target ", "Target ", "Level ", "Level -", "Level 0.", "MA ",
                           "Upper Band ", "BG ", "+ ", "Buy Target 1", "x"}) {
    // Twelve beginnings with thirteen numbers give 156 titles, next to the twelve above. Some
    // numbers extend others (221, 2213, 22130), one has leading zeros, and "Buy Target 1" followed
    // by "7" repeats "Buy Target 17", so prefixes, spelling and duplicates are all met.
    for (const char* number : {"0", "1", "2", "3", "7", "17", "22", "170", "221", "2213", "22130", "007", "99999"}) {
      out.push_back(std::string(part) + number);
    }
  }
  return out;
}

TEST(StyleInputIndex, AnswersAsTheInputsThemselves) {
  for (const IndicatorName name : {IndicatorName::twoPoleOscillator, IndicatorName::macd, IndicatorName::atrBands}) {
    const std::vector<InputIndicator> inputs = numberedLineInputs(name);
    const InputMatchPrefix prefix = InputMatchPrefix::of(name);
    StyleInputIndex index(inputs, prefix);
    EXPECT_TRUE(index.builtOn(inputs));
    // The index is tied to the vector object it was built on, not to equal contents. It hands out
    // pointers into that vector, which would be wrong for a copy.
    EXPECT_FALSE(index.builtOn(std::vector<InputIndicator>(inputs)));
    std::vector<std::string> titles = numberedLineTitles();
    // Twice, the second time from the other end: a family's answers do not depend on which of its
    // titles came first.
    const std::vector<std::string> reversed(titles.rbegin(), titles.rend());
    titles.insert(titles.end(), reversed.begin(), reversed.end());
    std::size_t overridden = 0;
    for (std::size_t t = 0; t < titles.size(); ++t) {
      const std::string& title = titles[t];
      // All lookups, or every other one.
      const std::uint32_t asked = t % 3 == 2 ? 0b10101U : 0b11111U;
      const StyleInputIndex::Found found = index.find(title, asked);
      for (std::size_t l = 0; l < kStyleLookupCount; ++l) {
        // A lookup that was not asked for must come back null. For the others the pointers are
        // compared, so an input with equal contents at another place in the list would fail.
        const InputIndicator* expected =
            ((asked >> l) & 1U) != 0 ? lookupByScan(inputs, static_cast<StyleLookup>(l), title, prefix) : nullptr;
        EXPECT_EQ(found[l], expected) << enumName(name) << ", \"" << title << "\", lookup " << l << ": "
                                      << (found[l] ? found[l]->title() : "none") << " instead of "
                                      << (expected ? expected->title() : "none");
        overridden += expected != nullptr;
      }
    }
    // Guards against an empty success: if nearly every lookup gave null on both sides, the
    // comparisons above would pass and prove little.
    EXPECT_GT(overridden, titles.size()) << "the cases reach inputs";
  }
}

// A kind that draws a line per target, numbered: inputs for the whole family and for one number
// apply to each numbered line as they would to a title met alone.
TEST(StyleOverrides, NumberedLinesTakeTheInputsOfTheirFamilyAndTheirNumber) {
  ScriptedKind kind;
  kind.name = IndicatorName::twoPoleOscillator;
  kind.curves = {"Target null", "Main"};
  kind.inputs = {InputIndicator("targetIsVisible", std::nullopt, InputType::boolean, true),
                 InputIndicator("target12StrokeWidth", std::nullopt, InputType::double_, 3.0),
                 InputIndicator("targetColor", std::nullopt, InputType::color, SharedColor(0xFF0000FF))};
  kind.calc = [](std::int64_t index, bool, const CandlesFeed& feed, PlotHistory&) {
    // Index 0 is the newest candle, so counting from the oldest one keeps a candle's number fixed
    // as newer ones arrive. Three candles share a number: with 450 candles, index 449 draws
    // "Target 0" and index 0 draws "Target 149".
    const std::int64_t oldest = static_cast<std::int64_t>(feed.length()) - 1 - index;
    return PlotList{PlotLine(SharedText("Target " + std::to_string(oldest / 3)), 1.0, colors::green),
                    PlotLine("Main", 2.0, colors::white)};
  };
  // The saved value turns the family's visibility off while the kind's default is on, so a hidden
  // line shows that the saved input was applied and not the default.
  auto indicator =
      ScriptedIndicator::make(kind, {InputIndicator("targetIsVisible", std::nullopt, InputType::boolean, false)});
  auto feed = testing::makeFeed(testing::rampCandles(DateTime::utc(2024, 1, 1), hours(1), 450));
  indicator->initCurvesData(*feed);
  const std::vector<InputIndicator>& inputs = indicator->inputs();
  const InputMatchPrefix prefix = InputMatchPrefix::of(kind.name);
  for (std::int64_t i = 0; i < 450; ++i) {
    const std::string title = "Target " + std::to_string((449 - i) / 3);
    const auto line = indicator->getPlotByName<PlotLine>(title, i);
    ASSERT_TRUE(line) << title;
    EXPECT_FALSE(line->isVisible) << title << ": the saved family style";
    // The expected value is looked up again for every title. Where no input answers, the line must
    // keep what the calculation gave it: width 1 here, green below.
    const InputIndicator* width = lookupByScan(inputs, StyleLookup::width, title, prefix);
    EXPECT_EQ(line->strokeWidth, width ? width->numberValue() : 1.0) << title;
    const InputIndicator* color = lookupByScan(inputs, StyleLookup::color, title, prefix);
    EXPECT_EQ(line->color, color ? color->colorValue() : colors::green) << title;
  }
  // "Target 12" begins at the 36th candle after the oldest, which is index 413. It alone takes the
  // width of 3, while "Target 5" at index 434 keeps width 1 and still gets the family's colour.
  EXPECT_EQ(indicator->getPlotByName<PlotLine>("Target 12", 449 - 36)->strokeWidth, 3.0);
  EXPECT_EQ(indicator->getPlotByName<PlotLine>("Target 5", 449 - 15)->strokeWidth, 1.0);
  EXPECT_EQ(indicator->getPlotByName<PlotLine>("Target 5", 449 - 15)->color, SharedColor(0xFF0000FF));
}

}  // namespace
}  // namespace zedevid
