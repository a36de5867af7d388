/*
 * Reads and checks the text typed into the strategy form's number fields. A constant table pairs
 * each key with a rule, and the check turns a text and its rule into no message or a translated
 * one. The check uses the same two readers that callers get, so a text accepted under a numeric
 * rule also reads as a number, except the empty text of an optional field.
 */
#include "app/features/strategy_editor/domain/properties_fields.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "domain/core/number_text.h"
#include "domain/core/text.h"

namespace zedevid {

namespace {

constexpr Tr kPfdEnterNumber{"Enter a number", "Saisissez un nombre", "Введите число"};
constexpr Tr kPfdEnterWholeNumber{"Enter a whole number", "Saisissez un nombre entier", "Введите целое число"};
constexpr Tr kPfdEnterPositive{"Enter a value greater than 0", "Saisissez une valeur supérieure à 0",
                            "Введите значение больше 0"};
constexpr Tr kPfdEnterAtLeastOne{"Enter a value of at least 1", "Saisissez une valeur d'au moins 1",
                              "Введите значение не меньше 1"};

// Returns a view into the caller's buffer, so it must not outlive that text. The cast matters
// because std::isspace is undefined for negative char values, which UTF-8 bytes can be.
std::string_view pfdTrimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

}  // namespace

const std::vector<PropertyField>& propertyTextFields() {
  static const std::vector<PropertyField> fields{
      {"name", PropertyFieldRule::decimal},  // not read as a number
      {"max_consecutive_loss", PropertyFieldRule::integer},
      {"initial_capital", PropertyFieldRule::positiveDecimal},
      {"default_order_size", PropertyFieldRule::positiveDecimal},
      {"pyramiding", PropertyFieldRule::integerAtLeastOne},
      {"commission", PropertyFieldRule::decimal},
      {"verify_price_for_limit_orders", PropertyFieldRule::integer},
      {"slippage", PropertyFieldRule::integer},
      {"margin_long", PropertyFieldRule::positiveDecimal},
      {"margin_short", PropertyFieldRule::positiveDecimal},
      {"trailing_stop_distance", PropertyFieldRule::optionalDecimal},
      {"trailing_stop_activation_pips", PropertyFieldRule::optionalDecimal},
      {"partial_tp_percent", PropertyFieldRule::optionalDecimal},
      {"partial_tp_pips", PropertyFieldRule::optionalDecimal},
      {"walk_forward_window_size", PropertyFieldRule::integer},
      {"walk_forward_step_size", PropertyFieldRule::integer},
  };
  return fields;
}

std::optional<double> readPropertyDecimal(std::string_view text, Language language) {
  std::string t(pfdTrimmed(text));
  if (t.empty()) return std::nullopt;
  if (language == Language::fr || language == Language::ru) {
    // Only a lone comma with no dot is taken as decimal: "1,5" becomes "1.5", while "1,234.5" goes
    // to the parser unchanged.
    if (std::count(t.begin(), t.end(), ',') == 1 && t.find('.') == std::string::npos) {
      std::replace(t.begin(), t.end(), ',', '.');
    }
  }
  auto value = tryParseDouble(t);
  // Infinity and NaN count as no number; a NaN would otherwise slip past the `<= 0` test of
  // positiveDecimal, since it compares false.
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::optional<std::int64_t> readPropertyInteger(std::string_view text) { return tryParseInt(pfdTrimmed(text)); }

std::optional<std::string> propertyFieldError(std::string_view text, PropertyFieldRule rule, Language language) {
  switch (rule) {
    case PropertyFieldRule::optionalDecimal:
      // Blank text must be accepted before falling through, because the decimal case would refuse
      // it.
      if (pfdTrimmed(text).empty()) return std::nullopt;
      [[fallthrough]];
    case PropertyFieldRule::decimal:
      if (!readPropertyDecimal(text, language)) return kPfdEnterNumber.str(language);
      return std::nullopt;
    case PropertyFieldRule::positiveDecimal: {
      const auto value = readPropertyDecimal(text, language);
      if (!value) return kPfdEnterNumber.str(language);
      if (*value <= 0) return kPfdEnterPositive.str(language);
      return std::nullopt;
    }
    case PropertyFieldRule::integer:
    case PropertyFieldRule::integerAtLeastOne: {
      const auto value = readPropertyInteger(text);
      // "2.5" asks for a whole number and "abc" for a number. On a French screen "2,5" is treated
      // like "2.5".
      if (!value) {
        // A real number where a whole one is wanted says so; anything else is no number at all.
        return readPropertyDecimal(text, language) ? kPfdEnterWholeNumber.str(language) : kPfdEnterNumber.str(language);
      }
      // The plain integer rule has no lower bound, so 0 and -3 pass there but not here.
      if (rule == PropertyFieldRule::integerAtLeastOne && *value < 1) return kPfdEnterAtLeastOne.str(language);
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace zedevid
