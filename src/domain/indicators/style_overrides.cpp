#include "domain/indicators/style_overrides.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "domain/core/text.h"
#include "domain/indicators/indicator.h"

namespace zedevid {

namespace {

bool isAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

std::string onlyAlnum(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (isAlnum(c)) out += c;
  }
  return out;
}

void removeAll(std::string& text, std::string_view word) { text = replaceAll(text, word, ""); }

void replaceWords(std::string& text) {
  text = replaceAll(text, "background", "bg");
  text = replaceAll(text, "overbought", "ob");
  text = replaceAll(text, "oversold", "os");
}

void removePlotWords(std::string& text) {
  for (std::string_view w : {"gradient", "fill", "band", "line", "plot", "curve"}) removeAll(text, w);
}

void spellSigns(std::string& text) {
  text = replaceAll(text, "+", "plus");
  text = replaceAll(text, "-", "minus");
}

bool styleOverridesContainsAny(std::string_view text, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words) {
    if (contains(text, w)) return true;
  }
  return false;
}

bool mentionsAreaOrZone(std::string_view lowerTitle) {
  return styleOverridesContainsAny(lowerTitle, {"fill", "filling", "highligter", "highlighter", "bg", "background", "ob", "os",
                                  "overbought", "oversold"});
}

}  // namespace

InputMatchPrefix InputMatchPrefix::of(IndicatorName name) {
  InputMatchPrefix p;
  const std::string lower = toLowerAscii(enumName(name));
  for (const std::string& word : split(enumName(name), " ")) {
    if (!word.empty()) p.abbreviation += static_cast<char>(std::tolower(static_cast<unsigned char>(word[0])));
  }
  for (std::string& word : split(lower, " ")) {
    if (!word.empty()) p.words.push_back(std::move(word));
  }
  return p;
}

std::string coreInputName(std::string_view inputTitle) {
  std::string s = toLowerAscii(inputTitle);
  for (std::string_view w : {"isvisible", "visible", "color", "strokewidth", "width", "thickness", "style"}) {
    removeAll(s, w);
  }
  removeAll(s, "level");
  removeAll(s, "price");
  replaceWords(s);
  for (std::string_view w : {"gradient", "fill", "top", "bottom", "upper", "lower", "band", "line", "plot", "curve"}) {
    removeAll(s, w);
  }
  spellSigns(s);
  return onlyAlnum(s);
}

std::string coreTargetName(std::string_view targetTitle) {
  std::string s = toLowerAscii(targetTitle);
  replaceWords(s);
  removePlotWords(s);
  spellSigns(s);
  return onlyAlnum(s);
}

std::string stripMatchPrefix(std::string_view coreName, const InputMatchPrefix& prefix) {
  std::string_view s = coreName;
  if (!prefix.abbreviation.empty() && startsWith(s, prefix.abbreviation)) s.remove_prefix(prefix.abbreviation.size());
  for (const std::string& word : prefix.words) {
    if (word.size() >= 3 && startsWith(s, word)) s.remove_prefix(word.size());
  }
  return std::string(s);
}

namespace {

// What the matching compares of one title, worked out once per title rather than once per pair.
struct MatchNames {
  bool areaOrZone = false;
  std::string core;
  std::string stripped;
};

MatchNames inputNames(std::string_view inputTitle, const InputMatchPrefix& prefix) {
  MatchNames n{mentionsAreaOrZone(toLowerAscii(inputTitle)), coreInputName(inputTitle), {}};
  n.stripped = stripMatchPrefix(n.core, prefix);
  return n;
}

MatchNames targetNames(std::string_view targetTitle, const InputMatchPrefix& prefix) {
  MatchNames n{mentionsAreaOrZone(toLowerAscii(targetTitle)), coreTargetName(targetTitle), {}};
  n.stripped = stripMatchPrefix(n.core, prefix);
  return n;
}

bool strictMatch(const MatchNames& in, const MatchNames& target) {
  return in.core == target.core || in.stripped == target.stripped;
}

bool looseMatch(const MatchNames& in, const MatchNames& target) {
  if (in.areaOrZone != target.areaOrZone) return false;
  if (in.core == target.core) return true;
  const std::string& si = in.stripped;
  const std::string& st = target.stripped;
  if (si == st) return true;
  if (si.empty() || st.empty()) return false;
  static constexpr std::array<std::string_view, 12> kSideWords{"bg",    "ob",    "os",     "upper", "lower", "middle",
                                                               "basis", "begins", "start", "buy",   "sell",  "based"};
  for (std::string_view w : kSideWords) {
    if (contains(si, w) != contains(st, w)) return false;
  }
  if (!contains(si, st) && !contains(st, si)) return false;
  if (si == "ma" && st != "ma") return false;
  return true;
}

}  // namespace

