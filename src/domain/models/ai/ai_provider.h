#pragma once

// AI providers the copilot can use with the user's own key: the lenient reader of a provider text,
// and the cleaning and plausibility check of a pasted key.

#include <array>
#include <string>
#include <string_view>

#include "domain/core/enum_traits.h"

namespace zedevid {

// Stored by the exact value name.
enum class AiProviderType { openai, anthropic, gemini, groq, deepseek, openrouter, custom, rerove };

template <>
struct EnumTraits<AiProviderType> {
  static constexpr std::string_view typeName = "AiProviderType";
  static constexpr std::array<std::string_view, 8> names{"openai",   "anthropic",  "gemini", "groq",
                                                         "deepseek", "openrouter", "custom", "rerove"};
};

// Provider or model words ("claude-3-opus", "GOOGLE", "custom"); openai for blank or unknown text.
AiProviderType aiProviderTypeFromString(std::string_view text);

// The key without invisible characters, surrounding blanks and one pair of wrapping quotes.
std::string sanitizeKey(std::string_view key);

// Whether a pasted key is plausible for the provider: long enough, no placeholder, the provider's
// documented key prefix.
bool isValidKeyFormat(AiProviderType provider, std::string_view key);

}  // namespace zedevid
