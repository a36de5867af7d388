#pragma once

// The strategy hub's list of the user's own strategies and its actions: create, export one, back
// up all, import a picked file through a preview (integrity, conflict mode, result), duplicate,
// delete after a confirmation, and publish or withdraw from the community. Writes go through the
// lifecycle service (its checks, failure mapping and analytics). Each action ends in
// one message (success or the failure itself, which the screen words in the user's language); the
// list follows the store's live stream. Loop thread only.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/core/state/provider_container.h"
#include "app/features/strategies/application/import_strategy_controller.h"
#include "domain/core/broadcast.h"
#include "domain/core/subscription.h"

namespace zedevid {

enum class HubNotice {
  created,
  exported,
  notExported,
  backupSaved,
  imported,
  importFailed,
  duplicated,
  deleted,
  published,
  unpublished,
  // The runner confirmed the start or the stop.
  started,
  stopped,
  // The backend keeps a strategy that still has a runner record.
  deleteBlocked,
  createFailed,
  failed
};

struct HubMessage {
  HubNotice kind = HubNotice::failed;
  std::exception_ptr failure;  // for `failed` and `createFailed`
  std::string name;            // the strategy concerned, when one is; for `importFailed` the result's first message
  int count = 0;               // for `importFailed`: the failed imports
  bool isError() const {
    return kind == HubNotice::failed || kind == HubNotice::createFailed || kind == HubNotice::notExported ||
           kind == HubNotice::importFailed || kind == HubNotice::deleteBlocked;
  }
};

// What an import's result tells the user: a success only when something came in and nothing failed.
HubMessage importOutcomeMessage(const StrategyImportResult& result);

struct ImportStep {
  StrategyImportPreview preview;
  // A tampered file is imported only once the user says so.
  bool tamperedConfirmed = false;
  std::optional<StrategyImportResult> result;
  bool canImport() const {
    return preview.isValid && !result &&
           (preview.integrityStatus != StrategyIntegrityStatus::tampered || tamperedConfirmed);
  }
};

struct StrategyHubState {
  bool signedIn = false;
  bool loading = true;
  // A creation is waiting for the store: the create, import and backup actions wait with it.
  bool creating = false;
  std::vector<StrategyByMarket> strategies;
  std::set<std::string> publishedIds;
  std::exception_ptr listError;
  std::optional<HubMessage> message;
  std::optional<ImportStep> importStep;
  ImportDialogState importState;
  std::optional<std::string> pendingDelete;
  // Run or stop sent and not yet confirmed by the runner: the card says "requested".
  std::set<std::string> controlRequested;
  // Strategies the server reports locked because traders use them; a failed or pending check keeps
  // the last known answer.
  std::set<std::string> lockedIds;
};

class StrategyHubController {
 public:
  explicit StrategyHubController(ProviderContainer& container);
  ~StrategyHubController();

  const StrategyHubState& state() const { return state_; }
  Broadcast<StrategyHubState>& onChanged() { return changes_; }

  // An empty name is "New Strategy". Nothing happens while a creation runs. `created` hears the stored strategy's id (the hub opens the
  // editor on it).
  void createStrategy(const std::string& name, std::function<void(const std::string&)> created = {});
  void exportStrategy(const std::string& id);
  void backupAll();
  // Opens the import step for the picked file; nothing when the user picks none.
  void importJson();
  void importFile(const PickedStrategyFile& file);
  void importPreview(StrategyImportPreview preview);
  void setConflictMode(StrategyImportConflictMode mode);
  void confirmTampered(bool confirmed);
  void runImport();
  void closeImport();
  void duplicateStrategy(const std::string& id);
  void requestDelete(const std::string& id);
  void confirmDelete();
  void cancelDelete();
  void setPublished(const std::string& id, bool published);
  // Start or stop on the strategy's runner; the card shows "requested" until the runner confirms,
  // then the outcome. Nothing is sent while one is waiting.
  void runStrategy(const std::string& id);
  void stopStrategy(const std::string& id);
  void dismissMessage();

 private:
  const StrategyByMarket* find(const std::string& id) const;
  void show(HubMessage message);
  void fail(std::exception_ptr error, std::string name = {});
  void refreshPublished();
  void followLocks();
  void changed() { changes_.emit(state_); }

  ProviderContainer& container_;
  StrategyHubState state_;
  Broadcast<StrategyHubState> changes_;
  Subscription listSubscription_;
  Subscription importSubscription_;
  std::map<std::string, Subscription> lockSubscriptions_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

extern const Provider<std::shared_ptr<StrategyHubController>> strategyHubControllerProvider;

}  // namespace zedevid
