/*
 * Turns an indicator's inputs and curves into what its settings form shows: rows of style
 * controls, field labels, number limits with their error texts, and timeframe choices. The style
 * rows point straight into the caller's input vector, and a shared set of consumed inputs keeps
 * one input from landing in two rows. Number entry runs in two steps, as the range worked out for
 * an input is then passed to the check of the typed text. The rest are independent helpers that
 * keep no state between calls.
 */
#include "app/features/chart/domain/indicator_settings_form.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/features/chart/domain/chart_formats.h"
#include "app/features/strategy_editor/domain/condition_presentation.h"
#include "domain/indicators/setting_checks.h"
#include "domain/indicators/style_overrides.h"

namespace zedevid {
namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes of
// non-ASCII text can be where char is signed.
std::string formLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool formContainsAny(const std::string& text, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return text.find(w) != std::string::npos; });
}

}  // namespace

// Colour, curve type and line style inputs qualify by type alone; others need one of the words
// somewhere in the title, in any letter case, so "upperWidth" passes through "width".
// buildStyleTargetRows drops whatever fails here, so a level input is linked to its line only if
// its title holds such a word.
bool checkIsStyleProperty(const InputIndicator& input) {
  const InputType t = input.type();
  if (t == InputType::color || t == InputType::curveType || t == InputType::lineStyle) return true;
  return formContainsAny(formLower(input.title()),
                     {"strokewidth", "width", "thickness", "style", "visible", "show", "level", "limit", "price"});
}

// A title that is empty or starts with an ASCII capital comes back unchanged.
std::string formatIndicatorTitle(std::string_view title) {
  if (title.empty() || (title[0] >= 'A' && title[0] <= 'Z')) return std::string(title);
  std::string out;
  for (std::size_t i = 0; i < title.size(); ++i) {
    const char c = title[i];
    if (c >= 'A' && c <= 'Z' && i > 0) out += ' ';
    out += i == 0 ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
  }
  return out;
}

// The rows hold pointers into `inputs`, so the vector must outlive them and must not be resized
// while they are in use. Inputs already in `consumed` are skipped, and those placed here are added
// to it. Order decides who gets a contested input: curves first, then horizontal lines, then
// fills.
std::vector<StyleTargetRow> buildStyleTargetRows(const Indicator& indicator, std::vector<InputIndicator>& inputs,
                                                 std::set<const InputIndicator*>& consumed) {
  const InputMatchPrefix prefix = InputMatchPrefix::of(indicator.name());
  StyleInputIndex index(inputs, prefix);
  // Claims an input for the current row, or gives null if nothing was found, it is not a style
  // property, or it is already taken. The subtraction turns the const pointer into an index, which
  // is valid only because `found` points into `inputs` itself.
  auto take = [&](const InputIndicator* found) -> InputIndicator* {
    if (found == nullptr || !checkIsStyleProperty(*found) || consumed.count(found)) return nullptr;
    consumed.insert(found);
    return &inputs[static_cast<std::size_t>(found - inputs.data())];
  };
  std::vector<StyleTargetRow> rows;
  // Curves: what the style pass reads for each title.
  for (const std::string& name : indicator.styleCurveNames()) {
    StyleTargetRow row;
    row.name = name;
    // This curve has several colours, added in the order of `inputs`. They are claimed before the
    // general lookup, so the colour found there is added only if it is not one of them.
    if (indicator.name() == IndicatorName::squeezeMomentum && name == "Squeeze State") {
      for (auto& in : inputs) {
        if (in.title() == "No Squeeze Color" || in.title() == "Squeeze On Color" || in.title() == "Squeeze Off Color") {
          if (auto* p = take(&in)) row.colorInputs.push_back(p);
        }
      }
    }
    const auto found = index.find(name, 0x1F);
    row.visibilityInput = take(found[static_cast<std::size_t>(StyleLookup::visibility)]);
    if (auto* c = take(found[static_cast<std::size_t>(StyleLookup::color)])) row.colorInputs.push_back(c);
    row.widthInput = take(found[static_cast<std::size_t>(StyleLookup::width)]);
    row.curveStyleInput = take(found[static_cast<std::size_t>(StyleLookup::curveStyle)]);
    row.lineStyleInput = take(found[static_cast<std::size_t>(StyleLookup::lineStyle)]);
    rows.push_back(std::move(row));
  }
  auto lookup = [&](InputType type, std::string_view title, InputTitleCondition condition) {
    return take(findMatchingInput(inputs, type, title, condition, prefix));
  };
  for (const HLine& line : indicator.hlines()) {
    StyleTargetRow row;
    row.name = std::string(line.title.view());
    if (auto* c = lookup(InputType::color, row.name, InputTitleCondition::none)) row.colorInputs.push_back(c);
    row.visibilityInput = lookup(InputType::boolean, row.name, InputTitleCondition::visibility);
    row.levelInput = lookup(InputType::double_, row.name, InputTitleCondition::level);
    // The integer search also runs when a decimal input matched but could not be claimed.
    if (!row.levelInput) row.levelInput = lookup(InputType::integer, row.name, InputTitleCondition::level);
    row.widthInput = lookup(InputType::double_, row.name, InputTitleCondition::width);
    row.lineStyleInput = lookup(InputType::lineStyle, row.name, InputTitleCondition::none);
    rows.push_back(std::move(row));
  }
  for (const Fill& fill : indicator.fills()) {
    StyleTargetRow row;
    row.name = std::string(fill.title.view());
    if (auto* c = lookup(InputType::color, row.name, InputTitleCondition::none)) row.colorInputs.push_back(c);
    row.visibilityInput = lookup(InputType::boolean, row.name, InputTitleCondition::visibility);
    rows.push_back(std::move(row));
  }
  return rows;
}