bool isStrictInputMatch(std::string_view inputTitle, std::string_view targetTitle, const InputMatchPrefix& prefix) {
  return strictMatch(inputNames(inputTitle, prefix), targetNames(targetTitle, prefix));
}

bool isInputMatch(std::string_view inputTitle, std::string_view targetTitle, const InputMatchPrefix& prefix) {
  return looseMatch(inputNames(inputTitle, prefix), targetNames(targetTitle, prefix));
}

bool meetsTitleCondition(std::string_view inputTitle, InputTitleCondition condition) {
  if (condition == InputTitleCondition::none) return true;
  const std::string lower = toLowerAscii(inputTitle);
  switch (condition) {
    case InputTitleCondition::visibility: return styleOverridesContainsAny(lower, {"visible", "show"});
    case InputTitleCondition::width: return styleOverridesContainsAny(lower, {"width", "thickness", "stroke"});
    case InputTitleCondition::level: return styleOverridesContainsAny(lower, {"level", "price"});
    case InputTitleCondition::none: break;
  }
  return true;
}

std::vector<const InputIndicator*> findMatchingInputs(const std::vector<InputIndicator>& inputs, InputType type,
                                                      std::string_view title, InputTitleCondition condition,
                                                      const InputMatchPrefix& prefix) {
  std::vector<const InputIndicator*> candidates;
  std::vector<MatchNames> names;
  for (const InputIndicator& in : inputs) {
    if (in.type() == type && meetsTitleCondition(in.title(), condition)) {
      candidates.push_back(&in);
      names.push_back(inputNames(in.title(), prefix));
    }
  }
  if (candidates.empty()) return candidates;
  const MatchNames target = targetNames(title, prefix);
  std::vector<const InputIndicator*> strict;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (strictMatch(names[i], target)) strict.push_back(candidates[i]);
  }
  if (!strict.empty()) return strict;
  std::vector<const InputIndicator*> loose;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (looseMatch(names[i], target)) loose.push_back(candidates[i]);
  }
  return loose;
}

const InputIndicator* findMatchingInput(const std::vector<InputIndicator>& inputs, InputType type,
                                        std::string_view title, InputTitleCondition condition,
                                        const InputMatchPrefix& prefix) {
  const auto all = findMatchingInputs(inputs, type, title, condition, prefix);
  return all.empty() ? nullptr : all.front();
}

std::string styleInputKey(std::string_view title, bool spellSignsAsWords, std::string_view fallback) {
  std::string s(title);
  if (spellSignsAsWords) {
    s = replaceAll(s, "+", "Plus");
    s = replaceAll(s, "-", "Minus");
  }
  s = onlyAlnum(s);
  if (s.empty()) return std::string(fallback);
  s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
  return s;
}

// ---- The indicator's style layer ----

namespace {

const std::string kColorsGroup = "Colors";

std::vector<InputValue> curveStyleOptions() {
  std::vector<InputValue> out;
  for (PlotStyle s : enumValues<PlotStyle>()) out.emplace_back(s);
  return out;
}

std::vector<InputValue> lineStyleOptions() {
  std::vector<InputValue> out;
  for (HLineStyle s : enumValues<HLineStyle>()) out.emplace_back(s);
  return out;
}

std::string keyed(const std::string& key, std::string_view suffix) {
  std::string out = key;
  out += suffix;
  return out;
}

InputIndicator widthInput(const std::string& key, double width) {
  InputIndicator in(keyed(key, "StrokeWidth"), kColorsGroup, InputType::double_, width);
  in.withMin(0.5).withMax(10.0).withStep(0.5);
  return in;
}

InputIndicator curveStyleInput(const std::string& key, PlotStyle style) {
  InputIndicator in(keyed(key, "Style"), kColorsGroup, InputType::curveType, style);
  in.withOptions(curveStyleOptions());
  return in;
}

InputIndicator lineStyleInput(const std::string& key, HLineStyle style) {
  InputIndicator in(keyed(key, "LineStyle"), kColorsGroup, InputType::lineStyle, style);
  in.withOptions(lineStyleOptions());
  return in;
}

std::int64_t truncatedWidth(double width) {
  if (!std::isfinite(width) || std::fabs(width) > 1e15) return 1;
  return static_cast<std::int64_t>(width);
}

// The input the style layer added for a target, by its exact title, when it has the right type.
const InputIndicator* injectedInput(const std::vector<InputIndicator>& inputs, InputType type,
                                    const std::string& title) {
  for (const InputIndicator& in : inputs) {
    if (in.type() == type && in.title() == title) return &in;
  }
  return nullptr;
}

}  // namespace

