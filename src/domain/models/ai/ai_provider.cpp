#include "domain/models/ai/ai_provider.h"

#include <algorithm>

#include "domain/core/text.h"

namespace zedevid {
namespace {

// The prefixes providers put in front of every key they issue.
constexpr std::string_view kSharedPrefix = "sk-";
constexpr std::string_view kAnthropicPrefix = "sk-ant-";
constexpr std::string_view kGroqPrefix = "gsk_";
constexpr std::string_view kOpenRouterPrefix = "sk-or-";

bool aiProviderContainsAny(std::string_view t, std::initializer_list<std::string_view> needles) {
  return std::any_of(needles.begin(), needles.end(), [&](std::string_view n) { return contains(t, n); });
}

// Strips one of `quotes` from the front (or the back).
std::string_view stripQuote(std::string_view s, std::initializer_list<std::string_view> quotes, bool atFront) {
  for (std::string_view q : quotes) {
    if (atFront ? startsWith(s, q) : endsWith(s, q)) {
      return atFront ? s.substr(q.size()) : s.substr(0, s.size() - q.size());
    }
  }
  return s;
}

}  // namespace

AiProviderType aiProviderTypeFromString(std::string_view text) {
  const std::string t = toLowerAscii(trim(text));
  if (t.empty()) return AiProviderType::openai;
  if (contains(t, "rerove")) return AiProviderType::rerove;
  if (aiProviderContainsAny(t, {"openai", "gpt", "o1", "o3"})) return AiProviderType::openai;
  if (aiProviderContainsAny(t, {"anthropic", "claude"})) return AiProviderType::anthropic;
  if (aiProviderContainsAny(t, {"gemini", "google"})) return AiProviderType::gemini;
  if (aiProviderContainsAny(t, {"groq", "llama"})) return AiProviderType::groq;
  if (contains(t, "deepseek")) return AiProviderType::deepseek;
  if (contains(t, "openrouter")) return AiProviderType::openrouter;
  return enumFromName<AiProviderType>(t).value_or(AiProviderType::openai);
}

std::string sanitizeKey(std::string_view key) {
  std::string s(key);
  for (std::string_view invisible : {"\u200B", "\u200C", "\u200D", "\uFEFF", "\u00A0"}) {
    s = replaceAll(s, invisible, "");
  }
  std::string_view v = trim(s);
  v = stripQuote(v, {"\u201C", "\"", "\u2019", "\u2018", "'", "\u00AB", "\u00BB"}, true);
  v = stripQuote(v, {"\"", "\u2019", "\u201D", "\u2018", "'", "\u00AB", "\u00BB"}, false);
  return std::string(trim(v));
}

bool isValidKeyFormat(AiProviderType provider, std::string_view key) {
  const std::string k = sanitizeKey(key);
  const std::size_t length = utf16Length(k);
  if (length < 8) return false;
  const std::string lower = toLowerAscii(k);
  if (aiProviderContainsAny(lower, {"your_key", "paste_here", "placeholder", "test_key"}) ||
      contains(lower, std::string(kSharedPrefix) + "xxx")) {
    return false;
  }
  switch (provider) {
    case AiProviderType::openai:
    case AiProviderType::deepseek: return startsWith(k, kSharedPrefix);
    case AiProviderType::anthropic: return startsWith(k, kAnthropicPrefix);
    case AiProviderType::groq: return startsWith(k, kGroqPrefix);
    case AiProviderType::openrouter: return startsWith(k, kOpenRouterPrefix);
    case AiProviderType::gemini: return length > 19;
    case AiProviderType::custom: return true;
    case AiProviderType::rerove: return length >= 12;
  }
  return false;
}

}  // namespace zedevid
