// The user's AI keys over the secret store: the masked form, the settings row's subtitle, keys kept
// apart per account, blank keys counting as none, and a failing store answering the last providers
// known instead of none.

#include "app/features/ai/data/ai_keys.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/core/preferences/secure_credential_store.h"

namespace zedevid {
namespace {

// A store that can be made to fail on every call.
class FlakyStore final : public SecureCredentialStore {
 public:
  bool failing = false;
  std::optional<std::string> read(const std::string& key) override { return check(), inner.read(key); }
  void write(const std::string& key, const std::string& value) override { check(), inner.write(key, value); }
  void remove(const std::string& key) override { check(), inner.remove(key); }
  std::vector<std::string> keys() override { return check(), inner.keys(); }
  void clear() override { check(), inner.clear(); }
  MemoryCredentialStore inner;

 private:
  void check() const {
    if (failing) throw std::runtime_error("credential file unreadable");
  }
};

TEST(AiKeys, MaskedFormAndSubtitle) {
  const std::string dots = "••••••••";
  const std::pair<const char*, std::string> masks[] = {
      {"sk-abcdefghijklmnop1234", dots + "1234"},
      {"  sk-0123456789abcd  ", dots + "abcd"},
      {"twelve-chars", dots},  // twelve characters or fewer show nothing of themselves
      {"", dots},
  };
  for (const auto& [key, masked] : masks) EXPECT_EQ(maskAiKey(key), masked) << key;

  EXPECT_EQ(aiKeysSubtitle({}, Language::en), "Configure your personal keys for Rerove, OpenAI, Claude, Gemini...");
  EXPECT_EQ(aiKeysSubtitle({}, Language::ru), "Настройте свои персональные ключи для Rerove, OpenAI, Claude, Gemini...");
  EXPECT_EQ(aiKeysSubtitle({AiProviderType::openai, AiProviderType::gemini}, Language::fr),
            "OpenAI, Google Gemini • Clé active");
  EXPECT_EQ(aiKeysSubtitle({AiProviderType::rerove}, Language::en), "Rerove (Semantic Quant) • Key Active");
}

TEST(AiKeys, KeysBelongToTheSignedInAccountAndBlankOnesDoNotCount) {
  FlakyStore store;
  std::optional<std::string> user = "ann";
  UserAiKeys keys(store, [&] { return user; });
  int changes = 0;
  keys.changes().subscribe([&](int) { ++changes; });

  EXPECT_TRUE(keys.save(AiProviderType::gemini, "  gm-key-0123456789  "));
  EXPECT_TRUE(keys.save(AiProviderType::openai, "sk-openai-0123456789"));
  EXPECT_EQ(keys.key(AiProviderType::gemini), "gm-key-0123456789") << "stored trimmed";
  EXPECT_EQ(store.inner.read(userSecretKey("ann", "ai_key_gemini")), "gm-key-0123456789");
  EXPECT_EQ(keys.activeProviders(), (std::vector{AiProviderType::openai, AiProviderType::gemini})) << "providers' order";
  // A key of spaces only, written by someone else, is no key.
  store.inner.write(userSecretKey("ann", "ai_key_groq"), "   ");
  EXPECT_EQ(keys.key(AiProviderType::groq), std::nullopt);
  EXPECT_EQ(keys.activeProviders().size(), 2u);

  // Replacing and removing.
  EXPECT_TRUE(keys.save(AiProviderType::openai, "sk-replaced-0000000000"));
  EXPECT_EQ(keys.key(AiProviderType::openai), "sk-replaced-0000000000");
  EXPECT_TRUE(keys.remove(AiProviderType::gemini));
  EXPECT_FALSE(store.inner.read(userSecretKey("ann", "ai_key_gemini")).has_value());
  EXPECT_TRUE(keys.save(AiProviderType::openai, "  "));
  EXPECT_TRUE(keys.activeProviders().empty()) << "a blank key removes it";
  EXPECT_EQ(changes, 5);

  // Another account sees none of Ann's keys; signed out there are none and nothing is written.
  keys.save(AiProviderType::deepseek, "ds-ann-0123456789");
  user = "bob";
  EXPECT_TRUE(keys.activeProviders().empty());
  EXPECT_EQ(keys.key(AiProviderType::deepseek), std::nullopt);
  user.reset();
  EXPECT_FALSE(keys.save(AiProviderType::openai, "sk-nobody-0123456789"));
  EXPECT_TRUE(keys.activeProviders().empty());
  EXPECT_EQ(store.inner.keys().size(), 2u) << "Ann's deepseek key and the blank groq entry";
  removeUserSecrets(store.inner, "ann");
  EXPECT_TRUE(store.inner.keys().empty());
}

TEST(AiKeys, AFailingStoreKeepsTheLastProvidersKnown) {
  FlakyStore store;
  UserAiKeys keys(store, [] { return std::optional<std::string>("ann"); });
  keys.save(AiProviderType::anthropic, "ant-0123456789abc");
  EXPECT_EQ(keys.activeProviders(), std::vector{AiProviderType::anthropic});
  store.failing = true;
  EXPECT_EQ(keys.activeProviders(), std::vector{AiProviderType::anthropic});
  EXPECT_EQ(keys.key(AiProviderType::anthropic), std::nullopt);
  EXPECT_FALSE(keys.save(AiProviderType::openai, "sk-0123456789abcdef"));
  store.failing = false;
  EXPECT_FALSE(keys.key(AiProviderType::openai).has_value());
}

}  // namespace
}  // namespace zedevid
