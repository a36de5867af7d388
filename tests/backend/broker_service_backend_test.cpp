// Linking through the connection controller against the development backend: what a link leaves
// (the account row without figures, the encrypted key, the desktop copy), what a refused or undone
// link leaves (nothing), and an unlink that removes one mode only.

#include <gtest/gtest.h>

#include "app/core/preferences/secure_credential_store.h"
#include "app/features/authentication/application/auth_repository.h"
#include "app/features/brokers/application/broker_connection_controller.h"
#include "app/features/brokers/application/broker_integration_controller.h"
#include "backend_env.h"
#include "support/backend/pg_connection.h"

namespace zedevid {
namespace {

using testing::DevBackend;
using Phase = BrokerConnectionState::Phase;

// A secret store whose writes fail, as a locked keychain does.
class LockedStore final : public SecureCredentialStore {
 public:
  std::optional<std::string> read(const std::string&) override { return std::nullopt; }
  // Only the write fails. Reading finds nothing and removing does nothing, so undoing a link after
  // the failed write meets no second error from this store.
  void write(const std::string&, const std::string&) override { throw std::runtime_error("The keychain is locked"); }
  void remove(const std::string&) override {}
  std::vector<std::string> keys() override { return {}; }
  void clear() override {}
};

// One account with the whole chain behind a link: gateway, sign-in, repository, service and
// controller, each built on the one before. The callbacks capture this, so a Linker has to stay
// where it was constructed. The secret store remains the caller's; the tests declare it before the
// Linker, so it is destroyed after it.
struct Linker {
  Linker(const DevBackend& backend, const std::string& who, SecureCredentialStore* secrets) {
    const Json account = backend.signUp(who);
    id = account["user"]["id"].get<std::string>();
    // The gateway starts anonymous and the account signs in through AuthRepository, because the
    // repository below asks that object for the current user.
    harness = backend.gateway();
    auth = std::make_unique<AuthRepository>(harness->gateway);
    std::optional<std::exception_ptr> signedIn;
    // The password is the one DevBackend::signUp registers, so the two have to change together.
    auth->signInWithPassword(account["user"]["email"].get<std::string>(), "correct horse 1",
                             [&](std::exception_ptr e) { signedIn = e; });
    // The optional tells whether an answer came, and the pointer inside it whether that answer was
    // an error: a null pointer means signed in.
    harness->runToCompletion([&] { return signedIn.has_value(); });
    EXPECT_EQ(*signedIn, nullptr) << errorText(*signedIn);
    // The user id is asked for through a callback instead of being copied, so a later sign-out can
    // be seen by the repository.
    repository = std::make_unique<BrokerRepository>(harness->gateway, [this] { return auth->currentUserId(); });
    service = std::make_unique<BrokerService>(*repository, secrets);
    controller = std::make_shared<BrokerConnectionController>(*service, [this](const BrokerEnvKey& k) { refreshed.push_back(k); });
    // Keeps every phase the controller reports, so a test can check the path to the final state as
    // well as the state itself.
    listener = controller->onChanged().listen([this](const auto& change) { phases.push_back(change.second.phase); });
  }
  // Ends at once when the controller is not loading, so it only waits for a link if the connect
  // call has already set that phase before returning.
  void settle() {
    harness->runToCompletion([&] { return !controller->state().isLoading(); });
  }
  // A table name cannot be a bound parameter and is joined into the text, while the user id is
  // bound. Without a value the answer is "?", which equals no expected count.
  std::string rows(const DevBackend& backend, const char* table) const {
    return testing::pgValue(backend.db, std::string("select count(*) from public.") + table + " where user_id = $1", {id})
        .value_or("?");
  }