// The input's own limits win: if it has even one, the checked range is not consulted for the other
// side. An infinite bound is left unset, so a range from 1 to infinity becomes a minimum of 1 with
// no maximum.
NumberFieldRange numberFieldRange(IndicatorName kind, const InputIndicator& input) {
  NumberFieldRange r;
  r.whole = input.type() == InputType::integer;
  r.min = input.minVal();
  r.max = input.maxVal();
  if (!r.min && !r.max) {
    if (const auto checked = setting_checks::checkedRange(kind, input.title())) {
      if (std::isfinite(checked->least)) r.min = checked->least;
      if (std::isfinite(checked->most)) r.max = checked->most;
    }
  }
  return r;
}

// The first failed test sets the error and leaves `value` empty. Limits are inclusive: in a
// whole-number field from 1 to 500, 2.5 fails as not whole, 0 fails the range, and 1 and 500 pass.
NumberFieldCheck checkNumberField(std::string_view text, const NumberFieldRange& range, Language language) {
  NumberFieldCheck out;
  const auto number = readTypedNumber(text, language);
  if (!number) {
    out.error = enterNumberText(language);
    return out;
  }
  if (range.whole && std::trunc(*number) != *number) {
    out.error = enterWholeNumberText(language);
    return out;
  }
  const bool low = range.min && *number < *range.min;
  const bool high = range.max && *number > *range.max;
  if (low || high) {
    if (range.min && range.max) {
      // With both limits set, the message names both, whichever one was broken.
      out.error = enterValueFromToText(*range.min, *range.max, language);
    } else if (range.min) {
      const std::string v = formatCleanValue(*range.min);
      out.error = language == Language::fr   ? "Saisissez une valeur d'au moins " + v
                  : language == Language::ru ? "Введите значение не меньше " + v
                                             : "Enter a value of at least " + v;
    } else {
      const std::string v = formatCleanValue(*range.max);
      out.error = language == Language::fr   ? "Saisissez une valeur d'au plus " + v
                  : language == Language::ru ? "Введите значение не больше " + v
                                             : "Enter a value of at most " + v;
    }
    return out;
  }
  out.value = number;
  return out;
}

// A number is added only when several indicators share the kind, counted from 1 in list order:
// with ids 7 and 9 of one kind, id 9 gets " 2". Removing an earlier one therefore renumbers the
// later ones. An id not in the list gets the plain name.
std::string indicatorDisplayTitle(IndicatorName kind, std::int64_t id, const std::vector<Indicator*>& indicators) {
  std::string name(displayName(kind));
  std::vector<const Indicator*> same;
  for (const Indicator* i : indicators) {
    if (i != nullptr && i->name() == kind) same.push_back(i);
  }
  if (same.size() > 1) {
    for (std::size_t p = 0; p < same.size(); ++p) {
      if (same[p]->id() == id) return name + " " + std::to_string(p + 1);
    }
  }
  return name;
}

std::string settingsDialogTitle(const std::string& title, Language language) {
  switch (language) {
    case Language::fr: return "Paramètres de " + title;
    case Language::ru: return "Настройки индикатора " + title;
    case Language::en: break;
  }
  return title + " Settings";
}

// An empty `allowed` means no restriction, so every resolution is offered.
std::vector<Resolution> timeframeEntries(const std::vector<Resolution>& allowed, std::optional<Resolution> selected) {
  std::vector<Resolution> source;
  if (allowed.empty()) {
    const auto all = enumValues<Resolution>();
    source.assign(all.begin(), all.end());
  } else {
    // A current selection outside the allowed list goes first, so it still appears among the
    // entries.
    if (selected && std::find(allowed.begin(), allowed.end(), *selected) == allowed.end()) source.push_back(*selected);
    source.insert(source.end(), allowed.begin(), allowed.end());
  }
  std::vector<Resolution> out;
  for (Resolution r : source) {
    // Keeps the first of any duplicates: allowed A, B, A with C selected gives C, A, B.
    if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
  }
  return out;
}

// A list of integers is joined with commas, so 5, 10 and 20 become "5, 10, 20", and an empty list
// gives empty text.
std::string inputFieldText(const InputIndicator& input) {
  if (const auto* list = std::get_if<std::vector<std::int64_t>>(&input.value())) {
    std::string out;
    for (std::size_t i = 0; i < list->size(); ++i) {
      if (i) out += ", ";
      out += std::to_string((*list)[i]);
    }
    return out;
  }
  return inputValueText(input.value());
}

}  // namespace zedevid
