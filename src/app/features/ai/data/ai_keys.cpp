#include "app/features/ai/data/ai_keys.h"

#include <algorithm>
#include <exception>

#include "app/core/preferences/secure_credential_store.h"
#include "domain/core/text.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {
constexpr const char* kAiKeysTag = "UserAiKeys";
}

std::string_view aiProviderName(AiProviderType provider) {
  switch (provider) {
    case AiProviderType::openai: return "openai";
    case AiProviderType::anthropic: return "anthropic";
    case AiProviderType::gemini: return "gemini";
    case AiProviderType::groq: return "groq";
    case AiProviderType::deepseek: return "deepseek";
    case AiProviderType::openrouter: return "openrouter";
    case AiProviderType::custom: return "custom";
    case AiProviderType::rerove: return "rerove";
  }
  return "custom";
}

std::string_view aiProviderLabel(AiProviderType provider) {
  switch (provider) {
    case AiProviderType::openai: return "OpenAI";
    case AiProviderType::anthropic: return "Anthropic Claude";
    case AiProviderType::gemini: return "Google Gemini";
    case AiProviderType::groq: return "Groq (Ultra-fast)";
    case AiProviderType::deepseek: return "DeepSeek";
    case AiProviderType::openrouter: return "OpenRouter";
    case AiProviderType::custom: return "Custom (OpenAI Compatible)";
    case AiProviderType::rerove: return "Rerove (Semantic Quant)";
  }
  return "";
}

std::string maskAiKey(std::string_view key) {
  const std::string_view k = trim(key);
  std::string out;
  for (int i = 0; i < 8; ++i) out += "•";
  // Short keys would give away too much of themselves.
  if (k.size() > 12) out += std::string(k.substr(k.size() - 4));
  return out;
}

std::string aiKeysSubtitle(const std::vector<AiProviderType>& active, Language language) {
  if (active.empty()) {
    return std::string(Tr{"Configure your personal keys for Rerove, OpenAI, Claude, Gemini...",
                          "Configurez vos clés personnelles pour Rerove, OpenAI, Claude, Gemini...",
                          "Настройте свои персональные ключи для Rerove, OpenAI, Claude, Gemini..."}
                           .in(language));
  }
  std::vector<std::string> labels;
  for (const AiProviderType p : active) labels.emplace_back(aiProviderLabel(p));
  return join(labels, ", ") + " • " + std::string(Tr{"Key Active", "Clé active", "Ключ активен"}.in(language));
}

std::optional<std::string> UserAiKeys::storeKey(AiProviderType provider) const {
  const auto user = userId_ ? userId_() : std::nullopt;
  if (!user) return std::nullopt;
  return userSecretKey(*user, "ai_key_" + std::string(aiProviderName(provider)));
}

std::optional<std::string> UserAiKeys::key(AiProviderType provider) {
  const auto name = storeKey(provider);
  if (!name) return std::nullopt;
  try {
    const auto value = store_.read(*name);
    if (!value || trim(*value).empty()) return std::nullopt;
    return std::string(trim(*value));
  } catch (const std::exception& e) {
    AppLog::w(std::string("Failed to read an AI key: ") + e.what(), kAiKeysTag);
    return std::nullopt;
  }
}

std::vector<AiProviderType> UserAiKeys::activeProviders() {
  if (!storeKey(AiProviderType::openai)) return lastKnown_ = {};
  std::vector<AiProviderType> active;
  try {
    for (const AiProviderType p : kAiProviders) {
      const auto value = store_.read(*storeKey(p));
      if (value && !trim(*value).empty()) active.push_back(p);
    }
  } catch (const std::exception& e) {
    AppLog::w(std::string("Failed to read the AI keys: ") + e.what(), kAiKeysTag);
    return lastKnown_;
  }
  return lastKnown_ = active;
}

std::vector<std::pair<AiProviderType, std::string>> UserAiKeys::allKeys() {
  std::vector<std::pair<AiProviderType, std::string>> out;
  for (const AiProviderType p : activeProviders()) {
    if (auto k = key(p)) out.emplace_back(p, std::move(*k));
  }
  return out;
}

AiProviderType UserAiKeys::activeProvider() {
  const auto active = activeProviders();
  if (active_ && std::find(active.begin(), active.end(), *active_) != active.end()) return *active_;
  return active.empty() ? AiProviderType::openai : active.front();
}

CredentialStoreKind UserAiKeys::storeKind() const { return store_.kind(); }

bool UserAiKeys::save(AiProviderType provider, std::string_view key) {
  const auto name = storeKey(provider);
  if (!name) return false;
  const std::string_view trimmed = trim(key);
  if (trimmed.size() > 512) return false;
  for (const char c : trimmed) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  try {
    if (trimmed.empty()) {
      store_.remove(*name);
    } else {
      store_.write(*name, std::string(trimmed));
    }
  } catch (const std::exception& e) {
    // The store's message names the file, never the key.
    AppLog::w(std::string("Failed to store the ") + std::string(aiProviderName(provider)) + " key: " + e.what(), kAiKeysTag);
    return false;
  }
  if (!trimmed.empty()) active_ = provider;
  changes_.emit(0);
  return true;
}

bool UserAiKeys::remove(AiProviderType provider) { return save(provider, ""); }

}  // namespace zedevid
