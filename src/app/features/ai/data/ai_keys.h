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
  // `userId`: the signed-in user, or none (then no key is read or written).
  UserAiKeys(SecureCredentialStore& store, std::function<std::optional<std::string>()> userId)
      : store_(store), userId_(std::move(userId)) {}

  // The providers whose stored key is not blank, in the providers' order. When the store fails,
  // the last providers known.
  std::vector<AiProviderType> activeProviders();
  // The stored key, trimmed; none when blank, absent or unreadable.
  std::optional<std::string> key(AiProviderType provider);
  // Every stored key, in the providers' order (for the one request that carries it).
  std::vector<std::pair<AiProviderType, std::string>> allKeys();
  // The provider whose key was saved last in this session while it still has one; else the first
  // provider with a key; else openai.
  AiProviderType activeProvider();
  CredentialStoreKind storeKind() const;
  // Stores the trimmed key (a blank one removes it) and makes its provider the active one. False
  // without a user, for a key over 512 characters or with characters outside printable ASCII, and
  // when the store fails: a key the store did not take is not kept anywhere else.
  bool save(AiProviderType provider, std::string_view key);
  bool remove(AiProviderType provider);

  Broadcast<int>& changes() { return changes_; }

 private:
  std::optional<std::string> storeKey(AiProviderType provider) const;

  SecureCredentialStore& store_;
  std::function<std::optional<std::string>()> userId_;
  std::vector<AiProviderType> lastKnown_;
  std::optional<AiProviderType> active_;
  Broadcast<int> changes_;
};

}  // namespace zedevid
