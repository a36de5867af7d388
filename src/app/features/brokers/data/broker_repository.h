#pragma once

// The backend side of linked broker accounts: the account rows of the signed-in user, the link and
// unlink procedures (which write the row and the encrypted key of one broker and mode together),
// and the runner sessions that make an account count as connected. Results come back on the
// gateway's loop; failures are the gateway's.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/features/brokers/domain/linked_broker_account.h"
#include "domain/services/supabase_service.h"

namespace zedevid {

class BrokerRepository {
 public:
  using UserId = std::function<std::optional<std::string>()>;
  BrokerRepository(SupabaseService& gateway, UserId currentUserId)
      : gateway_(gateway), currentUserId_(std::move(currentUserId)) {}

  std::optional<std::string> currentUserId() const { return currentUserId_ ? currentUserId_() : std::nullopt; }

  // The user's rows, of every broker or of one; none while nobody is signed in.
  void fetchAccounts(std::optional<SupportedBroker> broker, Completion<std::vector<LinkedBrokerAccount>> done);
  // Writes the row of `broker` in the mode, with the credential when `access` is trade; answers the
  // row. Signed out it fails with UnauthenticatedException and writes nothing.
  void link(SupportedBroker broker, bool isDemo, BrokerAccessMode access, const BrokerCredential& credential,
            Completion<LinkedBrokerAccount> done);
  // Removes that mode's row and key; answers how many rows went.
  void unlink(SupportedBroker broker, bool isDemo, Completion<int> done);
  // Whether a runner of the user for that broker and mode is online now (the backend's clock).
  void hasOnlineRunner(SupportedBroker broker, bool isDemo, std::function<void(bool)> done);

 private:
  SupabaseService& gateway_;
  UserId currentUserId_;
};

}  // namespace zedevid
