#pragma once

// The number fields of the strategy properties form: how each is read, what it accepts and the
// message under a field whose text it refuses. French and Russian screens also take a decimal comma.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/l10n/language.h"

namespace zedevid {

enum class PropertyFieldRule {
  decimal,          // any real number
  positiveDecimal,  // a real number greater than 0
  optionalDecimal,  // empty (absent) or any real number
  integer,          // any whole number
  integerAtLeastOne,
};

struct PropertyField {
  std::string key;  // the stored key, and the field's name
  PropertyFieldRule rule;
};

// The sixteen text fields in the order the form shows them; "name" takes any text.
const std::vector<PropertyField>& propertyTextFields();

// A real number in the whole text (surrounding spaces ignored); a decimal comma counts on French
// and Russian screens only.
std::optional<double> readPropertyDecimal(std::string_view text, Language language);
std::optional<std::int64_t> readPropertyInteger(std::string_view text);

// None when `text` is acceptable for `rule`, else the message shown under the field.
std::optional<std::string> propertyFieldError(std::string_view text, PropertyFieldRule rule, Language language);

}  // namespace zedevid
