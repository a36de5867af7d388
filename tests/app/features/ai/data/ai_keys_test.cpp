// The user's AI keys over the secret store: the masked form, the settings row's subtitle, keys kept
// apart per account, blank keys counting as none, and a failing store answering the last providers
// known instead of none.

#include "app/features/ai/data/ai_keys.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <filesystem>

#include "app/core/preferences/secure_credential_store.h"
#include "domain/storage/preferences_store.h"

namespace zedevid {
namespace {

// A store that can be made to fail on every call.
class FlakyStore final : public SecureCredentialStore {
 public:
  // Read anew on each call, so a test can break and mend the store while a UserAiKeys is using it.
  bool failing = false;
  // The comma operator runs check first: if it throws, inner is left untouched, otherwise the
  // value of the right side is returned.
  std::optional<std::string> read(const std::string& key) override { return check(), inner.read(key); }
  void write(const std::string& key, const std::string& value) override { check(), inner.write(key, value); }
  void remove(const std::string& key) override { check(), inner.remove(key); }
  std::vector<std::string> keys() override { return check(), inner.keys(); }
  void clear() override { check(), inner.clear(); }
  // Public so that tests can read and write entries directly, past the failing flag and without
  // UserAiKeys taking part.
  MemoryCredentialStore inner;

 private:
  void check() const {
    if (failing) throw std::runtime_error("credential file unreadable");
  }
};

TEST(AiKeys, MaskedFormAndSubtitle) {
  const std::string dots = "••••••••";
  // The mask is eight dots plus the last four characters of the trimmed key, so the padded key
  // ends in abcd and not in spaces. The number of dots does not follow the key's length: a
  // 12-character key and an empty one look the same.
  const std::pair<const char*, std::string> masks[] = {
      {"sk-abcdefghijklmnop1234", dots + "1234"},
      {"  sk-0123456789abcd  ", dots + "abcd"},
      {"twelve-chars", dots},  // twelve characters or fewer show nothing of themselves
      {"", dots},
  };
  for (const auto& [key, masked] : masks) EXPECT_EQ(maskAiKey(key), masked) << key;

  // With no provider the subtitle invites the user to add keys; otherwise it lists the providers'
  // display names and a status.
  EXPECT_EQ(aiKeysSubtitle({}, Language::en), "Configure your personal keys for Rerove, OpenAI, Claude, Gemini...");
  EXPECT_EQ(aiKeysSubtitle({}, Language::ru), "Настройте свои персональные ключи для Rerove, OpenAI, Claude, Gemini...");
  EXPECT_EQ(aiKeysSubtitle({AiProviderType::openai, AiProviderType::gemini}, Language::fr),
            "OpenAI, Google Gemini • Clé active");
  EXPECT_EQ(aiKeysSubtitle({AiProviderType::rerove}, Language::en), "Rerove (Semantic Quant) • Key Active");
}

TEST(AiKeys, KeysBelongToTheSignedInAccountAndBlankOnesDoNotCount) {
  FlakyStore store;
  std::optional<std::string> user = "ann";
  // The account is asked through a callback that reads user by reference, so changing user further
  // down switches the account of this same object.
  UserAiKeys keys(store, [&] { return user; });
  int changes = 0;
  keys.changes().subscribe([&](int) { ++changes; });

  EXPECT_TRUE(keys.save(AiProviderType::gemini, "  gm-key-0123456789  "));
  EXPECT_TRUE(keys.save(AiProviderType::openai, "sk-openai-0123456789"));
  EXPECT_EQ(keys.key(AiProviderType::gemini), "gm-key-0123456789") << "stored trimmed";
  EXPECT_EQ(store.inner.read(userSecretKey("ann", "ai_key_gemini")), "gm-key-0123456789");
  // Gemini was saved first yet comes second: the list does not follow the order of saving.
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
  // Five calls notified: the two first saves, the replacement, the removal and the blank save. The
  // groq entry went straight into the store and is not counted.
  EXPECT_EQ(changes, 5);

  // Another account sees none of Ann's keys; signed out there are none and nothing is written.
  keys.save(AiProviderType::deepseek, "ds-ann-0123456789");
  // Ann's deepseek key is still in the store. Bob does not see it because the entry names are
  // built from the account.
  user = "bob";
  EXPECT_TRUE(keys.activeProviders().empty());
  EXPECT_EQ(keys.key(AiProviderType::deepseek), std::nullopt);
  user.reset();
  EXPECT_FALSE(keys.save(AiProviderType::openai, "sk-nobody-0123456789"));
  EXPECT_TRUE(keys.activeProviders().empty());
  EXPECT_EQ(store.inner.keys().size(), 2u) << "Ann's deepseek key and the blank groq entry";
  // Clears by account and not by usable key, so the blank groq entry goes too.
  removeUserSecrets(store.inner, "ann");
  EXPECT_TRUE(store.inner.keys().empty());
}

// The list of providers is remembered, but a key's value is not: while the store fails, the list
// still answers, key returns nothing and save returns false. The store's exceptions do not reach
// the caller.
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
  // The refused save must leave nothing behind that shows up once the store works again.
  EXPECT_FALSE(keys.key(AiProviderType::openai).has_value());
}

// A preferences file of its own per test, removed afterwards.
struct PreferencesFile {
  // The name comes from current_test_info, which is null outside a running test, so create this
  // type only inside one. Declare it before the PreferencesStore on its path: the store is then
  // destroyed first and the file removed after it.
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("ai-keys-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
  // Clears what an interrupted run may have left; removing a file that does not exist is no error.
  PreferencesFile() { std::filesystem::remove(path); }
  ~PreferencesFile() { std::filesystem::remove(path); }
};

// With all three old names present ai_key_gemini wins: AIza-a is kept, and the other two names are
// deleted as well. A blank value is not moved and stays where it was. With a failing store the
// preference must stay, since it is the only copy of the key.
TEST(AiKeys, KeysKeptInClearByOlderVersionsMoveIntoTheSecretStoreAndLeaveThePreferences) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> legacy;
    bool storeFails;
    std::optional<std::string> expectedGemini;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"gemini under its old name", {{"gemini_api_key", "AIza-legacy-0123"}}, false, "AIza-legacy-0123", {}},
      {"all three gemini names", {{"ai_key_gemini", "AIza-a"}, {"gemini_api_key_cache", "AIza-b"}, {"gemini_api_key", "AIza-c"}},
       false, "AIza-a", {}},
      {"blank legacy value", {{"gemini_api_key", "   "}}, false, std::nullopt, {"gemini_api_key"}},
      {"store failing keeps the preference", {{"gemini_api_key", "AIza-legacy-0123"}}, true, std::nullopt, {"gemini_api_key"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PreferencesFile file;
    PreferencesStore prefs(file.path);
    // The old entries are written before UserAiKeys is built, so it finds them whether it looks on
    // construction or on the first read.
    for (const auto& [k, v] : c.legacy) prefs.setString(k, v);
    prefs.setString(UserAiKeys::kActiveProviderKey, "gemini");
    FlakyStore store;
    store.failing = c.storeFails;
    UserAiKeys keys(store, [] { return std::optional<std::string>("ann"); }, &prefs);
    store.failing = c.storeFails;
    // In the failing row the key is still in the preferences, yet nothing is returned: the old
    // value is not used in place of the store's.
    EXPECT_EQ(keys.key(AiProviderType::gemini), c.storeFails ? std::nullopt : c.expectedGemini);
    std::vector<std::string> left;
    for (const char* k : {"ai_key_gemini", "gemini_api_key_cache", "gemini_api_key"}) {
      if (prefs.containsKey(k)) left.emplace_back(k);
    }
    EXPECT_EQ(left, c.left);
    if (!c.storeFails && c.expectedGemini) {
      EXPECT_EQ(keys.activeProvider(), AiProviderType::gemini);
    }
  }
}

TEST(AiKeys, TheActiveProviderIsRememberedWhileItHasAKey) {
  PreferencesFile file;
  MemoryCredentialStore store;
  {
    // This block acts as one run of the program: its preferences and keys end with it, while the
    // file and the credential store live on for the next run.
    PreferencesStore prefs(file.path);
    prefs.setString(UserAiKeys::kActiveProviderKey, "anthropic");
    UserAiKeys keys(store, [] { return std::optional<std::string>("ann"); }, &prefs);
    EXPECT_EQ(keys.activeProvider(), AiProviderType::anthropic) << "no keys: the preference";
    ASSERT_TRUE(keys.save(AiProviderType::deepseek, "sk-deep-0123456789"));
    ASSERT_TRUE(keys.save(AiProviderType::groq, "gsk_0123456789"));
    // Saving a key also makes its provider the active one, replacing the earlier preference for
    // anthropic.
    EXPECT_EQ(keys.activeProvider(), AiProviderType::groq) << "the last saved";
    keys.setActiveProvider(AiProviderType::deepseek);
  }
  PreferencesStore prefs(file.path);
  EXPECT_EQ(prefs.getString(UserAiKeys::kActiveProviderKey), "deepseek");
  UserAiKeys again(store, [] { return std::optional<std::string>("ann"); }, &prefs);
  EXPECT_EQ(again.activeProvider(), AiProviderType::deepseek) << "remembered across starts";
  // Anthropic has no key here. Of the two providers that have one, groq is chosen although
  // deepseek was saved first and comes first by name: the providers' own order decides.
  prefs.setString(UserAiKeys::kActiveProviderKey, "anthropic");
  UserAiKeys third(store, [] { return std::optional<std::string>("ann"); }, &prefs);
  EXPECT_EQ(third.activeProvider(), AiProviderType::groq) << "a preferred provider without a key gives way to the first";
}

TEST(AiKeys, TheBackendCopyIsOffByDefaultAndFollowsTheKeysOnlyWhileOn) {
  PreferencesFile file;
  PreferencesStore prefs(file.path);
  MemoryCredentialStore store;
  std::string user = "ann";
  UserAiKeys keys(store, [&user] { return std::optional<std::string>(user); }, &prefs);
  std::vector<std::string> calls;
  UserAiKeys::Mirror mirror;
  mirror.put = [&](AiProviderType p, const std::string& k) { calls.push_back("put " + std::string(aiProviderName(p)) + " " + k); };
  // An empty argument means all providers at once.
  mirror.drop = [&](std::optional<AiProviderType> p) {
    calls.push_back("drop " + (p ? std::string(aiProviderName(*p)) : std::string("all")));
  };
  keys.setMirror(mirror);
  ASSERT_TRUE(keys.save(AiProviderType::openai, "sk-proj-0123456789abcdef"));
  EXPECT_FALSE(keys.mirrorEnabled());
  EXPECT_TRUE(calls.empty()) << "off by default: nothing leaves the computer";

  ASSERT_TRUE(keys.setMirrorEnabled(true));
  ASSERT_TRUE(keys.save(AiProviderType::groq, " gsk_0123456789 "));
  ASSERT_TRUE(keys.remove(AiProviderType::openai));
  ASSERT_TRUE(keys.setMirrorEnabled(false));
  ASSERT_TRUE(keys.save(AiProviderType::gemini, "AIza-0123456789"));
  // Turning the copy on sends the openai key that was already saved. Saving groq sends the trimmed
  // key, and removing openai drops just that one. Turning the copy off drops everything, and the
  // gemini key saved afterwards adds no call, which leaves four.
  EXPECT_EQ(calls, (std::vector<std::string>{"put openai sk-proj-0123456789abcdef", "put groq gsk_0123456789", "drop openai",
                                             "drop all"}));
  // The choice is the account's.
  ASSERT_TRUE(keys.setMirrorEnabled(true));
  user = "bob";
  // The same object now answers for bob, and ann's choice does not carry over to him.
  EXPECT_FALSE(keys.mirrorEnabled());
}

}  // namespace
}  // namespace zedevid