// An input injected for a target is found by its own title first: the fuzzy rules drop position
// words (upper, lower, top, bottom) from input titles only, so "rSIUpperBandLevel" would otherwise
// never match the level "RSI Upper Band" it was made for.
const InputIndicator* Indicator::styleInput(InputType type, std::string_view title, InputTitleCondition condition,
                                            const std::string& injectedTitle) const {
  if (const InputIndicator* in = injectedInput(inputs_, type, injectedTitle)) return in;
  return findMatchingInput(inputs_, type, title, condition, matchPrefix_);
}

void Indicator::injectDynamicStyleInputs() {
  using C = InputTitleCondition;
  auto has = [this](InputType type, std::string_view title, C condition) {
    return findMatchingInput(inputs_, type, title, condition, matchPrefix_) != nullptr;
  };

  for (const std::string& title : availableCurveNames()) {
    if (title == "value") continue;
    const std::string key = styleInputKey(title, true, "curve");
    if (isColorOverridden(title) && !has(InputType::color, title, C::none)) {
      inputs_.emplace_back(keyed(key, "Color"), kColorsGroup, InputType::color, getDefaultCurveColor(title));
    }
    if (!has(InputType::boolean, title, C::visibility)) {
      inputs_.emplace_back(keyed(key, "IsVisible"), kColorsGroup, InputType::boolean, true);
    }
    if (!has(InputType::double_, title, C::width)) {
      inputs_.push_back(widthInput(key, getDefaultCurveStrokeWidth(title)));
    }
    if (!has(InputType::curveType, title, C::none)) {
      inputs_.push_back(curveStyleInput(key, getDefaultCurveStyle(title)));
    }
    if (!has(InputType::lineStyle, title, C::none)) inputs_.push_back(lineStyleInput(key, HLineStyle::solid));
  }

  for (const HLine& level : hlines()) {
    const std::string_view title = level.title.view();
    const std::string key = styleInputKey(title, false, "hline");
    if (!has(InputType::double_, title, C::level)) {
      inputs_.emplace_back(keyed(key, "Level"), kColorsGroup, InputType::double_, level.value);
    }
    if (!has(InputType::color, title, C::none)) {
      inputs_.emplace_back(keyed(key, "Color"), kColorsGroup, InputType::color, level.color);
    }
    if (!has(InputType::boolean, title, C::visibility)) {
      inputs_.emplace_back(keyed(key, "IsVisible"), kColorsGroup, InputType::boolean, level.isVisible);
    }
    if (!has(InputType::curveType, title, C::none)) {
      const PlotStyle style = level.linestyle == HLineStyle::dashed   ? PlotStyle::scatter
                              : level.linestyle == HLineStyle::dotted ? PlotStyle::cross
                                                                      : PlotStyle::line;
      inputs_.push_back(curveStyleInput(key, style));
    }
    if (!has(InputType::lineStyle, title, C::none)) inputs_.push_back(lineStyleInput(key, level.linestyle));
    if (!has(InputType::double_, title, C::width)) {
      inputs_.push_back(widthInput(key, static_cast<double>(level.linewidth)));
    }
  }

  // A changed fill input must reach the next read of the styled fills.
  const InputIndicator::OnChanged dropStyledFills = [this](const InputValue&) {
    styledFills_.reset();
    styledFillPlots_.clear();
  };
  for (const Fill& fill : fills()) {
    const std::string_view title = fill.title.view();
    const std::string key = styleInputKey(title, false, "fill");
    const bool hasVisibility = has(InputType::boolean, title, C::visibility);
    const auto colorInputs = findMatchingInputs(inputs_, InputType::color, title, C::none, matchPrefix_);
    std::string singleColorTitle;
    if (colorInputs.size() == 1) singleColorTitle = toLowerAscii(colorInputs.front()->title());
    const std::size_t colorCount = colorInputs.size();

    auto add = [&](std::string_view suffix, InputType type, InputValue value) {
      InputIndicator in(keyed(key, suffix), kColorsGroup, type, std::move(value));
      inputs_.push_back(in.copyWith(std::nullopt, dropStyledFills));
    };
    if (!hasVisibility) add("IsVisible", InputType::boolean, fill.isVisible);
    if (fill.color && colorCount == 0) {
      add("Color", InputType::color, *fill.color);
      continue;
    }
    if (fill.topColor && fill.bottomColor) {
      if (colorCount == 0) {
        add("TopColor", InputType::color, *fill.topColor);
        add("BottomColor", InputType::color, *fill.bottomColor);
      } else if (colorCount == 1) {
        if (styleOverridesContainsAny(singleColorTitle, {"top", "ob", "up", "upper"})) {
          add("BottomColor", InputType::color, *fill.bottomColor);
        } else if (styleOverridesContainsAny(singleColorTitle, {"bottom", "os", "down", "lower"})) {
          add("TopColor", InputType::color, *fill.topColor);
        } else {
          add("BottomColor", InputType::color, *fill.bottomColor);
        }
      }
    }
  }
}

