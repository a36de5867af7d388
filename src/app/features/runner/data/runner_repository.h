#pragma once

// The user's runner sessions on the backend: the realtime read, the status the program writes
// once a runner has executed a command (mirrored onto the strategy), and the deletion of a record.
// The runner's own columns (heartbeat, figures) are never written here.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/features/market_data/domain/runner_session.h"
#include "domain/services/supabase_service.h"

namespace zedevid {

// Where a runner record's server is, as the VPS tab groups servers.
struct RunnerHostDetails {
  std::optional<std::string> hostId;
  std::optional<std::string> hostName;
  std::optional<std::string> serverIp;
  std::optional<std::string> cloudProvider;
  std::optional<std::string> datacenterRegion;
  bool operator==(const RunnerHostDetails&) const = default;
};

class RunnerRepository {
 public:
  explicit RunnerRepository(SupabaseService& gateway) : gateway_(gateway) {}

  // Every change of the user's runner_sessions rows delivers the whole list. Without a user, one
  // empty list (and nothing to cancel). A row that cannot be read is left out and logged.
  [[nodiscard]] StreamSubscription watchAllUserRunnerSessions(const std::optional<std::string>& userId,
                                                              std::function<void(std::vector<RunnerSession>)> onData,
                                                              std::function<void(std::exception_ptr)> onError = nullptr);

  // Writes the session's status; with a strategy id, then the strategy's status: "running" for
  // online, "paused" for paused, "stopped" for the rest. A failed strategy write is logged and
  // ignored; a failed session write fails the call.
  void updateRunnerSessionStatus(const std::string& sessionId, RunnerStatus status, const std::optional<std::string>& strategyId,
                                 std::function<void(std::exception_ptr)> done);
  // Writes only the strategy's run state (the emergency stop marks it stopped before it asks).
  void updateStrategyStatus(const std::string& strategyId, const std::string& status, std::function<void(std::exception_ptr)> done);
  // Deletes the record (the backend revokes its runner's credential with it); with a strategy id,
  // then marks the strategy "stopped" (a failure of that is logged and ignored).
  void deleteRunnerSession(const std::string& sessionId, const std::optional<std::string>& strategyId,
                           std::function<void(std::exception_ptr)> done);

  // The strategy's runner record, if it has one; a failed read or an unreadable row fails.
  void getRunnerSession(const std::string& strategyId, std::function<void(Outcome<std::optional<RunnerSession>>)> done);
  // The strategy's record, created offline for `broker` and `brokerEnv` when it has none (the
  // backend draws its token).
  void createOrGetRunnerSession(const std::string& userId, const std::string& strategyId, const std::string& broker,
                                const std::string& brokerEnv, std::function<void(Outcome<RunnerSession>)> done);
  // A one-time code (an hour, the last one revoked) with which a new runner of the record enrols.
  void createRunnerEnrolment(const std::string& sessionId, std::function<void(Outcome<std::string>)> done);
  // The same for the daemon of a host, which serves every record of the user on it.
  void createHostEnrolment(const std::string& hostId, std::function<void(Outcome<std::string>)> done);
  // The broker and mode the record's runner trades (and reads the key of): "demo" or "live".
  void updateBrokerSelection(const std::string& sessionId, const std::string& broker, const std::string& brokerEnv,
                             std::function<void(std::exception_ptr)> done);
  // Records the cloud server of a record: written as soon as the host named the server, again
  // once it has an address.
  void updateServerDetails(const std::string& sessionId, const std::string& cloudProvider, const std::string& cloudInstanceId,
                           const std::optional<std::string>& serverIp, const std::string& datacenterRegion,
                           std::function<void(std::exception_ptr)> done);
  // Moves the record to another server: a new token, the old runner's credential and codes revoked,
  // the server, address and heartbeat cleared; `cloudProvider` empty keeps the provider.
  void rekeyRunnerSession(const std::string& sessionId, const std::string& cloudProvider,
                          std::function<void(Outcome<RunnerSession>)> done);
  // Puts the record on a server the user already has (a VPS tab node): its host key, name, address,
  // host and region. Absent values are written as absent.
  void updateHostDetails(const std::string& sessionId, const RunnerHostDetails& host, std::function<void(std::exception_ptr)> done);
  // Forgets the record's cloud server (after it was destroyed).
  void clearServerDetails(const std::string& sessionId, std::function<void(std::exception_ptr)> done);

 private:
  SupabaseService& gateway_;
};

}  // namespace zedevid
