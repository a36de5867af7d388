/*
 * Translates account operations into backend calls for the current user: one table query for
 * reading, and remote procedures for linking, unlinking and the runner check. Each method asks for
 * the user first and answers at once, without a call, when there is none. Results come back
 * through the completion callbacks.
 */
#include "app/features/brokers/data/broker_repository.h"

#include "domain/core/enum_traits.h"
#include "domain/core/json.h"

namespace zedevid {

void BrokerRepository::fetchAccounts(std::optional<SupportedBroker> broker,
                                     Completion<std::vector<LinkedBrokerAccount>> done) {
  const auto user = currentUserId();
  // Signed out gives an empty list and not an error, so callers cannot tell it from a user without
  // accounts and must check the user themselves if that matters.
  if (!user) return done(Outcome<std::vector<LinkedBrokerAccount>>::success({}));
  auto query = SupabaseQuery().withFilter({"user_id", FilterType::equals, *user});
  // Without a broker the rows of all brokers are read. The mode is never filtered here; callers
  // pick it from the rows.
  if (broker) query = query.withFilter({"broker", FilterType::equals, std::string(enumName(*broker))});
  gateway_.select<LinkedBrokerAccount>([](const Json& row) { return LinkedBrokerAccount::fromRow(row); },
                                       "broker_accounts", "*", query, std::move(done));
}

void BrokerRepository::link(SupportedBroker broker, bool isDemo, BrokerAccessMode access,
                            const BrokerCredential& credential, Completion<LinkedBrokerAccount> done) {
  // Unlike reading and unlinking, a link without a user is a failure, because success has to
  // deliver an account row.
  if (!currentUserId()) {
    return done(Outcome<LinkedBrokerAccount>::failure(std::make_exception_ptr(UnauthenticatedException())));
  }
  const bool trade = access == BrokerAccessMode::trade;
  const Json params{{"p_broker", std::string(enumName(broker))},
                    {"p_is_demo", isDemo},
                    {"p_access_mode", trade ? "trade" : "market_data"},
                    {"p_identifier", trade ? credential.identifier : std::string()},
                    {"p_secret", trade ? credential.secret : std::string()},
                    {"p_extra", trade ? credential.extra : std::string()}};
  gateway_.rpc<LinkedBrokerAccount>(
      [](const Json& row) { return LinkedBrokerAccount::fromRow(row); }, "link_broker_account", params,
      [done](Outcome<std::vector<LinkedBrokerAccount>> rows) {
        if (!rows) return done(Outcome<LinkedBrokerAccount>::failure(rows.error()));
        // The call answers with a list, and its first row is taken as the link's result. An empty
        // list is turned into a failure, as front() on it would be undefined.
        if (rows.value().empty()) {
          return done(Outcome<LinkedBrokerAccount>::failure(
              std::make_exception_ptr(UnknownException(std::string("The link wrote no account row")))));
        }
        done(Outcome<LinkedBrokerAccount>::success(rows.value().front()));
      });
}

void BrokerRepository::unlink(SupportedBroker broker, bool isDemo, Completion<int> done) {
  // Zero is the answer without a user, given as success; otherwise the backend's number is passed
  // on unchanged.
  if (!currentUserId()) return done(Outcome<int>::success(0));
  gateway_.rpcScalar<int>("unlink_broker_account", Json{{"p_broker", std::string(enumName(broker))}, {"p_is_demo", isDemo}},
                          std::move(done));
}

void BrokerRepository::hasOnlineRunner(SupportedBroker broker, bool isDemo, std::function<void(bool)> done) {
  if (!currentUserId()) return done(false);
  // The backend judges the heartbeat's age by its own clock.
  gateway_.rpcScalar<bool>("has_online_runner", Json{{"p_broker", std::string(enumName(broker))}, {"p_is_demo", isDemo}},
                           [done](Outcome<bool> online) { done(online && online.value()); });
}

}  // namespace zedevid
