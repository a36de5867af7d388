#pragma once

// Style inputs and what they override. Inputs and plots are tied together only by their titles,
// through the fuzzy name matching below: an input title and a curve, level or fill title are reduced
// to core names (style words, position words and punctuation removed) and compared, strictly first
// and loosely when nothing matches strictly.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/indicators/plot.h"
#include "domain/models/indicators/indicator_name.h"
#include "domain/models/indicators/input_indicator.h"

namespace zedevid {

// What the inputs say about one curve title; an absent field keeps the plot's own.
struct ResolvedPlotLineOverride {
  std::optional<bool> isVisible;
  std::optional<SharedColor> color;
  std::optional<double> strokeWidth;
  std::optional<PlotStyle> style;
  DashPattern dashArray;  // [4, 4] for dashed, [2, 2] for dotted, else none
  bool resetDashArray = false;  // the line-style input says solid
};

// What the inputs say about one marker title.
struct ResolvedPlotShapeOverride {
  std::optional<bool> isVisible;
  std::optional<SharedColor> color;
};

// The prefix a kind's inputs may carry: the abbreviation and the words of the kind's value name.
struct InputMatchPrefix {
  std::string abbreviation;
  std::vector<std::string> words;
  static InputMatchPrefix of(IndicatorName name);
};

// Extra conditions on an input's lower-cased title.
enum class InputTitleCondition {
  none,
  visibility,  // contains "visible" or "show"
  width,       // contains "width", "thickness" or "stroke"
  level,       // contains "level" or "price"
};

std::string coreInputName(std::string_view inputTitle);
std::string coreTargetName(std::string_view targetTitle);
std::string stripMatchPrefix(std::string_view coreName, const InputMatchPrefix& prefix);
bool isStrictInputMatch(std::string_view inputTitle, std::string_view targetTitle, const InputMatchPrefix& prefix);
bool isInputMatch(std::string_view inputTitle, std::string_view targetTitle, const InputMatchPrefix& prefix);
bool meetsTitleCondition(std::string_view inputTitle, InputTitleCondition condition);

// The inputs of `type` (meeting `condition`) that match `title` strictly, or else loosely, in order.
std::vector<const InputIndicator*> findMatchingInputs(const std::vector<InputIndicator>& inputs, InputType type,
                                                      std::string_view title, InputTitleCondition condition,
                                                      const InputMatchPrefix& prefix);
const InputIndicator* findMatchingInput(const std::vector<InputIndicator>& inputs, InputType type,
                                        std::string_view title, InputTitleCondition condition,
                                        const InputMatchPrefix& prefix);

// The key of an injected input: letters and digits of the title with the first lower-cased;
// curve keys first spell "+" and "-" as Plus and Minus. `fallback` when nothing is left.
std::string styleInputKey(std::string_view title, bool spellSigns, std::string_view fallback);

}  // namespace zedevid
