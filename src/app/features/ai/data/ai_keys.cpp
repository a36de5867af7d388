/*
 * Keeps each provider's key in the secret store under a name built from the signed-in user, so
 * without a user there is no name and no key access. Reads first move over keys that older
 * versions left in the preferences. `save` carries both storing and removing, in a fixed order:
 * secret store, old preferences, backend mirror, change notice. The chosen provider is remembered
 * apart from the keys, and `activeProvider` reconciles the two. Store exceptions are caught here
 * and become none, false or the last known list.
 */
#include "app/features/ai/data/ai_keys.h"

#include <algorithm>
#include <exception>

#include "app/core/preferences/secure_credential_store.h"
#include "domain/storage/preferences_store.h"
#include "domain/core/text.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {
constexpr const char* kAiKeysTag = "UserAiKeys";
}

// These names are persisted: they are part of the secret store's key names, of the old preference
// names and of the remembered active provider. Changing one would make keys already saved under it
// unreachable.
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

// The number of dots is fixed, so the mask does not show the key's length. Trimming comes first,
// so trailing spaces do not take the place of the last characters. "abcdefghijklm" (13 characters)
// gives eight dots and "jklm"; one letter fewer gives the dots alone.
std::string maskAiKey(std::string_view key) {
  const std::string_view k = trim(key);
  std::string out;
  for (int i = 0; i < 8; ++i) out += "•";
  // Short keys would give away too much of themselves.
  if (k.size() > 12) out += std::string(k.substr(k.size() - 4));
  return out;
}

// With openai and groq active, English reads "OpenAI, Groq (Ultra-fast) • Key Active".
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
  // Asked on every call, so a change of account takes effect with the next read or write.
  const auto user = userId_ ? userId_() : std::nullopt;
  if (!user) return std::nullopt;
  return userSecretKey(*user, "ai_key_" + std::string(aiProviderName(provider)));
}

namespace {
// Where older versions kept a provider's key in clear.
std::vector<std::string> legacyKeyNames(AiProviderType provider) {
  // The order counts: the migration takes the first name that holds a non-blank value, so
  // "ai_key_gemini" wins over the two cache names.
  std::vector<std::string> names{"ai_key_" + std::string(aiProviderName(provider))};
  if (provider == AiProviderType::gemini) {
    names.emplace_back("gemini_api_key_cache");
    names.emplace_back("gemini_api_key");
  }
  return names;
}
}  // namespace

void UserAiKeys::migrateLegacyKeys() {
  const auto user = userId_ ? userId_() : std::nullopt;
  if (!preferences_ || !user || migratedFor_ == user) return;
  // Set before the work, so a failing store is not tried again on every key read. A different user
  // makes the comparison fail and runs the migration for that account.
  migratedFor_ = user;
  for (const AiProviderType p : kAiProviders) {
    const auto names = legacyKeyNames(p);
    std::optional<std::string> legacy;
    // Caught per provider, so one unreadable preference does not keep the other keys from moving.
    try {
      for (const auto& n : names) {
        if (auto v = preferences_->getString(n); v && !trim(*v).empty()) {
          legacy = std::string(trim(*v));
          break;
        }
      }
    } catch (const std::exception& e) {
      AppLog::w(std::string("A legacy AI key preference cannot be read: ") + e.what(), kAiKeysTag);
      continue;
    }
    if (!legacy) continue;
    try {
      // A key already in the secret store wins; the old one only fills a gap. A throwing write
      // skips the removal below, which keeps the only copy.
      const auto stored = store_.read(*storeKey(p));
      if (!stored || trim(*stored).empty()) store_.write(*storeKey(p), *legacy);
      // Only a key safely in the secret store leaves the preferences; else the next start tries again.
      for (const auto& n : names) preferences_->remove(n);
    } catch (const std::exception& e) {
      AppLog::w(std::string("Could not move the ") + std::string(aiProviderName(p)) + " key to the secret store: " + e.what(),
                kAiKeysTag);
    }
  }
}