ResolvedPlotLineOverride Indicator::resolveLineOverride(std::string_view title) const {
  using C = InputTitleCondition;
  const std::string key = styleInputKey(title, true, "curve");
  ResolvedPlotLineOverride o;
  if (const auto* in = styleInput(InputType::boolean, title, C::visibility, keyed(key, "IsVisible"))) {
    o.isVisible = in->boolValue();
  }
  if (isColorOverridden(title)) {
    if (const auto* in = styleInput(InputType::color, title, C::none, keyed(key, "Color"))) o.color = in->colorValue();
  }
  if (const auto* in = styleInput(InputType::double_, title, C::width, keyed(key, "StrokeWidth"))) {
    o.strokeWidth = in->numberValue();
  }
  if (const auto* in = styleInput(InputType::curveType, title, C::none, keyed(key, "Style"))) {
    o.style = in->valueAs<PlotStyle>();
  }
  if (const auto* in = styleInput(InputType::lineStyle, title, C::none, keyed(key, "LineStyle"))) {
    switch (in->valueAs<HLineStyle>()) {
      case HLineStyle::solid: o.resetDashArray = true; break;
      case HLineStyle::dashed: o.dashArray = makeDashPattern({4.0, 4.0}); break;
      case HLineStyle::dotted: o.dashArray = makeDashPattern({2.0, 2.0}); break;
    }
  }
  return o;
}

ResolvedPlotShapeOverride Indicator::resolveShapeOverride(std::string_view title) const {
  const std::string key = styleInputKey(title, true, "curve");
  ResolvedPlotShapeOverride o;
  if (const auto* in = styleInput(InputType::boolean, title, InputTitleCondition::visibility, keyed(key, "IsVisible"))) {
    o.isVisible = in->boolValue();
  }
  if (const auto* in = styleInput(InputType::color, title, InputTitleCondition::none, keyed(key, "Color"))) {
    o.color = in->colorValue();
  }
  return o;
}

namespace {

template <typename Override, typename Resolve>
const Override& cachedOverride(std::vector<std::pair<SharedText, Override>>& entries,
                               std::unordered_map<SharedText, std::size_t>& index, std::vector<std::size_t>& slots,
                               std::size_t position, const SharedText& title, Resolve resolve) {
  constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
  if (position < slots.size()) {
    const std::size_t s = slots[position];
    if (s < entries.size() && entries[s].first == title) return entries[s].second;
  }
  std::size_t found;
  if (const auto it = index.find(title); it != index.end()) {
    found = it->second;
  } else {
    entries.emplace_back(title, resolve(title.view()));
    found = entries.size() - 1;
    index.emplace(title, found);
  }
  if (position >= slots.size()) slots.resize(position + 1, kNoSlot);
  slots[position] = found;
  return entries[found].second;
}

}  // namespace

const ResolvedPlotLineOverride& Indicator::lineOverrideFor(std::size_t position, const SharedText& title) {
  return cachedOverride(lineOverrides_, lineOverrideIndex_, lineOverrideSlots_, position, title,
                        [this](std::string_view t) { return resolveLineOverride(t); });
}

const ResolvedPlotShapeOverride& Indicator::shapeOverrideFor(std::size_t position, const SharedText& title) {
  return cachedOverride(shapeOverrides_, shapeOverrideIndex_, shapeOverrideSlots_, position, title,
                        [this](std::string_view t) { return resolveShapeOverride(t); });
}

void Indicator::applyDynamicStyles(PlotList& plots) {
  for (std::size_t i = 0; i < plots.size(); ++i) {
    if (PlotLine* line = plots[i].editAs<PlotLine>()) {
      const ResolvedPlotLineOverride& o = lineOverrideFor(i, line->title);
      if (o.isVisible) line->isVisible = *o.isVisible;
      if (o.color) line->color = *o.color;
      if (o.strokeWidth) line->strokeWidth = *o.strokeWidth;
      if (o.style) line->style = *o.style;
      // A solid line-style input keeps a pattern that the kind set itself.
      if (o.dashArray) line->dashArray = o.dashArray;
    } else if (PlotShape* shape = plots[i].editAs<PlotShape>()) {
      const ResolvedPlotShapeOverride& o = shapeOverrideFor(i, shape->title);
      if (o.isVisible) shape->isVisible = *o.isVisible;
      if (o.color) shape->color = *o.color;
    }
  }
}

