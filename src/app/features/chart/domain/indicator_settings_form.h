#pragma once

// What the indicator settings dialog works out without a screen: which inputs are style inputs,
// the style rows (one per curve, level and fill) with the inputs that really style each element,
// the labels of camel-case titles, the range and the refusals of number fields, the dialog's title
// and its timeframe choices.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/l10n/language.h"
#include "domain/candles/resolution.h"
#include "domain/indicators/indicator.h"
#include "domain/models/indicators/input_indicator.h"

namespace zedevid {

// Colours, curve and line styles, and inputs whose title speaks of width, style, visibility or a
// level; the rest are the Inputs tab's.
bool checkIsStyleProperty(const InputIndicator& input);

// "conversionLine" -> "Conversion Line"; a title that starts upper-case stays as it is.
std::string formatIndicatorTitle(std::string_view title);

// One element of the indicator and the working inputs that style it. Points into the list the
// rows were built on; an input is in at most one row.
struct StyleTargetRow {
  std::string name;
  InputIndicator* visibilityInput = nullptr;
  std::vector<InputIndicator*> colorInputs;
  InputIndicator* widthInput = nullptr;
  InputIndicator* curveStyleInput = nullptr;
  InputIndicator* lineStyleInput = nullptr;
  InputIndicator* levelInput = nullptr;
  bool empty() const {
    return !visibilityInput && colorInputs.empty() && !widthInput && !curveStyleInput && !lineStyleInput && !levelInput;
  }
};

// The rows of the indicator's styled curves, then its levels, then its fills, each with the inputs
// the indicator's own style pass reads for that element, so a row's colour recolours what the row
// names and nothing else. `consumed` receives every input a row took.
std::vector<StyleTargetRow> buildStyleTargetRows(const Indicator& indicator, std::vector<InputIndicator>& inputs,
                                                 std::set<const InputIndicator*>& consumed);

// The range a number field accepts: the input's bounds, else the range the kind's checks hold it
// to; whole numbers for integer inputs.
struct NumberFieldRange {
  std::optional<double> min;
  std::optional<double> max;
  bool whole = false;
};
NumberFieldRange numberFieldRange(IndicatorName kind, const InputIndicator& input);

// A typed number, or the field's error: "Enter a number", "Enter a whole number", "Enter a value
// from {min} to {max}", "Enter a value of at least {min}", "Enter a value of at most {max}".
struct NumberFieldCheck {
  std::optional<double> value;
  std::string error;
  bool ok() const { return value.has_value(); }
};
NumberFieldCheck checkNumberField(std::string_view text, const NumberFieldRange& range, Language language);

// The kind's display name, numbered ("… 2") when the list holds more than one of its kind.
std::string indicatorDisplayTitle(IndicatorName kind, std::int64_t id, const std::vector<Indicator*>& indicators);
// "{title} Settings", "Paramètres de {title}", "Настройки индикатора {title}".
std::string settingsDialogTitle(const std::string& title, Language language);

// The timeframe choices after "Default (Chart)": every resolution in the menu's order, or the
// allowed ones with a chosen timeframe outside them first; no repeats.
std::vector<Resolution> timeframeEntries(const std::vector<Resolution>& allowed, std::optional<Resolution> selected);

// A stored value as a field shows it: "14", "2.0", "close", "5, 10".
std::string inputFieldText(const InputIndicator& input);

}  // namespace zedevid
