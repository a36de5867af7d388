/*
 * Keeps one state for the strategy hub and announces its changes through `changed()`. The list,
 * the locks and the import dialog flow in through subscriptions, while user actions go out to
 * services read from the container and come back as a message. Answers can arrive after the
 * controller is gone, so each service callback holds a weak pointer to `alive_` and tests it
 * before touching any member. An import runs in steps: a file becomes a preview, the user sets the
 * conflict mode and confirmations, then the import runs and its result stays until the step is
 * closed.
 */
#include "app/features/strategies/application/strategy_hub_controller.h"

#include "app/features/strategies/application/community_providers.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategies/application/strategy_library_providers.h"
#include "domain/core/crypto.h"
#include "domain/core/exceptions/app_exception.h"

namespace zedevid {

namespace {
constexpr const char* kDefaultStrategyName = "New Strategy";

// Raising the error and catching it again yields an exception pointer, the form `HubMessage`
// carries. Null comes back only if `raise()` returns without throwing.
std::exception_ptr asExceptionPtr(const AppExceptionPtr& error) {
  try {
    error->raise();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}
}  // namespace

StrategyHubController::StrategyHubController(ProviderContainer& container) : container_(container) {
  listSubscription_ = container_.listen(
      activeStrategiesProvider,
      [this](const AsyncValue<StrategyList>*, const AsyncValue<StrategyList>& next) {
        // Read anew with each announcement of the list; this controller has no listener of its own
        // on the user id.
        state_.signedIn = container_.read(strategyUserIdProvider).has_value();
        // A reload that still has the earlier list doesn't count as loading, so the rows stay on
        // screen while it runs.
        state_.loading = next.isLoading() && !next.hasValue();
        state_.listError = next.hasError() ? next.errorOrNull() : nullptr;
        // Without a value the old rows stay, so a failed read can show its error beside the last
        // known list.
        if (const auto* list = next.valueOrNull()) state_.strategies = list->items;
        // A delete question about a row that has left the list is withdrawn, since there is
        // nothing left to confirm.
        if (state_.pendingDelete && find(*state_.pendingDelete) == nullptr) state_.pendingDelete.reset();
        // Must come after the new rows are in place, because the locks to follow are taken from
        // them.
        followLocks();
        changed();
        refreshPublished();
      },
      true);
}

// Keeps one lock subscription per listed strategy. When the list goes from A, B to B, C, the one
// for B is carried over, C gets a new one, and A loses both its subscription and its lock mark.
void StrategyHubController::followLocks() {
  std::map<std::string, Subscription> kept;
  for (const auto& strategy : state_.strategies) {
    const std::string id = strategy.id();
    if (auto it = lockSubscriptions_.find(id); it != lockSubscriptions_.end()) {
      // Moving the subscription keeps the listener running, so a strategy that stays in the list
      // isn't listened to afresh at every change.
      kept.emplace(id, std::move(it->second));
      continue;
    }
    kept.emplace(id, container_.listen(
                         isStrategyLockedProvider(id),
                         [this, id](const AsyncValue<bool>*, const AsyncValue<bool>& next) {
                           const bool* locked = next.valueOrNull();
                           // No value, as while loading, leaves the mark as it was. A value equal
                           // to the mark is dropped too, so only a real change of the lock is
                           // announced.
                           if (locked == nullptr || *locked == (state_.lockedIds.count(id) > 0)) return;
                           if (*locked) {
                             state_.lockedIds.insert(id);
                           } else {
                             state_.lockedIds.erase(id);
                           }
                           changed();
                         },
                         true));
  }
  lockSubscriptions_ = std::move(kept);
  // Runs after the new map is in place, since that map decides which ids are still listed.
  std::erase_if(state_.lockedIds, [this](const std::string& id) { return lockSubscriptions_.count(id) == 0; });
}

StrategyHubController::~StrategyHubController() = default;

// The pointer leads into `state_.strategies` and holds only until the list is replaced or a row
// erased. Callers therefore copy the name, or the whole strategy, into what they hand to a
// callback.
const StrategyByMarket* StrategyHubController::find(const std::string& id) const {
  for (const auto& s : state_.strategies) {
    if (s.id() == id) return &s;
  }
  return nullptr;
}

// There is room for one message, so a new one replaces whatever was showing.
void StrategyHubController::show(HubMessage message) {
  state_.message = std::move(message);
  changed();
}

void StrategyHubController::fail(std::exception_ptr error, std::string name) {
  show(HubMessage{HubNotice::failed, std::move(error), std::move(name)});
}

void StrategyHubController::dismissMessage() {
  state_.message.reset();
  changed();
}

void StrategyHubController::refreshPublished() {
  // A failed read keeps the marks as they are: the list itself shows the store's failures.
  container_.read(myStrategyServiceProvider)
      ->fetchOwnPublishedIds([this, alive = std::weak_ptr<int>(alive_)](Result<std::set<std::string>> ids) {
        // This read follows every announcement of the list, so an unchanged set returns here
        // without a further announcement.
        if (alive.expired() || !ids || ids.value() == state_.publishedIds) return;
        state_.publishedIds = std::move(ids).value();
        changed();
      });
}

void StrategyHubController::createStrategy(const std::string& name, std::function<void(const std::string&)> created) {
  // One creation at a time: a second request before the first answer is ignored without a message.
  if (state_.creating) return;
  const auto user = container_.read(strategyUserIdProvider);
  if (!user) return show(HubMessage{HubNotice::createFailed, std::make_exception_ptr(UnauthenticatedException()), {}});
  StrategyByMarketChanges changes;
  // An empty name is stored as "New Strategy", and the messages below show that stored name.
  changes.name = name.empty() ? std::string(kDefaultStrategyName) : name;
  const StrategyByMarket strategy = StrategyByMarket::createDefault(uuidV4(), *user).copyWith(changes);
  state_.creating = true;
  changed();
  container_.read(myStrategyServiceProvider)
      ->createStrategyByMarket(strategy, [this, alive = std::weak_ptr<int>(alive_), name = strategy.name(),
                                   created = std::move(created)](Result<StrategyByMarket> saved) {
        if (alive.expired()) return;
        // Cleared before the outcome is looked at, so a failed creation can be tried again.
        state_.creating = false;
        if (!saved) return show(HubMessage{HubNotice::createFailed, asExceptionPtr(saved.error()), name});
        // Selects the id of the saved strategy as the service returned it. The selection and the
        // message are both set before `created` runs, so the caller's callback finds them in
        // place.
        container_.notifier(selectedStrategyIdProvider).select(saved.value().id());
        show(HubMessage{HubNotice::created, nullptr, name});
        if (created) created(saved.value().id());
      });
}

HubMessage importOutcomeMessage(const StrategyImportResult& result) {
  // Any failure makes the whole import read as failed: three imported and one failed gives
  // `importFailed` with the first message and a count of 1. Nothing imported and nothing failed
  // also reads as failed, with a count of 0 and no text. Two imported and none failed gives
  // `imported`.
  if (result.failedCount != 0 || result.importedCount < 1) {
    return HubMessage{HubNotice::importFailed, nullptr, result.messages.empty() ? std::string() : result.messages.front(),
                      result.failedCount};
  }
  return HubMessage{HubNotice::imported, nullptr, {}};
}

void StrategyHubController::exportStrategy(const std::string& id) {
  const StrategyByMarket* strategy = find(id);
  if (strategy == nullptr) return fail(std::make_exception_ptr(NotFoundException()));
  container_.read(strategyBackupServiceProvider)
      ->exportSingleStrategy(*strategy, [this, alive = std::weak_ptr<int>(alive_), name = strategy->name()](bool saved) {
        // False stands for a cancelled dialog as well as a failed export, so the notice says only
        // that nothing was exported.
        if (!alive.expired()) show(HubMessage{saved ? HubNotice::exported : HubNotice::notExported, nullptr, name});
      });
}

void StrategyHubController::backupAll() {
  container_.read(strategyBackupServiceProvider)
      ->exportAllStrategies(state_.strategies, [this, alive = std::weak_ptr<int>(alive_)](bool saved) {
        // A cancelled or failed backup says nothing: the backup service logs its own failure.
        if (!alive.expired() && saved) show(HubMessage{HubNotice::backupSaved, nullptr, {}});
      });
}

void StrategyHubController::importJson() {
  const auto picked = container_.read(strategyBackupServiceProvider)->pickJsonFile();
  if (picked) importFile(*picked);
}

void StrategyHubController::importFile(const PickedStrategyFile& file) {
  importPreview(StrategyBackupService::parseAndValidateJson(file.bytes, file.name));
}

void StrategyHubController::importPreview(StrategyImportPreview preview) {
  // A fresh dialog state for every file.
  importSubscription_ = Subscription();
  // The old subscription is ended in a statement of its own. Assigning the new one directly would
  // start the new listener while the old one still held the entry, and the last file's dialog
  // state could carry over.
  importSubscription_ = container_.listen(
      importStrategyControllerProvider,
      [this](const ImportDialogState*, const ImportDialogState& next) {
        state_.importState = next;
        changed();
      },
      true);
  // Each file starts unconfirmed and without a result, so a confirmation given for one file never
  // counts for the next.
  state_.importStep = ImportStep{std::move(preview), false, std::nullopt};
  state_.importState = container_.notifier(importStrategyControllerProvider).state();
  changed();
}

void StrategyHubController::setConflictMode(StrategyImportConflictMode mode) {
  // The mode is kept by the dialog's own entry and comes back into `state_.importState` through
  // the subscription made in `importPreview`.
  if (state_.importStep) container_.notifier(importStrategyControllerProvider).setConflictMode(mode);
}

void StrategyHubController::confirmTampered(bool confirmed) {
  if (!state_.importStep) return;
  state_.importStep->tamperedConfirmed = confirmed;
  changed();
}

void StrategyHubController::runImport() {
  // Needs an open step that allows importing and no import under way, so a second press during a
  // run does nothing.
  if (!state_.importStep || !state_.importStep->canImport() || state_.importState.isImporting) return;
  const auto user = container_.read(strategyUserIdProvider);
  if (!user) return fail(std::make_exception_ptr(UnauthenticatedException()));
  container_.notifier(importStrategyControllerProvider)
      .executeImport(*user, state_.importStep->preview,
                     [this, alive = std::weak_ptr<int>(alive_)](std::optional<StrategyImportResult> result) {
                       // With no step open when the answer comes, the result has nowhere to go and
                       // no message is shown.
                       if (alive.expired() || !state_.importStep) return;
                       // An answer without a result is announced but sets no message here.
                       if (!result) return changed();
                       state_.importStep->result = *result;
                       show(importOutcomeMessage(*result));
                     });
}

void StrategyHubController::closeImport() {
  state_.importStep.reset();
  importSubscription_ = Subscription();
  changed();
}

// The id goes to the service even when the row isn't listed; the name looked up here serves only
// the failure message. Success shows the name of the copy.
void StrategyHubController::duplicateStrategy(const std::string& id) {
  const StrategyByMarket* source = find(id);
  const std::string name = source ? source->name() : std::string();
  container_.read(myStrategyServiceProvider)
      ->duplicateStrategy(id, [this, alive = std::weak_ptr<int>(alive_), name](Result<StrategyByMarket> copy) {
        if (alive.expired()) return;
        if (!copy) return fail(asExceptionPtr(copy.error()), name);
        show(HubMessage{HubNotice::duplicated, nullptr, copy.value().name()});
      });
}

// The first half of a delete: it only marks the row, and nothing reaches the store before
// `confirmDelete`.
void StrategyHubController::requestDelete(const std::string& id) {
  if (find(id) == nullptr) return;
  state_.pendingDelete = id;
  changed();
}

void StrategyHubController::cancelDelete() {
  state_.pendingDelete.reset();
  changed();
}

void StrategyHubController::confirmDelete() {
  if (!state_.pendingDelete) return;
  // The id and name are copied first, because the mark is cleared next and the row may be gone
  // when the answer comes. Clearing the mark before the request makes a second confirmation do
  // nothing.
  const std::string id = *state_.pendingDelete;
  const StrategyByMarket* strategy = find(id);
  const std::string name = strategy ? strategy->name() : std::string();
  state_.pendingDelete.reset();
  changed();
  container_.read(myStrategyServiceProvider)
      ->deleteStrategyByMarket(id, [this, alive = std::weak_ptr<int>(alive_), id, name](Result<Unit> deleted) {
        if (alive.expired()) return;
        if (!deleted) {
          const auto error = asExceptionPtr(deleted.error());
          // A runner record keeps the row: the user stops and unloads the strategy first.
          if (dynamic_cast<const ForeignKeyViolationException*>(deleted.error().get()) != nullptr) {
            return show(HubMessage{HubNotice::deleteBlocked, error, name});
          }
          return fail(error, name);
        }
        // The store confirmed it: the row goes now, whether or not a change of the list follows.
        std::erase_if(state_.strategies, [&id](const StrategyByMarket& s) { return s.id() == id; });
        show(HubMessage{HubNotice::deleted, nullptr, name});
      });
}

void StrategyHubController::runStrategy(const std::string& id) {
  const StrategyByMarket* strategy = find(id);
  const auto user = container_.read(strategyUserIdProvider);
  // `controlRequested` is shared with `stopStrategy`, so while a start or stop of this strategy is
  // unanswered, neither can be sent again. A missing row or user also ends here, without a
  // message.
  if (strategy == nullptr || !user || state_.controlRequested.count(id) > 0) return;
  // A copy, because the list may be replaced while the request is prepared and `strategy` points
  // into it.
  const StrategyByMarket copy = *strategy;
  state_.controlRequested.insert(id);
  changed();
  container_.read(myStrategyServiceProvider)
      ->launchStrategy(copy, *user, [this, alive = std::weak_ptr<int>(alive_), id, name = copy.name()](Result<Unit> done) {
        if (alive.expired()) return;
        // Released on success and failure alike; otherwise a failed start would block every later
        // start or stop of this strategy.
        state_.controlRequested.erase(id);
        if (!done) return fail(asExceptionPtr(done.error()), name);
        show(HubMessage{HubNotice::started, nullptr, name});
      });
}

// Works like `runStrategy` but needs no user, since the service is given only the action and the
// id.
void StrategyHubController::stopStrategy(const std::string& id) {
  const StrategyByMarket* strategy = find(id);
  if (strategy == nullptr || state_.controlRequested.count(id) > 0) return;
  state_.controlRequested.insert(id);
  changed();
  container_.read(myStrategyServiceProvider)
      ->controlStrategy(StrategyControlAction::stop, id,
                        [this, alive = std::weak_ptr<int>(alive_), id, name = strategy->name()](Result<Unit> done) {
                          if (alive.expired()) return;
                          state_.controlRequested.erase(id);
                          if (!done) return fail(asExceptionPtr(done.error()), name);
                          show(HubMessage{HubNotice::stopped, nullptr, name});
                        });
}

// The mark changes only once the store has confirmed it, so a refused request never shows a
// strategy as published.
void StrategyHubController::setPublished(const std::string& id, bool published) {
  const StrategyByMarket* strategy = find(id);
  const std::string name = strategy ? strategy->name() : std::string();
  container_.read(myStrategyServiceProvider)
      ->setPublished(id, published, [this, alive = std::weak_ptr<int>(alive_), id, name, published](Result<Unit> stored) {
        if (alive.expired()) return;
        if (!stored) {
          fail(asExceptionPtr(stored.error()), name);
          // After a failure the marks are read again, so they follow what the store holds and not
          // what was asked for.
          return refreshPublished();
        }
        if (published) {
          state_.publishedIds.insert(id);
        } else {
          state_.publishedIds.erase(id);
        }
        show(HubMessage{published ? HubNotice::published : HubNotice::unpublished, nullptr, name});
      });
}

// Kept alive so that the rows, the open import step and a pending delete outlast the screens that
// show them.
const Provider<std::shared_ptr<StrategyHubController>> strategyHubControllerProvider(
    "strategyHubControllerProvider",
    // The list follows the store's stream, which follows the signed-in user.
    [](Ref& ref) { return std::make_shared<StrategyHubController>(ref.container()); },
    Lifetime::keepAlive);

}  // namespace zedevid
