// The desktop keychain store against a real Secret Service (gnome-keyring on a private session bus,
// started by tests/support/secret-service-session.sh, which CTest runs as test_app_ui:SecretService),
// and the choice of the private file where no Secret Service answers.

#include "app/window/keychain_credential_store.h"

#include "app/features/ai/data/ai_keys.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zedevid {
namespace {

namespace fs = std::filesystem;

// The tests rely on no particular order from keys(), so both sides of a comparison are sorted.
std::vector<std::string> sortedKeychainKeys(SecureCredentialStore& store) {
  auto keys = store.keys();
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Only inside the script's session: elsewhere these would write to the desktop's own keychain.
class SecretService : public ::testing::Test {
 protected:
  // A skip here returns from SetUp and the test body does not run, but TearDown still does. The
  // store and the folder are then unset, which is why TearDown checks both.
  void SetUp() override {
    if (std::getenv("ZEDEVID_SECRET_SERVICE_SESSION") == nullptr) {
      GTEST_SKIP() << "runs inside tests/support/secret-service-session.sh (ctest -R SecretService)";
    }
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Each test gets a service name of its own, such as "ZedevidTest-OverwritesAndRemoves", so its
    // entries stay out of the others' lists.
    service_ = std::string("ZedevidTest-") + info->name();
    store_ = std::make_unique<KeychainCredentialStore>(service_);
    // Entries live in the keychain, not in this process, so a run that ended before its TearDown
    // could have left some behind.
    store_->clear();
    // Only the path is prepared; the folder is not created here. The process id keeps runs at the
    // same time apart.
    folder_ = fs::temp_directory_path() / ("zedevid-keychain-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(folder_);
  }
  void TearDown() override {
    if (store_) store_->clear();
    if (!folder_.empty()) fs::remove_all(folder_);
  }
  std::string service_;
  std::unique_ptr<KeychainCredentialStore> store_;
  fs::path folder_;
};

// The AI provider keys' rules on the real Secret Service: what is stored (trimmed), what is refused
// without a trace, and keys kept apart per account.
TEST_F(SecretService, AiKeysKeepTheirRulesOnTheDesktopKeychain) {
  // The key store asks for the account through this reference, so assigning to user switches
  // accounts without building a new object.
  std::string user = "ann";
  UserAiKeys keys(*store_, [&user] { return std::optional<std::string>(user); });
  struct Case {
    const char* name;
    std::string typed;
    bool stored;
    std::optional<std::string> read;
  };
  // The rows depend on their order. A refused key must leave the earlier one in place, so the
  // three refused rows still read the 512 characters stored by the first. The second row types 2 +
  // 513 + 1 = 516 characters, and the 513 left after trimming are still one too many.
  const Case cases[] = {
      {"512 characters", std::string(512, 'k'), true, std::string(512, 'k')},
      {"513 after trimming", "  " + std::string(513, 'k') + " ", false, std::string(512, 'k')},
      {"a tab inside", "sk-ab\tcd-0123456789", false, std::string(512, 'k')},
      {"a non-ASCII letter", "sk-ключ-0123456789", false, std::string(512, 'k')},
      {"blanks at its ends only", "  sk-proj-0123456789abcdef \n", true, "sk-proj-0123456789abcdef"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keys.save(AiProviderType::openai, c.typed), c.stored);
    EXPECT_EQ(keys.key(AiProviderType::openai), c.read);
  }
  // Read from the store directly, so that trimming done on reading could not hide blanks in the
  // stored value.
  EXPECT_EQ(store_->read(userSecretKey("ann", "ai_key_openai")), "sk-proj-0123456789abcdef") << "stored trimmed";
  EXPECT_EQ(keys.activeProvider(), AiProviderType::openai);

  // Another account reads none of Ann's keys, and its own stay apart.
  user = "bob";
  EXPECT_EQ(keys.key(AiProviderType::openai), std::nullopt);
  EXPECT_TRUE(keys.activeProviders().empty());
  ASSERT_TRUE(keys.save(AiProviderType::groq, "gsk_bob_0123456789"));
  user = "ann";
  // Bob's groq key was saved through the same object, yet Ann's list must still hold openai alone.
  EXPECT_EQ(keys.activeProviders(), (std::vector<AiProviderType>{AiProviderType::openai}));
  ASSERT_TRUE(keys.remove(AiProviderType::openai));
  EXPECT_EQ(store_->read(userSecretKey("ann", "ai_key_openai")), std::nullopt);
  EXPECT_EQ(store_->read(userSecretKey("bob", "ai_key_groq")), "gsk_bob_0123456789");
}

std::string largeKeychainValue() {
  // 256 KiB of every byte value, zero included.
  std::string value(256 * 1024, '\0');
  // 7919 is odd, so multiplying by it modulo 256 is one-to-one: any 256 bytes in a row hold each
  // value once. The first bytes are 0 and 239 (7919 - 30 * 256).
  for (std::size_t i = 0; i < value.size(); ++i) value[i] = static_cast<char>((i * 7919) % 256);
  return value;
}

// The values are JSON, a plain key, non-ASCII text with quotes and a backslash, an empty string
// and a large binary block. The empty one must read back as an empty string: a missing entry reads
// as nullopt, which does not equal it.
TEST_F(SecretService, KeepsEveryValueAsWritten) {
  struct Case {
    std::string key;
    std::string value;
  };
  const std::vector<Case> cases = {
      {userSecretKey("u1", "session"), R"({"access_token":"eyJ.a.b","refresh_token":"r-1"})"},
      {userSecretKey("u1", "ai_key_openai"), "sk-proj-0123456789abcdef"},
      {userSecretKey("пользователь", "ключ"), "значение ünïcode 🔑 \"quotes\" \\ back"},
      {"device_secret", ""},
      {userSecretKey("u1", "ov_broker_bybit"), largeKeychainValue()},
  };
  // All are written before the first is read, so an entry that overwrote another would show up.
  for (const auto& c : cases) store_->write(c.key, c.value);
  for (const auto& c : cases) EXPECT_EQ(store_->read(c.key), c.value) << c.key;
  std::vector<std::string> expected;
  for (const auto& c : cases) expected.push_back(c.key);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sortedKeychainKeys(*store_), expected);

  // A second store of the service sees the same entries: the items and their list live in the keychain.
  KeychainCredentialStore reopened(service_);
  // The entry with non-ASCII letters in both key and value, read by a store object that did not
  // write it.
  EXPECT_EQ(reopened.read(cases[2].key), cases[2].value);
  EXPECT_EQ(sortedKeychainKeys(reopened), expected);
  // Another service's store sees none of them.
  KeychainCredentialStore other(service_ + "-other");
  EXPECT_EQ(other.read(cases[0].key), std::nullopt);
  EXPECT_TRUE(other.keys().empty());
}

// The second value is longer than the first, so a leftover length or a partial overwrite would be
// noticed.
TEST_F(SecretService, OverwritesAndRemoves) {
  const std::string key = userSecretKey("u1", "session");
  EXPECT_EQ(store_->read(key), std::nullopt);
  store_->write(key, "first");
  store_->write(key, "second, longer than the first");
  EXPECT_EQ(store_->read(key), "second, longer than the first");
  EXPECT_EQ(store_->keys(), std::vector<std::string>{key}) << "listed once";
  store_->remove(key);
  EXPECT_EQ(store_->read(key), std::nullopt);
  EXPECT_TRUE(store_->keys().empty());
  EXPECT_NO_THROW(store_->remove(key)) << "removing what is not there is no failure";
  EXPECT_THROW(store_->write("#keys", "[]"), std::runtime_error) << "the store's own list is not a caller's key";
}

// "annabel" begins with "ann", so matching on the bare account name would remove three entries
// instead of two. "device_secret" belongs to no account and must stay as well until clear().
TEST_F(SecretService, RemovesOneAccountAndClears) {
  store_->write(userSecretKey("ann", "ai_key_openai"), "sk-ann");
  store_->write(userSecretKey("ann", "session"), "tokens-ann");
  store_->write(userSecretKey("annabel", "ai_key_openai"), "sk-annabel");
  store_->write("device_secret", "d");
  EXPECT_EQ(removeUserSecrets(*store_, "ann"), 2u);
  EXPECT_EQ(store_->read(userSecretKey("ann", "session")), std::nullopt);
  EXPECT_EQ(store_->read(userSecretKey("annabel", "ai_key_openai")), "sk-annabel");
  // The expected list has to be written in sorted order, because the helper sorts what the store
  // returns.
  EXPECT_EQ(sortedKeychainKeys(*store_), (std::vector<std::string>{"device_secret", userSecretKey("annabel", "ai_key_openai")}));
  store_->clear();
  EXPECT_TRUE(store_->keys().empty());
  EXPECT_EQ(store_->read("device_secret"), std::nullopt);
  EXPECT_EQ(store_->read(userSecretKey("annabel", "ai_key_openai")), std::nullopt);
}

// The chooser gets the fixture's service name, so store_ looks at the same entries and can confirm
// that the secrets really reached the keychain.
TEST_F(SecretService, TheChooserTakesTheKeychainAndEmptiesThePrivateFile) {
  const fs::path file = folder_ / "credentials" / "secrets.json";
  {
    // Written at a start without a keychain.
    FileCredentialStore earlier(file);
    // The file store lives only in this block, so it is gone before the chooser opens the same
    // path.
    earlier.write(userSecretKey("u1", "session"), "tokens");
    earlier.write(userSecretKey("u1", "ai_key_openai"), "sk-1");
  }
  auto chosen = openCredentialStore(file, service_);
  ASSERT_EQ(chosen->kind(), CredentialStoreKind::desktopKeychain);
  EXPECT_EQ(chosen->read(userSecretKey("u1", "session")), "tokens");
  EXPECT_EQ(chosen->read(userSecretKey("u1", "ai_key_openai")), "sk-1");
  EXPECT_FALSE(fs::exists(file)) << "no secret stays behind in the file";
  EXPECT_EQ(store_->read(userSecretKey("u1", "session")), "tokens");
  EXPECT_TRUE(store_->probe());
  // The two are the secrets moved from the file.
  EXPECT_EQ(store_->keys().size(), 2u) << "the probe leaves nothing listed";
}

// Runs in the ordinary suites: the session bus address points at nothing.
TEST(CredentialStoreFallback, WithoutSecretServiceThePrivateFileIsChosen) {
  const fs::path folder = fs::temp_directory_path() / ("zedevid-keychain-fallback-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  // The variable holds for the whole process and has to be set before the probe and the write
  // below, which could otherwise reach a real keychain.
  qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString("unix:path=" + (folder / "no-bus").string()));

  KeychainCredentialStore keychain("ZedevidTest-fallback");
  EXPECT_FALSE(keychain.probe());
  // Caught by hand rather than with EXPECT_THROW because the message is checked too. An exception
  // of another type is not caught here and fails the test.
  try {
    keychain.write("k", "v");
    ADD_FAILURE() << "a write without a keychain must fail";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("desktop keychain: cannot"), std::string::npos) << e.what();
  }

  // Only the outer folder exists so far; "data/credentials" has to be created by the store, which
  // is why its permissions are checked below.
  const fs::path file = folder / "data" / "credentials" / "secrets.json";
  auto chosen = openCredentialStore(file, "ZedevidTest-fallback");
  ASSERT_EQ(chosen->kind(), CredentialStoreKind::privateFile);
  chosen->write(userSecretKey("u1", "session"), "tokens");
  EXPECT_EQ(chosen->read(userSecretKey("u1", "session")), "tokens");
  struct stat fileInfo {}, folderInfo {};
  ASSERT_EQ(::stat(file.c_str(), &fileInfo), 0);
  ASSERT_EQ(::stat(file.parent_path().c_str(), &folderInfo), 0);
  // st_mode also carries the file type, so the mask keeps just the permission bits: read and write
  // for the owner on the file, plus search on the folder, and nothing for anyone else.
  EXPECT_EQ(fileInfo.st_mode & 0777, 0600u);
  EXPECT_EQ(folderInfo.st_mode & 0777, 0700u);
  // The path is derived from the preferences file: "data/preferences.json" gives
  // "data/credentials/secrets.json".
  EXPECT_EQ(credentialFileBeside(folder / "data" / "preferences.json"), file);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace zedevid
