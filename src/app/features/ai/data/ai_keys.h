#pragma once

// The signed-in user's own AI provider keys, kept in the secret store under the account's key
// names (so a sign-out or a deletion takes them away with the account's other secrets). Keys are
// handed out only to whoever uses them; screens get the masked form. A key of spaces only counts as
// none. Loop thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/core/broadcast.h"
#include "domain/models/ai/ai_provider.h"
#include "app/core/l10n/language.h"

namespace zedevid {

class PreferencesStore;
class SecureCredentialStore;
enum class CredentialStoreKind;

inline constexpr AiProviderType kAiProviders[] = {AiProviderType::openai,   AiProviderType::anthropic,
                                                  AiProviderType::gemini,   AiProviderType::groq,
                                                  AiProviderType::deepseek, AiProviderType::openrouter,
                                                  AiProviderType::custom,   AiProviderType::rerove};

std::string_view aiProviderName(AiProviderType provider);   // "openai" ...
std::string_view aiProviderLabel(AiProviderType provider);  // "OpenAI" ...

// A key as a screen may show it: dots, and the last four characters of a key longer than twelve.
std::string maskAiKey(std::string_view key);

// The settings row's subtitle: the providers with a key and "Key Active", or the invitation.
std::string aiKeysSubtitle(const std::vector<AiProviderType>& active, Language language);

class UserAiKeys {
 public:
  static constexpr const char* kActiveProviderKey = "ov_active_ai_provider";

  // `userId`: the signed-in user, or none (then no key is read or written). `preferences` (none
  // without): where the active provider is remembered, and where older versions kept keys in clear;
  // those move into the secret store on first use and leave the preferences once stored.
  UserAiKeys(SecureCredentialStore& store, std::function<std::optional<std::string>()> userId,
             PreferencesStore* preferences = nullptr)
      : store_(store), userId_(std::move(userId)), preferences_(preferences) {}

  // The providers whose stored key is not blank, in the providers' order. When the store fails,
  // the last providers known.
  std::vector<AiProviderType> activeProviders();
  // The stored key, trimmed; none when blank, absent or unreadable.
  std::optional<std::string> key(AiProviderType provider);
  // Every stored key, in the providers' order (for the one request that carries it).
  std::vector<std::pair<AiProviderType, std::string>> allKeys();
  // The provider chosen last (saved with a key, or chosen; remembered across starts) while it has a
  // key or while no provider has one; else the first provider with a key; else openai.
  AiProviderType activeProvider();
  void setActiveProvider(AiProviderType provider);
  CredentialStoreKind storeKind() const;
  // Stores the trimmed key (a blank one removes it) and makes its provider the active one. False
  // without a user, for a key over 512 characters or with characters outside printable ASCII, and
  // when the store fails: a key the store did not take is not kept anywhere else.
  bool save(AiProviderType provider, std::string_view key);
  bool remove(AiProviderType provider);

  // The backend copy of the keys, for an AI manager on a runner: off by default, per user. While on,
  // every stored key is written to the backend and every removed one removed there; turning it off
  // removes every copy. The backend never gives a key back.
  struct Mirror {
    std::function<void(AiProviderType provider, const std::string& key)> put;
    // None: every provider.
    std::function<void(std::optional<AiProviderType> provider)> drop;
  };
  void setMirror(Mirror mirror) { mirror_ = std::move(mirror); }
  bool mirrorEnabled() const;
  // False without a user or preferences.
  bool setMirrorEnabled(bool on);

  Broadcast<int>& changes() { return changes_; }

 private:
  std::optional<std::string> storeKey(AiProviderType provider) const;
  // Moves keys kept in clear in the preferences into the secret store, once per user and session.
  void migrateLegacyKeys();
  std::optional<AiProviderType> preferredProvider() const;

  SecureCredentialStore& store_;
  std::function<std::optional<std::string>()> userId_;
  std::vector<AiProviderType> lastKnown_;
  PreferencesStore* preferences_;
  Mirror mirror_;
  std::optional<AiProviderType> active_;
  std::optional<std::string> migratedFor_;
  Broadcast<int> changes_;
};

}  // namespace zedevid
