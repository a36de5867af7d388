#include "app/features/runner/application/runner_migration.h"

#include "domain/logging/app_log.h"

namespace zedevid {

namespace {
constexpr std::string_view kMigrationTag = "RunnerMigration";
}

RunnerMigration::RunnerMigration(RunnerCommandWriter& writer, RunnerRepository& sessions, CloudVpsService* cloud, BackendClock& clock)
    : writer_(writer), sessions_(sessions), cloud_(cloud), clock_(clock) {}

RunnerMigration::~RunnerMigration() { *alive_ = false; }

void RunnerMigration::migrate(const RunnerSession& session, const std::string& newCloudProvider, const std::string& cloudToken,
                              std::function<void(RunnerMigrationResult)> done) {
  if (!session.isActuallyOnline(clock_.now())) {
    AppLog::i("The runner of session " + session.id + " is not live: moving without a stop", kMigrationTag);
    return rekey(session, newCloudProvider, cloudToken, std::move(done));
  }
  std::weak_ptr<bool> alive = alive_;
  writer_.control(session, RunnerControlAction::stop,
                  [this, alive, session, newCloudProvider, cloudToken, done = std::move(done)](Outcome<RunnerCommand> stopped) mutable {
                    if (alive.expired()) return;
                    if (!stopped) {
                      RunnerMigrationResult result;
                      result.errorMessage = "The runner did not confirm the stop (" + errorText(stopped.error()) +
                                            "): nothing was moved.";
                      AppLog::w(*result.errorMessage, kMigrationTag);
                      return done(result);
                    }
                    rekey(session, newCloudProvider, cloudToken, std::move(done));
                  });
}

void RunnerMigration::rekey(const RunnerSession& session, const std::string& newCloudProvider, const std::string& cloudToken,
                            std::function<void(RunnerMigrationResult)> done) {
  std::weak_ptr<bool> alive = alive_;
  sessions_.rekeyRunnerSession(
      session.id, newCloudProvider, [this, alive, session, cloudToken, done = std::move(done)](Outcome<RunnerSession> moved) {
        if (alive.expired()) return;
        RunnerMigrationResult result;
        if (!moved) {
          result.errorMessage = "The runner record could not be moved: " + errorText(moved.error());
          return done(result);
        }
        result.moved = true;
        result.session = moved.value();
        const std::optional<std::string> oldServer = session.cloudInstanceId;
        const CloudProvider provider = cloudProviderFromId(session.cloudProvider);
        if (!oldServer || oldServer->empty() || provider == CloudProvider::custom) return done(result);
        const std::string name(cloudProviderDisplayName(provider));
        if (!cloud_) {
          result.errorMessage = "The old server " + *oldServer + " was not destroyed: delete it in the " + name + " control panel.";
          return done(result);
        }
        cloud_->destroyInstance(cloudToken, *oldServer, provider, [alive, result, oldServer, name, done](bool destroyed) mutable {
          if (alive.expired()) return;
          result.oldServerDestroyed = destroyed;
          if (!destroyed) {
            result.errorMessage =
                "The old server " + *oldServer + " could not be destroyed: delete it in the " + name + " control panel.";
            AppLog::w(*result.errorMessage, kMigrationTag);
          }
          done(result);
        });
      });
}

}  // namespace zedevid