const std::vector<HLine>& Indicator::styledHlines() const {
  if (styledHlines_) return *styledHlines_;
  using C = InputTitleCondition;
  std::vector<HLine> out;
  for (const HLine& level : hlines()) {
    const std::string_view title = level.title.view();
    const std::string key = styleInputKey(title, false, "hline");
    const auto* levelIn = styleInput(InputType::double_, title, C::level, keyed(key, "Level"));
    const auto* colorIn = styleInput(InputType::color, title, C::none, keyed(key, "Color"));
    const auto* visibleIn = styleInput(InputType::boolean, title, C::visibility, keyed(key, "IsVisible"));
    const auto* curveStyleIn = styleInput(InputType::curveType, title, C::none, keyed(key, "Style"));
    const auto* lineStyleIn = styleInput(InputType::lineStyle, title, C::none, keyed(key, "LineStyle"));
    const auto* widthIn = styleInput(InputType::double_, title, C::width, keyed(key, "StrokeWidth"));

    HLineStyle linestyle = level.linestyle;
    if (lineStyleIn) {
      linestyle = lineStyleIn->valueAs<HLineStyle>();
    } else if (curveStyleIn) {
      const PlotStyle s = curveStyleIn->valueAs<PlotStyle>();
      linestyle = s == PlotStyle::scatter ? HLineStyle::dashed
                  : s == PlotStyle::cross ? HLineStyle::dotted
                                          : HLineStyle::solid;
    }
    out.emplace_back(colorIn ? colorIn->colorValue() : level.color, level.title,
                     levelIn ? levelIn->numberValue() : level.value,
                     visibleIn ? visibleIn->boolValue() : level.isVisible, linestyle,
                     widthIn ? truncatedWidth(widthIn->numberValue()) : level.linewidth);
  }
  styledHlines_ = std::move(out);
  return *styledHlines_;
}

const std::vector<Fill>& Indicator::styledFills() const {
  if (styledFills_) return *styledFills_;
  std::vector<Fill> out;
  for (const Fill& fill : fills()) {
    const std::string_view title = fill.title.view();
    const std::string key = styleInputKey(title, false, "fill");
    const auto* visibleIn = styleInput(InputType::boolean, title, InputTitleCondition::visibility, keyed(key, "IsVisible"));
    auto colorIns = findMatchingInputs(inputs_, InputType::color, title, InputTitleCondition::none, matchPrefix_);
    for (std::string_view suffix : {"Color", "TopColor", "BottomColor"}) {
      const InputIndicator* injected = injectedInput(inputs_, InputType::color, keyed(key, suffix));
      if (injected && std::find(colorIns.begin(), colorIns.end(), injected) == colorIns.end()) {
        colorIns.push_back(injected);
      }
    }
    std::optional<SharedColor> flat = fill.color;
    std::optional<SharedColor> top = fill.topColor;
    std::optional<SharedColor> bottom = fill.bottomColor;
    if (colorIns.size() == 1) {
      flat = colorIns.front()->colorValue();
    } else if (colorIns.size() >= 2) {
      const InputIndicator* topIn = nullptr;
      const InputIndicator* bottomIn = nullptr;
      for (const InputIndicator* in : colorIns) {
        const std::string lower = toLowerAscii(in->title());
        if (!topIn && styleOverridesContainsAny(lower, {"top", "upper", "up", "ob"})) topIn = in;
        if (!bottomIn && styleOverridesContainsAny(lower, {"bottom", "lower", "down", "os"})) bottomIn = in;
      }
      if (!topIn || !bottomIn || topIn == bottomIn) {
        topIn = colorIns[0];
        bottomIn = colorIns[1];
      }
      top = topIn->colorValue();
      bottom = bottomIn->colorValue();
    }
    out.emplace_back(fill.plot1, fill.plot2, flat, top, bottom, fill.isGradient,
                     visibleIn ? visibleIn->boolValue() : fill.isVisible, fill.title);
  }
  styledFillPlots_.clear();
  for (const Fill& f : out) styledFillPlots_.emplace_back(f);
  styledFills_ = std::move(out);
  return *styledFills_;
}

}  // namespace zedevid