  std::string id;
  std::unique_ptr<testing::GatewayHarness> harness;
  std::unique_ptr<AuthRepository> auth;
  std::unique_ptr<BrokerRepository> repository;
  std::unique_ptr<BrokerService> service;
  std::shared_ptr<BrokerConnectionController> controller;
  std::vector<BrokerEnvKey> refreshed;
  std::vector<Phase> phases;
  // Declared last and so destroyed first, before the vector its callback writes into.
  Subscription listener;
};

class BrokerServiceBackend : public ::testing::Test {
 protected:
  // A skip in SetUp also keeps the test body from running, so the bodies can rely on a loaded
  // backend.
  void SetUp() override {
    auto loaded = DevBackend::load();
    if (!loaded) GTEST_SKIP() << "the development backend is not running";
    backend = *loaded;
  }
  DevBackend backend;
};

TEST_F(BrokerServiceBackend, ALinkStoresEveryRoleTrimmedAndItsDesktopCopyAndUnlinkRemovesOneMode) {
  MemoryCredentialStore secrets;
  Linker ann(backend, "service-link", &secrets);
  // OKX's three fields: key (identifier), secret (password) and passphrase (API key field).
  ann.controller->connectBroker("  my-pass ", SupportedBroker::okx, " okx-key", false, "okx-secret ");
  // The loop has not run since the call, so connectBroker must set the loading phase itself. That
  // is also what lets settle wait and the second attempt be turned away.
  EXPECT_EQ(ann.controller->state().phase, Phase::loading);
  // A second attempt meanwhile is dropped.
  ann.controller->connectBroker("x", SupportedBroker::kraken, "x", true, "x");
  ann.settle();
  ASSERT_EQ(ann.controller->state().phase, Phase::success)
      << (ann.controller->state().error ? ann.controller->state().error->toString() : "");
  EXPECT_FALSE(ann.controller->state().isReadOnly);
  // One loading and one success show that the dropped Kraken attempt never reported a phase of its
  // own; the refresh list below likewise holds OKX live only.
  EXPECT_EQ(ann.phases, (std::vector<Phase>{Phase::loading, Phase::success}));
  EXPECT_EQ(ann.refreshed, (std::vector<BrokerEnvKey>{{SupportedBroker::okx, false}}));
  EXPECT_EQ(ann.rows(backend, "broker_accounts"), "1");
  // The stored roles follow the argument order: the first argument, "  my-pass ", becomes extra,
  // the third, " okx-key", the identifier, and the last, "okx-secret ", the secret, each without
  // its outer blanks.
  const auto stored = testing::pgValue(backend.vaultDb(), "select zedevid_private.broker_credential($1, 'okx', 'live')::text", {ann.id});
  ASSERT_TRUE(stored);
  const Json roles = decodeJson(*stored);
  EXPECT_EQ(roles.value("identifier", ""), "okx-key");
  EXPECT_EQ(roles.value("secret", ""), "okx-secret");
  EXPECT_EQ(roles.value("extra", ""), "my-pass");
  // The copy's name carries the user, the broker and the mode, so live and demo copies lie side by
  // side and one can be removed without the other.
  const auto copy = secrets.read(userSecretKey(ann.id, "broker_credential_okx_live"));
  ASSERT_TRUE(copy);
  EXPECT_EQ(decodeJson(*copy).value("extra", ""), "my-pass");

  // The demo link of the same broker is its own; unlinking it leaves live's row, key and copy.
  ann.controller->connectBroker("p", SupportedBroker::okx, "demo-key", true, "demo-secret");
  ann.settle();
  ASSERT_EQ(ann.controller->state().phase, Phase::success);
  std::optional<Result<Unit>> unlinked;
  // This goes to the service directly and leaves the controller's phase alone, so settle would
  // return at once; the test waits for its own callback instead.
  ann.service->unlinkBroker(SupportedBroker::okx, true, [&](Result<Unit> r) { unlinked.emplace(std::move(r)); });
  ann.harness->runToCompletion([&] { return unlinked.has_value(); });
  ASSERT_TRUE(unlinked && unlinked->isSuccess());
  EXPECT_EQ(ann.rows(backend, "broker_accounts"), "1");
  EXPECT_EQ(ann.rows(backend, "app_user_keys"), "1");
  EXPECT_FALSE(secrets.read(userSecretKey(ann.id, "broker_credential_okx_demo")));
  EXPECT_TRUE(secrets.read(userSecretKey(ann.id, "broker_credential_okx_live")));

  // The integration screen's cards: the live row with no figures read yet.
  auto cardsOwner = std::make_shared<BrokerIntegrationController>(*ann.service, ann.controller, nullptr);
  ann.harness->runToCompletion([&] { return cardsOwner->state().cards.hasValue(); });
  const auto* cards = cardsOwner->state().cards.valueOrNull();
  ASSERT_NE(cards, nullptr);
  ASSERT_EQ(cards->size(), 1u);
  EXPECT_EQ(cards->front().key, (BrokerEnvKey{SupportedBroker::okx, false}));
  ASSERT_TRUE(cards->front().account);
  EXPECT_FALSE(cards->front().account->synchronised());
  EXPECT_FALSE(cards->front().readOnly);
}

TEST_F(BrokerServiceBackend, RefusedAndUndoneLinksLeaveNoRowKeyOrCopy) {
  {
    MemoryCredentialStore secrets;
    Linker bob(backend, "service-blank", &secrets);
    // Blank roles: refused at once, without a loading phase.
    bob.controller->connectBroker("  ", SupportedBroker::binance, " \t", true, "");
    EXPECT_EQ(bob.controller->state().phase, Phase::error);
    ASSERT_TRUE(bob.controller->state().error);
    EXPECT_EQ(bob.controller->state().error->typeName(), "InvalidArgumentException");
    EXPECT_EQ(bob.phases, (std::vector<Phase>{Phase::error}));
    EXPECT_EQ(bob.rows(backend, "broker_accounts"), "0");
    EXPECT_TRUE(secrets.keys().empty());
  }
  {
    // The desktop copy cannot be written: the backend's row and key are undone too.
    LockedStore locked;
    Linker cid(backend, "service-locked", &locked);
    cid.controller->connectBroker("", SupportedBroker::kraken, "kraken-key", false, "kraken-secret");
    cid.settle();
    ASSERT_EQ(cid.controller->state().phase, Phase::error);
    // The store's own message does not contain "persist", so the error shown has to come from the
    // linking code and not be the keychain's text alone.
    EXPECT_NE(cid.controller->state().error->toString().find("persist"), std::string::npos)
        << cid.controller->state().error->toString();
    EXPECT_EQ(cid.rows(backend, "broker_accounts"), "0");
    EXPECT_EQ(cid.rows(backend, "app_user_keys"), "0");
    // The refresh callback belongs to links that last; one that was undone must not trigger it.
    EXPECT_TRUE(cid.refreshed.empty());
  }
  {
    // Signed out: refused, nothing written.
    MemoryCredentialStore secrets;
    Linker dee(backend, "service-out", &secrets);
    std::optional<std::exception_ptr> out;
    dee.auth->signOut([&](std::exception_ptr e) { out = e; });
    dee.harness->runToCompletion([&] { return out.has_value(); });
    // The id was stored when the Linker was built, so the row count below still looks at this
    // account although nobody is signed in.
    dee.controller->connectBroker("", SupportedBroker::kraken, "k", true, "s");
    dee.settle();
    ASSERT_EQ(dee.controller->state().phase, Phase::error);
    EXPECT_EQ(dee.controller->state().error->typeName(), "UnauthenticatedException");
    EXPECT_EQ(dee.rows(backend, "broker_accounts"), "0");
  }
}

TEST_F(BrokerServiceBackend, AChartOnlyLinkStoresNoKeyAndReadsAsMarketData) {
  MemoryCredentialStore secrets;
  Linker eve(backend, "service-chart", &secrets);
  eve.controller->connectReadOnly(SupportedBroker::bybit, true);
  eve.settle();
  ASSERT_EQ(eve.controller->state().phase, Phase::success);
  EXPECT_TRUE(eve.controller->state().isReadOnly);
  EXPECT_EQ(eve.rows(backend, "app_user_keys"), "0");
  EXPECT_TRUE(secrets.keys().empty());
  std::optional<Outcome<std::vector<LinkedBrokerAccount>>> rows;
  eve.repository->fetchAccounts(std::nullopt, [&](auto r) { rows.emplace(std::move(r)); });
  eve.harness->runToCompletion([&] { return rows.has_value(); });
  // The first test asks whether an answer came, the second whether it succeeded; value() is read
  // only after both.
  ASSERT_TRUE(rows && *rows);
  ASSERT_EQ(rows->value().size(), 1u);
  EXPECT_EQ(rows->value()[0].access, BrokerAccessMode::marketData);
  EXPECT_TRUE(rows->value()[0].readOnly());
  // The name is made up of the broker's display name and the mode, here demo because
  // connectReadOnly was given true.
  EXPECT_EQ(rows->value()[0].name, "Bybit (DEMO)");
}

TEST_F(BrokerServiceBackend, AnAccountIsConnectedByItsRowOrAnOnlineRunnerByTheBackendsClock) {
  MemoryCredentialStore secrets;
  Linker fay(backend, "service-connected", &secrets);
  // Folds three conditions into one bool: the answer came, it is a success, and it says connected.
  const auto connected = [&](BrokerEnvKey key) {
    std::optional<Result<bool>> answer;
    fay.service->isBrokerConnected(key, [&](Result<bool> r) { answer.emplace(std::move(r)); });
    fay.harness->runToCompletion([&] { return answer.has_value(); });
    return answer && answer->isSuccess() && answer->value();
  };
  EXPECT_TRUE(connected({SupportedBroker::binance, true})) << "the public demo needs nothing";
  EXPECT_FALSE(connected({SupportedBroker::kraken, false}));
  // Replaces the user's runner session, so each case is judged by a single row and not by an
  // earlier one that was online. The heartbeat is set back from the database's now(), which keeps
  // this machine's clock out of the result.
  const auto runner = [&](const std::string& status, const std::string& age) {
    testing::pgExec(backend.db, "delete from public.runner_sessions where user_id = $1", {fay.id});
    testing::pgExec(backend.db,
                    "insert into public.runner_sessions (user_id, broker, broker_env, status, last_heartbeat_at) "
                    "values ($1, 'kraken', 'live', $2, now() - $3::interval)",
                    {fay.id, status, age});
  };
  struct Case {
    const char* status;
    const char* age;
    bool online;
  };
  // Status and age both count. A paused runner is still online after 80 seconds, while an online
  // one is not after 10 minutes, so the limit lies between the two. The error case has a heartbeat
  // only 1 second old and fails on its status alone.
  for (const Case& c : {Case{"online", "5 seconds", true}, Case{"paused", "80 seconds", true},
                        Case{"online", "10 minutes", false}, Case{"error", "1 second", false}}) {
    SCOPED_TRACE(std::string(c.status) + " " + c.age);
    runner(c.status, c.age);
    EXPECT_EQ(connected({SupportedBroker::kraken, false}), c.online);
    EXPECT_FALSE(connected({SupportedBroker::kraken, true})) << "the other mode's runner does not count";
  }
  // With the runner gone, the last check can only be answered by the linked row.
  testing::pgExec(backend.db, "delete from public.runner_sessions where user_id = $1", {fay.id});
  // Kraken links with an empty first argument, since key and secret are enough for it; the Binance
  // attempt in the earlier test was refused because its roles were all blank.
  fay.controller->connectBroker("", SupportedBroker::kraken, "k", false, "s");
  fay.settle();
  EXPECT_TRUE(connected({SupportedBroker::kraken, false})) << "a linked row";
}

}  // namespace
}  // namespace zedevid
