/*
 * Deletes one indicator from a strategy together with the rules that read it, asking through the
 * screen when there are such rules. checkAndProcessDeletion() makes the early decisions on the
 * strategy it is given; remove() then works on a fresh read and is entered again after the read
 * and after each removed reason. A shared Run carries the progress between those callbacks and
 * reports true or false through done. The store is written in a fixed order: reasons, trigger
 * functions, then the indicator column. Store callbacks check a weak reference to alive_ before
 * they touch the guard, which may be gone by then.
 */
#include "app/features/strategy_editor/application/indicator_deletion_guard.h"

#include <cmath>
#include <set>

#include "app/core/errors/exception_text.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "domain/core/enum_traits.h"
#include "domain/core/number_text.h"
#include "domain/core/text.h"
#include "domain/logging/app_log.h"
#include "domain/logging/stack_trace.h"

namespace zedevid {

// The reasons that read the indicator, and the trigger functions that lose entries (as copies
// without them).
struct IndicatorDependents {
  // In the strategy's own order; Run::nextRemoval is an index into this list.
  std::vector<ReasonString> reasons;
  // Matched back to the originals by id when the column is written. Functions that lose nothing
  // are not listed.
  std::vector<TriggerFunctionString> triggerFunctions;
  bool any() const { return !reasons.empty() || !triggerFunctions.empty(); }
};

namespace {

constexpr std::string_view kGuardTag = "IndicatorDeletionGuard";

// Reads an id as exact text, then trimmed, then as a decimal number cut toward zero: " 12 " gives
// 12 and "12.9" gives 12 as well. Text that is no number, or not a finite one, gives none, which
// compares unequal to any id.
std::optional<std::int64_t> guardWholeNumber(const std::string& text) {
  if (auto exact = tryParseInt(text)) return exact;
  const std::string_view trimmed = trim(text);
  if (auto whole = tryParseInt(trimmed)) return whole;
  const auto number = tryParseDouble(trimmed);
  if (!number || !std::isfinite(*number)) return std::nullopt;
  return static_cast<std::int64_t>(std::trunc(*number));
}

// Tells whether one side of a comparison reads the indicator. The JSON under key is tried first,
// then the separate prefixed params. The second layout is also consulted when the JSON is present
// but names something else, so a hit in either one counts.
bool guardSourceReads(const ConditionParams& params, const std::string& key, const std::string& prefix,
                      std::int64_t indicatorId) {
  const std::string* text = params.find(key);
  if (text && !text->empty()) {
    try {
      const Json source = decodeJson(*text);
      if (source.is_object() && source.contains("type")) {
        // A type that is not text makes get() throw; the catch below turns that into a log line
        // and the older params are still tried.
        const std::string type = source.at("type").get<std::string>();
        if (toLowerAscii(type) == "indicator" && source.contains("indicatorId")) {
          const Json& id = source.at("indicatorId");
          std::optional<std::int64_t> read;
          if (id.is_number_integer()) {
            read = id.get<std::int64_t>();
          } else if (id.is_number()) {
            const double d = id.get<double>();
            // Caught a few lines below, so it ends only the JSON attempt and not the whole check.
            if (!std::isfinite(d)) throw FormatException("indicatorId has no integer value");
            read = static_cast<std::int64_t>(std::trunc(d));
          } else if (id.is_string()) {
            read = tryParseInt(id.get<std::string>());
          }
          // An id of another JSON kind, or text that is no whole number, leaves read empty, and an
          // empty optional does not equal an id.
          if (read == indicatorId) return true;
        }
      }
    } catch (const std::exception& error) {
      AppLog::d(std::string("Skipping non-JSON source param in guard: ") + error.what(), kGuardTag);
    }
  }
  const std::string* kind = params.find(prefix + "SourceType");
  // The short spelling is used only if the long key is absent. For prefix "left" that means
  // leftSourceType before lefttype, and further down leftIndicatorId before leftid.
  if (!kind) kind = params.find(prefix + "type");
  if (!kind || toLowerAscii(*kind) != "indicator") return false;
  const std::string* id = params.find(prefix + "IndicatorId");
  if (!id) id = params.find(prefix + "id");
  return id && guardWholeNumber(*id) == indicatorId;
}

// One reading condition in one composite is enough, because a reason is removed as a whole.
bool compositesRead(const ReasonCompositeMap::Composites& composites, std::int64_t indicatorId) {
  for (const auto& composite : composites) {
    for (const auto& [key, atomic] : composite.children()) {
      if (isIndicatorUsedInAtomic(atomic, indicatorId)) return true;
    }
  }
  return false;
}

// Tells whether a deal ticket takes its stop loss or take profit from this kind of indicator.
// parabolicSar is tested on the stop loss alone, and kinds not listed here do not block a
// deletion. A new ticket type based on an indicator needs its own case.
bool ticketNeeds(IndicatorName kind, const DealTicketSettings& ticket) {
  switch (kind) {
    case IndicatorName::atrBands:
      return ticket.stopLossType() == StopLossType::atrBands || ticket.takeProfitType() == TakeProfitType::atrBands;
    case IndicatorName::chandelierExit:
      return ticket.stopLossType() == StopLossType::chandelierExit ||
             ticket.takeProfitType() == TakeProfitType::chandelierExit;
    case IndicatorName::superTrend:
      return ticket.stopLossType() == StopLossType::superTrend || ticket.takeProfitType() == TakeProfitType::superTrend;
    case IndicatorName::parabolicSar:
      return ticket.stopLossType() == StopLossType::parabolicSar;
    default:
      return false;
  }
}

// Splits the work in two: reasons of the strategy itself are collected for removal one by one,
// while a trigger function is collected as a copy without the reading entries. A function that
// loses all its entries is still listed, with an empty map, and so is not deleted itself.
IndicatorDependents dependentsOf(const StrategyByMarket& strategy, std::int64_t indicatorId) {
  IndicatorDependents found;
  for (const auto& [reason, composites] : strategy.strategyReasonStringAndCompositeList()) {
    if (compositesRead(composites, indicatorId)) found.reasons.push_back(reason);
  }
  for (const auto& function : strategy.triggerFunctions()) {
    ReasonCompositeMap kept;
    bool lost = false;
    for (const auto& [reason, composites] : function.strategyReasons()) {
      if (compositesRead(composites, indicatorId)) {
        lost = true;
      } else {
        kept.set(reason, composites);
      }
    }
    if (lost) found.triggerFunctions.push_back(function.copyWith(std::move(kept)));
  }
  return found;
}

// Copies the strategy with only its indicator list replaced.
StrategyByMarket withIndicators(const StrategyByMarket& strategy, std::vector<IndicatorSettings> list) {
  StrategyByMarketChanges changes;
  changes.indicatorSettings = std::move(list);
  return strategy.copyWith(changes);
}

}  // namespace

namespace indicator_deletion_texts {

// As in the texts below, English serves every language other than French and Russian.
std::string inUseTitle(Language l) {
  return l == Language::fr ? "Indicateur en cours d'utilisation" : l == Language::ru ? "Используемый индикатор" : "Indicator in Use";
}

// kind is put into the sentence as passed; the caller gives the enum name, not the display name
// used in the success message.
std::string inUseMessage(Language l, const std::string& kind) {
  if (l == Language::fr) {
    return "Cet indicateur (" + kind +
           ") est actuellement utilisé par les paramètres de votre ticket d'ordre (Deal Ticket). Veuillez modifier les "
           "paramètres de Stop Loss / Take Profit de votre ticket d'ordre pour cesser de l'utiliser avant de supprimer "
           "cet indicateur.";
  }
  if (l == Language::ru) {
    return "Этот индикатор (" + kind +
           ") в данный момент используется в настройках торгового тикета. Пожалуйста, измените параметры Стоп-лосс / "
           "Тейк-профит в торговом тикете, чтобы прекратить его использование перед удалением индикатора.";
  }
  return "This indicator (" + kind +
         ") is currently used by your Deal Ticket settings. Please change your Deal Ticket Stop Loss / Take Profit "
         "settings to stop using it before removing this indicator.";
}

std::string ok(Language l) { return l == Language::ru ? "ОК" : "OK"; }

std::string dependentTitle(Language l) {
  return l == Language::fr   ? "Supprimer l'indicateur en cours d'utilisation"
         : l == Language::ru ? "Удалить используемый индикатор"
                             : "Delete Indicator in Use";
}

std::string dependentMessage(Language l) {
  if (l == Language::fr) {
    return "Cet indicateur est utilisé dans les motifs de votre stratégie. Souhaitez-vous supprimer tous les motifs "
           "associés et supprimer l'indicateur, ou annuler ?";
  }
  if (l == Language::ru) {
    return "Этот индикатор используется в правилах Вашей стратегии. Вы хотите удалить все связанные правила и удалить "
           "индикатор или отменить действие?";
  }
  return "This indicator is used in your strategy reasons. Do you want to remove all linked reasons and delete the "
         "indicator, or cancel?";
}

std::string cancel(Language l) { return l == Language::fr ? "Annuler" : l == Language::ru ? "Отмена" : "Cancel"; }

std::string removeReasons(Language l) {
  return l == Language::fr ? "Supprimer les motifs" : l == Language::ru ? "Удалить правила" : "Remove Reasons";
}

std::string removed(Language l, const std::string& name) {
  return name + (l == Language::fr ? " supprimé avec succès" : l == Language::ru ? " успешно удален" : " removed successfully");
}

}  // namespace indicator_deletion_texts

// Checks the param names first, then the two sources of a compare-values row. A condition without
// params reads nothing.
bool isIndicatorUsedInAtomic(const AtomicConditionsString& atomic, std::int64_t indicatorId) {
  if (!atomic.params()) return false;
  const ConditionParams& params = *atomic.params();
  for (const auto& [key, value] : params) {
    std::string k;
    for (char c : key) {
      // Dropping "_" and "-" and lowercasing lets one test cover several spellings:
      // "left_indicator-Id" becomes "leftindicatorid", which ends in "indicatorid". The cast to
      // unsigned char is needed because tolower is undefined for negative char values.
      if (c != '_' && c != '-') k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if ((endsWith(k, "indicatorid") || k == "indicator" || k == "indicatorref") && !value.empty() &&
        guardWholeNumber(value) == indicatorId) {
      return true;
    }
  }
  // Only this condition keeps indicator ids inside JSON sources or under keys such as leftid,
  // which the scan above does not recognise.
  if (atomic.name() != "CompareValuesCondition") return false;
  return guardSourceReads(params, "source1", "left", indicatorId) ||
         guardSourceReads(params, "source2", "right", indicatorId);
}

// Callbacks hold this through a shared_ptr, so it outlives the call that created it and, if need
// be, the guard.
struct IndicatorDeletionGuard::Run {
  std::shared_ptr<IndicatorDeletionScreen> screen;
  IndicatorSettings settings;
  std::string strategyId;
  std::string epic;
  std::function<void(bool)> done;
  // Set once the user agrees, so the check on the fresh read does not ask a second time.
  bool confirmed = false;
  // Empty until the read has come back; remove() uses that to tell its first pass from later ones.
  std::optional<StrategyByMarket> fresh;
  // Worked out from fresh, not from the strategy the caller passed in.
  IndicatorDependents dependents;
  std::size_t nextRemoval = 0;
  // Keeps later passes of remove() from setting the optimistic override again.
  bool overridden = false;

  void answer(bool value) {
    // The callback runs from a local, so it stays valid even if it drops the last reference to
    // this Run. An empty done is skipped.
    if (auto d = std::move(done)) d(value);
  }
};

// done gets false when nothing was deleted because of a refusal, a cancel or a closed screen. The
// settings and the strategy's keys are copied into the Run, since the references need not last
// until the callbacks come.
void IndicatorDeletionGuard::checkAndProcessDeletion(std::shared_ptr<IndicatorDeletionScreen> screen,
                                                     const IndicatorSettings& settings, const StrategyByMarket& strategy,
                                                     std::function<void(bool)> done) {
  auto run = std::make_shared<Run>();
  run->screen = std::move(screen);
  run->settings = settings;
  run->strategyId = strategy.id();
  run->epic = strategy.epic();
  run->done = std::move(done);
  if (!run->screen->isShown()) return run->answer(false);
  // With the id "none" there is nothing to read or write in the store, so the answer is true
  // straight away.
  if (strategy.id() == "none") return run->answer(true);

  const Language language = run->screen->language();
  std::size_t sameKind = 0;
  for (const auto& s : strategy.indicatorSettings()) sameKind += s.indicatorName == settings.indicatorName;
  // A ticket blocks the deletion only if this is the last indicator of its kind. With two atrBands
  // in the list sameKind is 2, the other one can still serve the ticket, and this check is
  // skipped.
  if (sameKind <= 1) {
    for (const auto& ticket : strategy.properties().dealTickets()) {
      if (!ticketNeeds(settings.indicatorName, ticket)) continue;
      if (!run->screen->isShown()) return run->answer(false);
      const std::string kind(enumName(settings.indicatorName));
      // This dialog offers no way to continue: closing it answers false, and the ticket has to be
      // changed first.
      run->screen->showIndicatorInUse(indicator_deletion_texts::inUseTitle(language),
                                      indicator_deletion_texts::inUseMessage(language, kind),
                                      indicator_deletion_texts::ok(language), [run] { run->answer(false); });
      return;
    }
  }

  // The capture of this is usable only while alive_ exists, so the weak reference is tested before
  // remove() is called. Run needs no such test because it is owned by the lambda.
  auto proceed = [this, run, alive = std::weak_ptr<int>(alive_)] {
    if (alive.expired()) return run->answer(false);
    remove(run);
  };
  // A first look at the caller's copy. Without dependents it goes on with confirmed still false,
  // which lets remove() ask if the fresh read shows some after all.
  if (!dependentsOf(strategy, settings.id).any()) return proceed();
  if (!run->screen->isShown()) return run->answer(false);
  run->screen->confirmRemoveReasons(indicator_deletion_texts::dependentTitle(language),
                                    indicator_deletion_texts::dependentMessage(language),
                                    indicator_deletion_texts::cancel(language),
                                    indicator_deletion_texts::removeReasons(language),
                                    [run, proceed](bool confirmed) {
                                      if (!confirmed) return run->answer(false);
                                      run->confirmed = true;
                                      proceed();
                                    });
}

// Works as a chain of steps: each pass starts at most one store call and returns, and the fields
// of run tell the next pass where to continue. The indicator's own column goes last, so a run that
// stops earlier leaves the indicator in place for rules that still read it.
void IndicatorDeletionGuard::remove(std::shared_ptr<Run> run) {
  std::weak_ptr<int> alive = alive_;
  if (!run->fresh) {
    // Rules written while the dialog was open count too.
    store_->getFullStrategyByMarket(run->strategyId, [this, run, alive](Result<std::optional<StrategyByMarket>> read) {
      if (alive.expired()) return run->answer(false);
      if (read.isFailure()) return fail(run, read.error());
      // A successful read that holds no strategy is treated as an error too.
      if (!read.value()) return fail(run, std::make_shared<const NotFoundException>());
      run->fresh = read.value();
      run->dependents = dependentsOf(*run->fresh, run->settings.id);
      // Asks only if the user has not agreed before. After an earlier yes, dependents that appear
      // first in this read are removed without another question.
      if (run->dependents.any() && !run->confirmed) {
        if (!run->screen->isShown()) return run->answer(false);
        const Language l = run->screen->language();
        run->screen->confirmRemoveReasons(indicator_deletion_texts::dependentTitle(l),
                                          indicator_deletion_texts::dependentMessage(l),
                                          indicator_deletion_texts::cancel(l), indicator_deletion_texts::removeReasons(l),
                                          [this, run, alive](bool confirmed) {
                                            if (!confirmed || alive.expired()) return run->answer(false);
                                            run->confirmed = true;
                                            // fresh is set by now, so this pass skips the read and
                                            // goes on to the override.
                                            remove(run);
                                          });
        return;
      }
      remove(run);
    });
    return;
  }

  if (!run->overridden) {
    std::vector<IndicatorSettings> remaining;
    for (const auto& s : run->fresh->indicatorSettings()) {
      if (s.id != run->settings.id) remaining.push_back(s);
    }
    // Only the indicator list changes here; the reasons stay in the optimistic copy until the
    // store has been reloaded.
    const StrategyByMarket optimistic = withIndicators(*run->fresh, remaining);
    // The same copy is set under the id and, where there is one, the epic, so readers by either
    // key agree. Both overrides must be cleared together, as the success path and fail() do.
    container_.notifier(strategyOverrideProvider(StrategyOverrideKey::ofId(run->strategyId))).setOverride(optimistic);
    if (!run->epic.empty()) container_.notifier(strategyOverrideProvider(StrategyOverrideKey::ofEpic(run->epic))).setOverride(optimistic);
    run->overridden = true;
  }

  if (run->nextRemoval < run->dependents.reasons.size()) {
    // The index moves on before the call, so the next pass takes the following reason. With two
    // reasons the passes use 0 and 1; then nextRemoval is 2 and the code falls through to the
    // columns.
    const std::string reasonId = run->dependents.reasons[run->nextRemoval++].id();
    store_->removeReasonString(run->strategyId, reasonId, [this, run, alive](Result<Unit> removed) {
      if (alive.expired()) return run->answer(false);
      if (removed.isFailure()) return fail(run, removed.error());
      remove(run);
    });
    return;
  }

  // The last step, kept in a lambda because it runs either directly or after the trigger functions
  // are written.
  auto writeIndicators = [this, run, alive] {
    Json column = Json::object();
    for (const auto& s : run->fresh->indicatorSettings()) {
      // The column is rebuilt from the remaining indicators, keyed by id as text. With ids 3 and 7
      // and 7 being deleted, the object holds only "3".
      if (s.id != run->settings.id) column[std::to_string(s.id)] = s.toMap();
    }
    store_->updateStrategyByMarketByField(
        run->strategyId, {"indicator_settings", std::move(column)}, [this, run, alive](Result<Unit> written) {
          if (alive.expired()) return run->answer(false);
          if (written.isFailure()) return fail(run, written.error());
          // The overrides go before the providers are invalidated, so the optimistic copy does not
          // hide the reloaded strategy.
          container_.notifier(strategyOverrideProvider(StrategyOverrideKey::ofId(run->strategyId))).clearOverride();
          if (!run->epic.empty()) container_.notifier(strategyOverrideProvider(StrategyOverrideKey::ofEpic(run->epic))).clearOverride();
          container_.invalidate(activeStrategyByMarketProvider(run->epic));
          container_.invalidate(fullStrategyProvider(run->strategyId));
          container_.invalidate(strategyByMarketInitPanelWidgetProvider(run->strategyId));
          // A screen closed in the meantime only loses the message; the deletion is done and still
          // answers true.
          if (run->screen->isShown()) {
            run->screen->showSuccess(indicator_deletion_texts::removed(
                run->screen->language(), std::string(displayName(run->settings.indicatorName))));
          }
          run->answer(true);
        });
  };

  if (run->dependents.triggerFunctions.empty()) return writeIndicators();
  // From the fresh read, without the entries the removals above already dropped.
  std::set<std::string> removedIds;
  // fresh was read before the reasons were removed, so writing its entries back unfiltered would
  // bring the removed ones back.
  for (const auto& reason : run->dependents.reasons) removedIds.insert(reason.id());
  Json list = Json::array();
  for (const auto& function : run->fresh->triggerFunctions()) {
    // The list holds every function, changed or not, because it is written as the whole column.
    // The trimmed copy takes the original's place where the ids agree.
    const TriggerFunctionString* chosen = &function;
    for (const auto& copy : run->dependents.triggerFunctions) {
      if (copy.id() == function.id()) chosen = &copy;
    }
    ReasonCompositeMap kept;
    for (const auto& [reason, composites] : chosen->strategyReasons()) {
      if (!removedIds.count(reason.id())) kept.set(reason, composites);
    }
    list.push_back(chosen->copyWith(std::move(kept)).toMap());
  }
  store_->updateStrategyByMarketByField(run->strategyId, {"trigger_functions", std::move(list)},
                                        [this, run, alive, writeIndicators](Result<Unit> written) {
                                          if (alive.expired()) return run->answer(false);
                                          if (written.isFailure()) return fail(run, written.error());
                                          // Started only after this write has succeeded, which
                                          // keeps the indicator column last.
                                          writeIndicators();
                                        });
}

// The common end of a failed run: the optimistic view is withdrawn first, then the error is
// logged, shown if the screen is still there, and answered with false. It uses the container, so
// callers test alive beforehand.
void IndicatorDeletionGuard::fail(std::shared_ptr<Run> run, const AppExceptionPtr& error) {
  container_.notifier(strategyOverrideProvider(StrategyOverrideKey::ofId(run->strategyId))).clearOverride();
  if (!run->epic.empty()) container_.notifier(strategyOverrideProvider(StrategyOverrideKey::ofEpic(run->epic))).clearOverride();
  // A failure may arrive without an exception object; a general one then takes its place so there
  // is a text to log and show.
  const AppExceptionPtr shown = error ? error : std::make_shared<const GeneralException>();
  AppLog::e(std::string("Guard Exception: Error processing deletion: ") + shown->toString(), kGuardTag,
            shown->toString(), currentStackTrace());
  if (run->screen->isShown()) run->screen->showError(getExceptionString(*shown, run->screen->language()));
  run->answer(false);
}

namespace {

// The strategy store behind the guard's calls.
class StoreDeletionCalls : public IndicatorDeletionStore {
 public:
  StoreDeletionCalls(std::shared_ptr<StrategyByMarketRepository> strategies, std::shared_ptr<ReasonStringService> reasons)
      : strategies_(std::move(strategies)), reasons_(std::move(reasons)) {}
  // Brings the repository's Outcome into the Result form the guard expects; a failed read passes
  // through strategyFailure().
  void getFullStrategyByMarket(const std::string& strategyId, GuardDone<std::optional<StrategyByMarket>> done) override {
    strategies_->getFullStrategyByMarket(strategyId, [done](Outcome<std::optional<StrategyByMarket>> read) {
      if (read) return done(Result<std::optional<StrategyByMarket>>::success(std::move(read).value()));
      done(Result<std::optional<StrategyByMarket>>::failure(strategyFailure(read.error())));
    });
  }
  void removeReasonString(const std::string& strategyId, const std::string& reasonId, GuardDone<Unit> done) override {
    // This service takes the guard's callback as it is, so nothing has to be converted.
    reasons_->removeReasonString(strategyId, reasonId, std::move(done));
  }
  void updateStrategyByMarketByField(const std::string& strategyId, const std::pair<std::string, Json>& column,
                                     GuardDone<Unit> done) override {
    strategies_->updateStrategyByMarketByField(strategyId, column, [done](std::exception_ptr error) {
      // A null exception_ptr means the write succeeded.
      if (!error) return done(Result<Unit>::success({}));
      done(Result<Unit>::failure(strategyFailure(error)));
    });
  }

 private:
  std::shared_ptr<StrategyByMarketRepository> strategies_;
  std::shared_ptr<ReasonStringService> reasons_;
};

}  // namespace

const Provider<std::shared_ptr<IndicatorDeletionStore>> indicatorDeletionStoreProvider(
    "indicatorDeletionStoreProvider",
    [](Ref& ref) -> std::shared_ptr<IndicatorDeletionStore> {
      return std::make_shared<StoreDeletionCalls>(ref.watch(strategyByMarketRepositoryProvider),
                                                  ref.watch(strategyReasonStringServiceProvider));
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<IndicatorDeletionGuard>> indicatorDeletionGuardProvider(
    "indicatorDeletionGuardProvider",
    [](Ref& ref) {
      // The guard takes its store from the provider above, so replacing that provider changes
      // where deletions are written without touching the guard.
      return std::make_shared<IndicatorDeletionGuard>(ref.container(), ref.watch(indicatorDeletionStoreProvider));
    },
    Lifetime::keepAlive);

}  // namespace zedevid
