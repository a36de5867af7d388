// The deployment forms' secrets on this device: the remember flag's reading, trimmed tokens and
// keys, one entry per broker and mode shared with the broker connection form (so the emergency
// safety net reads what either form stored), nothing written while signed out, and a failing
// store read as nothing.

#include "app/features/runner/data/runner_credentials_storage.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/features/brokers/application/broker_service.h"

namespace zedevid {
namespace runner_credentials_storage_test {

// Drives the storage over an in-memory store and looks at each result from two sides: what the
// getters answer, and what lies in the store under the user's key. The storage asks a callback who
// is signed in, so a test signs out by emptying one optional. A second store, whose reads and
// writes throw, covers the fallbacks. Each test builds its own fixtures, so no entry passes from
// one test to another.
struct Fixture {
  MemoryCredentialStore store;
  std::optional<std::string> user = std::string("u1");
  // Holds a pointer to store and a callback that captures this, so both members above must be
  // declared first and the fixture must stay where it was built. The callback reads user at the
  // moment of the call, not at construction.
  RunnerCredentialsStorage storage{&store, [this] { return user; }};
};

// Reads fail, writes fail: the storage must turn both into its fallbacks.
class BrokenStore final : public SecureCredentialStore {
 public:
  std::optional<std::string> read(const std::string&) override { throw std::runtime_error("locked"); }
  void write(const std::string&, const std::string&) override { throw std::runtime_error("locked"); }
  void remove(const std::string&) override {}
  std::vector<std::string> keys() override { return {}; }
  void clear() override {}
};

TEST(RunnerCredentialsStorage, TheRememberFlagIsTrueOnlyWithoutAnEntryOrForTheExactText) {
  const struct {
    std::optional<std::string> stored;
    bool remembered;
  } cases[] = {{std::nullopt, true}, {"true", true}, {"TRUE", false}, {"yes", false}, {"false", false}, {"", false}};
  for (const auto& c : cases) {
    Fixture f;
    // For nullopt nothing is written, so the entry is absent and the flag reads true; the empty
    // text is written, and an entry that exists but is empty reads false.
    if (c.stored) f.store.write(userSecretKey("u1", RunnerCredentialsStorage::kRememberKey), *c.stored);
    EXPECT_EQ(f.storage.shouldRemember(), c.remembered) << c.stored.value_or("<none>");
  }
  Fixture f;
  f.storage.setShouldRemember(false);
  EXPECT_FALSE(f.storage.shouldRemember());
  f.storage.setShouldRemember(true);
  // Read past the storage, because the stored text must be exactly the one spelling that the
  // getter accepts.
  EXPECT_EQ(f.store.read(userSecretKey("u1", RunnerCredentialsStorage::kRememberKey)), "true");
}

TEST(RunnerCredentialsStorage, TokensAreTrimmedPerHostAndAnEmptyOneOverwrites) {
  Fixture f;
  EXPECT_EQ(f.storage.getCloudToken(CloudProvider::digitalOcean), std::nullopt);
  f.storage.saveCloudToken(CloudProvider::digitalOcean, "  dop_v1_abc \n");
  f.storage.saveCloudToken(CloudProvider::hetzner, "hz");
  EXPECT_EQ(f.storage.getCloudToken(CloudProvider::digitalOcean), "dop_v1_abc");
  EXPECT_EQ(f.store.read(userSecretKey("u1", "ov_cloud_token_digitalocean")), "dop_v1_abc");
  EXPECT_EQ(f.storage.getCloudToken(CloudProvider::hetzner), "hz");
  // Three spaces trim to an empty text that replaces the old token, so the getter then returns a
  // present "" and not nullopt as it did before the first save.
  f.storage.saveCloudToken(CloudProvider::digitalOcean, "   ");
  EXPECT_EQ(f.storage.getCloudToken(CloudProvider::digitalOcean), "");
}

TEST(RunnerCredentialsStorage, BrokerKeysAreTheBrokerFormsDeviceCopyPerBrokerAndMode) {
  Fixture f;
  EXPECT_EQ(f.storage.getBrokerCredentials("binance", "demo"), std::nullopt);
  f.storage.saveBrokerCredentials({" key ", " secret", ""}, "binance", "demo");
  // The broker form's entry: the failover reads exactly this one.
  const auto raw = f.store.read(userSecretKey("u1", BrokerService::secretName(SupportedBroker::binance, true)));
  ASSERT_TRUE(raw);
  // Spaces around the values are gone (" key " became "key"), and the empty third value is still
  // written as "extra".
  EXPECT_EQ(Json::parse(*raw), (Json{{"identifier", "key"}, {"secret", "secret"}, {"extra", ""}}));
  // Case and outer spaces in broker and mode do not matter, and TESTNET leads to the demo entry.
  // Another mode, another broker or an empty broker finds nothing.
  const struct {
    const char* broker;
    const char* env;
    bool found;
  } reads[] = {{"binance", "demo", true},  {"Binance", "Demo", true},  {"  binance ", "TESTNET", true},
               {"binance", "real", false}, {"bybit", "demo", false}, {"", "demo", true}};
  for (const auto& r : reads) {
    const auto got = f.storage.getBrokerCredentials(r.broker, r.env);
    EXPECT_EQ(got.has_value(), r.found) << r.broker << "/" << r.env;
    if (got && r.found) {
      EXPECT_EQ(got->identifier, "key");
      EXPECT_EQ(got->secret, "secret");
    }
  }
  // IG's three values stay apart.
  f.storage.saveBrokerCredentials({"user", "password", "api-key"}, "igGroup", "real");
  // Saved as "igGroup" and read as "IG Group": both spellings must lead to the same entry.
  EXPECT_EQ(f.storage.getBrokerCredentials("IG Group", "real"), (BrokerCredential{"user", "password", "api-key"}));
  // A text that names no broker keeps nothing.
  f.storage.saveBrokerCredentials({"a", "b", ""}, "nobroker", "demo");
  EXPECT_EQ(f.storage.getBrokerCredentials("nobroker", "demo"), std::nullopt);
}

TEST(RunnerCredentialsStorage, SignedOutOrWithAFailingStoreNothingIsKeptAndTheFallbacksHold) {
  Fixture f;
  f.user.reset();
  f.storage.saveCloudToken(CloudProvider::hetzner, "t");
  f.storage.saveBrokerCredentials({"k", "s", ""}, "binance", "demo");
  f.storage.setShouldRemember(false);
  // Checks the store itself, since getters that return nothing would not show whether the three
  // saves above left an entry.
  EXPECT_TRUE(f.store.keys().empty());
  EXPECT_TRUE(f.storage.shouldRemember());

  BrokenStore broken;
  // A user is signed in here, so the fallbacks below come from the throwing store and not from a
  // missing user.
  RunnerCredentialsStorage storage(&broken, [] { return std::optional<std::string>("u1"); });
  EXPECT_TRUE(storage.shouldRemember());
  EXPECT_EQ(storage.getCloudToken(CloudProvider::digitalOcean), std::nullopt);
  EXPECT_EQ(storage.getBrokerCredentials("binance", "demo"), std::nullopt);
  EXPECT_NO_THROW(storage.saveBrokerCredentials({"k", "s", ""}, "binance", "demo"));
  EXPECT_NO_THROW(storage.setShouldRemember(true));
}

}  // namespace runner_credentials_storage_test
}  // namespace zedevid