std::optional<AiProviderType> UserAiKeys::preferredProvider() const {
  // The choice made in this session comes first, so it holds even when it could not be written to
  // the preferences.
  if (active_) return active_;
  if (!preferences_) return std::nullopt;
  try {
    const auto stored = preferences_->getString(kActiveProviderKey);
    if (!stored) return std::nullopt;
    for (const AiProviderType p : kAiProviders) {
      if (aiProviderName(p) == *stored) return p;
    }
    return aiProviderTypeFromString(*stored);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> UserAiKeys::key(AiProviderType provider) {
  // Runs before the lookup, so the first read already finds a key that was still in the
  // preferences.
  migrateLegacyKeys();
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
  // Only asks whether a user is signed in; any provider would do. The last known list is emptied
  // too, so a later store failure cannot bring back the previous account's providers.
  if (!storeKey(AiProviderType::openai)) return lastKnown_ = {};
  migrateLegacyKeys();
  std::vector<AiProviderType> active;
  try {
    for (const AiProviderType p : kAiProviders) {
      const auto value = store_.read(*storeKey(p));
      if (value && !trim(*value).empty()) active.push_back(p);
    }
  } catch (const std::exception& e) {
    AppLog::w(std::string("Failed to read the AI keys: ") + e.what(), kAiKeysTag);
    // The partly filled list is dropped, since a failure halfway would make the remaining
    // providers look as if they had no key.
    return lastKnown_;
  }
  return lastKnown_ = active;
}

std::vector<std::pair<AiProviderType, std::string>> UserAiKeys::allKeys() {
  std::vector<std::pair<AiProviderType, std::string>> out;
  for (const AiProviderType p : activeProviders()) {
    // Reads each key again, so a provider whose key has become unreadable is left out.
    if (auto k = key(p)) out.emplace_back(p, std::move(*k));
  }
  return out;
}

AiProviderType UserAiKeys::activeProvider() {
  const auto active = activeProviders();
  const auto preferred = preferredProvider();
  // If groq was chosen but only openai and gemini have keys, the result is openai, the first in
  // provider order. With no keys at all groq stays.
  if (preferred && (active.empty() || std::find(active.begin(), active.end(), *preferred) != active.end())) return *preferred;
  return active.empty() ? AiProviderType::openai : active.front();
}

void UserAiKeys::setActiveProvider(AiProviderType provider) {
  active_ = provider;
  if (preferences_) {
    try {
      preferences_->setString(kActiveProviderKey, std::string(aiProviderName(provider)));
    } catch (const std::exception& e) {
      AppLog::w(std::string("Failed to persist active AI provider: ") + e.what(), kAiKeysTag);
    }
  }
  changes_.emit(0);
}

CredentialStoreKind UserAiKeys::storeKind() const { return store_.kind(); }

bool UserAiKeys::save(AiProviderType provider, std::string_view key) {
  const auto name = storeKey(provider);
  if (!name) return false;
  const std::string_view trimmed = trim(key);
  // Measured after trimming: 512 characters pass, 513 are refused.
  if (trimmed.size() > 512) return false;
  for (const char c : trimmed) {
    // Also refuses every byte of a non-ASCII character: where `char` is signed such bytes are
    // negative and fail the first test, elsewhere they fail the second.
    if (c < 0x20 || c > 0x7E) return false;
  }
  try {
    // `remove` relies on this: a blank key means deletion.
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
  // Needed for a removal as well, or the next migration would bring the deleted key back from the
  // preferences. A failure is only logged, because the secret store has already taken the change.
  if (preferences_) {
    try {
      for (const auto& n : legacyKeyNames(provider)) preferences_->remove(n);
    } catch (const std::exception& e) {
      AppLog::w(std::string("Failed to remove a legacy AI key preference: ") + e.what(), kAiKeysTag);
    }
  }
  // Comes after the local store succeeded, so the mirror is not sent a key that was refused here.
  if (mirrorEnabled()) {
    if (!trimmed.empty() && mirror_.put) mirror_.put(provider, std::string(trimmed));
    if (trimmed.empty() && mirror_.drop) mirror_.drop(provider);
  }
  if (!trimmed.empty()) {
    // Emits the change itself; returning here avoids a second notice from the emit below.
    setActiveProvider(provider);
    return true;
  }
  changes_.emit(0);
  return true;
}

bool UserAiKeys::remove(AiProviderType provider) { return save(provider, ""); }

namespace {
// The user is part of the name, so one account's consent does not apply to another on the same
// machine.
std::string mirrorPreference(const std::string& user) { return "ai_key_mirror:" + user; }
}  // namespace

bool UserAiKeys::mirrorEnabled() const {
  const auto user = userId_ ? userId_() : std::nullopt;
  if (!user || !preferences_) return false;
  try {
    return preferences_->getBool(mirrorPreference(*user)).value_or(false);
  } catch (const std::exception&) {
    return false;
  }
}

bool UserAiKeys::setMirrorEnabled(bool on) {
  const auto user = userId_ ? userId_() : std::nullopt;
  if (!user || !preferences_) return false;
  try {
    // Remembered before anything is sent: if the choice cannot be stored, no key leaves and the
    // call returns false.
    preferences_->setBool(mirrorPreference(*user), on);
  } catch (const std::exception& e) {
    AppLog::w(std::string("Failed to remember the key mirror choice: ") + e.what(), kAiKeysTag);
    return false;
  }
  if (on && mirror_.put) {
    // Sends the keys that were stored while the mirror was off; later ones follow from `save`.
    for (const auto& [provider, key] : allKeys()) mirror_.put(provider, key);
  }
  if (!on && mirror_.drop) mirror_.drop(std::nullopt);
  changes_.emit(0);
  return true;
}

}  // namespace zedevid
