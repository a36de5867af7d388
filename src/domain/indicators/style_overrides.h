#pragma once

// Style inputs and what they override. Inputs and plots are tied together only by their titles,
// through the fuzzy name matching below: an input title and a curve, level or fill title are reduced
// to core names (style words, position words and punctuation removed) and compared, strictly first
// and loosely when nothing matches strictly.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

// The lookups the style pass makes for a curve or marker title: the input's type, the condition on
// its title and the suffix of the input injected for the title.
enum class StyleLookup : std::uint8_t {
  visibility,  // boolean, a visibility title, "IsVisible"
  color,       // colour, "Color"
  width,       // number, a width title, "StrokeWidth"
  curveStyle,  // curve type, "Style"
  lineStyle,   // line style, "LineStyle"
};
inline constexpr std::size_t kStyleLookupCount = 5;

// The style inputs of one indicator made ready for resolving many curve titles. A lookup answers as
// the inputs themselves would: the input of the lookup's type titled by the curve key
// (`styleInputKey` with signs spelled, fallback "curve") and the lookup's suffix, else the first
// input `findMatchingInput` gives. Each input's match names are worked out once; titles that differ
// only in a trailing number ("Buy Target 17", "Buy Target 18"), which a kind numbering its lines
// makes thousands of, are answered from what their shared part matches, found once per part. Holds
// positions in the inputs it was built on: build it again when that list changes.
class StyleInputIndex {
 public:
  StyleInputIndex(const std::vector<InputIndicator>& inputs, const InputMatchPrefix& prefix);
  // Whether it was built on this list (same storage and length).
  bool builtOn(const std::vector<InputIndicator>& inputs) const {
    return inputs.data() == inputs_ && inputs.size() == count_;
  }
  // The input of each lookup asked for in `lookups` (bit i for lookup i), or null.
  using Found = std::array<const InputIndicator*, kStyleLookupCount>;
  Found find(std::string_view title, std::uint32_t lookups);

  // An input's or a title's names as the matching compares them.
  struct Names {
    bool areaOrZone = false;
    std::string core;
    std::string stripped;
    std::uint32_t sideWords = 0;  // which of the side words `stripped` contains
  };

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  // Titles of one shared part and a trailing number.
  struct Family {
    bool usable = false;
    Names base;           // the names of the part alone (a numbered title adds its number to both)
    std::string key;      // the part's curve key
    bool injectable = false;  // some input title is the key followed by a digit
    // By lookup: the first input without digits in its names that matches every numbered title
    // loosely (none matches one strictly), and the inputs with digits that may match some.
    std::array<std::uint32_t, kStyleLookupCount> constantPick{};
    std::array<std::vector<std::uint32_t>, kStyleLookupCount> digitCandidates;
  };
  Family makeFamily(std::string_view part) const;
  const InputIndicator* injected(std::string_view title, StyleLookup lookup) const;
  std::uint32_t fuzzy(const Names& target, StyleLookup lookup) const;

  const InputIndicator* inputs_;
  std::size_t count_;
  InputMatchPrefix prefix_;
  bool prefixHasDigit_ = false;
  std::vector<Names> names_;  // by input position; filled for the lookups' candidates
  std::vector<bool> hasDigit_;
  std::array<std::vector<std::uint32_t>, kStyleLookupCount> candidates_;  // by lookup, in input order
  std::unordered_map<std::string, std::vector<std::uint32_t>> byTitle_;
  std::unordered_map<std::string, Family> families_;
};

}  // namespace zedevid
