#pragma once

// Moving a strategy's runner to another server: the old runner stops first (acknowledged; a live
// runner that does not confirm the stop leaves everything as it was), then the record is re-keyed
// (a new token; the old runner's credential revoked, so it can no longer act even if it returns),
// then the old cloud server is destroyed. A destroy the host refuses is reported with the server
// id; the record has moved by then. A runner that is not live is not asked: revoking its
// credential locks it out. Loop thread only.

#include <functional>
#include <optional>
#include <string>

#include "app/features/runner/application/runner_command_writer.h"
#include "app/features/runner/data/cloud_vps_service.h"
#include "app/features/runner/data/runner_repository.h"

namespace zedevid {

struct RunnerMigrationResult {
  bool moved = false;
  // The record as re-keyed.
  std::optional<RunnerSession> session;
  bool oldServerDestroyed = false;
  std::optional<std::string> errorMessage;
};

class RunnerMigration {
 public:
  // Without `cloud` no server is destroyed (the result says so when there was one).
  RunnerMigration(RunnerCommandWriter& writer, RunnerRepository& sessions, CloudVpsService* cloud, BackendClock& clock);
  ~RunnerMigration();
  RunnerMigration(const RunnerMigration&) = delete;
  RunnerMigration& operator=(const RunnerMigration&) = delete;

  // `cloudToken`: the token of the old server's host, for its destruction.
  void migrate(const RunnerSession& session, const std::string& newCloudProvider, const std::string& cloudToken,
               std::function<void(RunnerMigrationResult)> done);

 private:
  void rekey(const RunnerSession& session, const std::string& newCloudProvider, const std::string& cloudToken,
             std::function<void(RunnerMigrationResult)> done);

  RunnerCommandWriter& writer_;
  RunnerRepository& sessions_;
  CloudVpsService* cloud_;
  BackendClock& clock_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zedevid
