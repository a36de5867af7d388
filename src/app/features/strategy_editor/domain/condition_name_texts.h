#pragma once

// The words a trader reads for each stored condition name, in the program's languages. Stored rows
// keep the name itself, so a strategy saved in any language loads and shows in the current one.

#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "app/core/l10n/language.h"

namespace zedevid {

// The text shown for `name`, or nothing for a name the table does not know.
std::optional<std::string_view> conditionNameText(std::string_view name, Language language);

// Every known name with its texts, sorted by name.
std::span<const std::pair<std::string_view, Tr>> conditionNameTexts();

}  // namespace zedevid
