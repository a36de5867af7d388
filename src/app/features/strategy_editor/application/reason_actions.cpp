/*
 * Applies the editor's edits of reasons and their composite conditions to two copies of a
 * strategy: the rows in the live engine and the rows in the store. Where the engine changes first,
 * a failed write undoes the change there; where the store goes first, the engine follows only
 * after a good write. Store answers arrive through callbacks, so each one carries its own copy of
 * the action context and asks it before it shows a message or touches the engine. Enable,
 * inversion, deal ticket, delete and bulk edits go through the builder controller, which looks
 * after the engine itself and leaves only messages and chip state to this code.
 */
#include "app/features/strategy_editor/application/reason_actions.h"
#include "app/features/strategy_editor/domain/default_item_names.h"

#include <algorithm>
#include <utility>

#include "app/core/errors/exception_text.h"
#include "domain/conditions/reason.h"
#include "domain/conditions/strategy_condition_parser.h"
#include "domain/core/crypto.h"
#include "domain/core/enum_traits.h"
#include "domain/core/text.h"
#include "domain/engine/trade_controller.h"

namespace zedevid {

namespace {

// Each entry holds the English, French and Russian text, in that order. The ones that report an
// error are prefixes: the error text is appended directly, so they must keep their closing colon
// and space.
constexpr Tr kRaReasonAdded{"Reason added successfully", "Raison ajoutée avec succès", "Причина успешно добавлена"};
constexpr Tr kRaErrorAddingReason{"Error adding reason: ", "Erreur lors de l'ajout de la raison : ",
                                "Ошибка при добавлении причины: "};
constexpr Tr kRaErrorAddingComposites{"Error adding composite conditions: ",
                                    "Erreur lors de l'ajout des conditions composites : ",
                                    "Ошибка при добавлении составных условий: "};
constexpr Tr kRaMoveFailed{"Failed to move reason: ", "Échec du déplacement du motif : ", "Не удалось переместить причину: "};
constexpr Tr kRaReasonUpdated{"Reason updated successfully", "Raison mise à jour avec succès", "Причина успешно обновлена"};
constexpr Tr kRaErrorUpdatingReason{"Error updating reason: ", "Erreur lors de la mise à jour de la raison : ",
                                  "Ошибка при обновлении причины: "};
constexpr Tr kRaReasonDeleted{"Reason deleted successfully", "Raison supprimée avec succès", "Причина успешно удалена"};
constexpr Tr kRaErrorDeletingReason{"Error deleting reason: ", "Erreur lors de la suppression de la raison : ",
                                  "Ошибка при удалении причины: "};
constexpr Tr kRaConditionDeleted{"Condition deleted successfully", "Condition supprimée avec succès", "Условие успешно удалено"};
constexpr Tr kRaErrorDeletingComposite{"Error deleting composite condition: ",
                                     "Erreur lors de la suppression de la condition composite : ",
                                     "Ошибка удаления составного условия: "};
constexpr Tr kRaCopiedToClose{"Composite Condition added to close conditions successfully",
                            "Condition composite ajoutée aux conditions de clôture avec succès",
                            "Составное условие успешно добавлено в условия закрытия"};
constexpr Tr kRaErrorCopyToClose{"Error adding condition to close conditions: ",
                               "Erreur lors de l'ajout de la condition aux conditions de clôture : ",
                               "Ошибка при добавлении условия в условия закрытия: "};
constexpr Tr kRaTemplateApplied{"Template applied successfully", "Modèle appliqué avec succès", "Шаблон успешно применен"};
constexpr Tr kRaAllUpdated{"All reasons updated successfully", "Toutes les raisons ont été mises à jour avec succès",
                         "Все причины успешно обновлены"};
constexpr Tr kRaErrorUpdatingReasons{"Error updating reasons: ", "Erreur lors de la mise à jour des raisons : ",
                                   "Ошибка при обновлении причин: "};

// A failed result may carry no error object; the text is then empty and the message ends after its
// prefix.
std::string raErrorText(const AppExceptionPtr& error, Language language) {
  return error ? getExceptionString(*error, language) : std::string();
}

// Returns a plain reference that owns nothing: the store stays alive because its provider is
// keepAlive in the container.
StrategyBuilderStore& raStore(ProviderContainer& container) { return *container.read(strategyBuilderStoreProvider); }
StrategyBuilderController& raBuilder(ProviderContainer& container) {
  return container.notifier(strategyBuilderControllerProvider);
}

// Puts the engine's rows back to `rows` and rebuilds.
void raRestore(TradeController& engine, const ReasonCompositeMap& rows) {
  // The rows must be in place before initStrategies(), which rebuilds the running reasons from
  // them.
  engine.conditionParser().setReasonStrings(rows);
  engine.initStrategies();
}

// Wraps one atomic condition in a composite. The expression "0" and the child key "0" have to
// match, as the expression refers to its child by that key.
CompositeConditionString raDefaultComposite(const std::string& name, const std::string& condition,
                                          ConditionParams params) {
  AtomicConditionsString::Fields a;
  a.name = condition;
  // A condition without parameters leaves the field unset instead of storing an empty map.
  if (!params.empty()) a.params = std::move(params);
  CompositeConditionString::Fields f;
  // Composites are later removed and deleted by id, so two reasons built from the same defaults
  // must not share one.
  f.id = uuidV4();
  f.name = name;
  f.expressionString = "0";
  f.children = {{"0", AtomicConditionsString(a)}};
  return CompositeConditionString(std::move(f));
}

// The builder controller's single-column writes answer the same messages.
BuilderDone<Unit> raReportUpdate(const EditorActionContext& context) {
  // The context is captured by value because the answer can come after the caller's context has
  // gone. No engine work belongs here: the controller has updated the engine before it calls this.
  return [context](Result<Unit> r) {
    if (r.isSuccess()) {
      context.message(kRaReasonUpdated.str(context.language), false);
    } else {
      context.message(kRaErrorUpdatingReason.str(context.language) + raErrorText(r.error(), context.language), true);
    }
  };
}

}  // namespace

// A close reason gets two composites, other categories three. Each call makes new ids, so call it
// once per reason and hand the same vector to the engine and the store; a second call would give
// the two copies different ids.
std::vector<CompositeConditionString> defaultReasonComposites(ReasonCategory category) {
  std::vector<CompositeConditionString> out{
      raDefaultComposite("CandleFullTimePassed", "CandleXTimePassed", ConditionParams{{"value", "1"}}),
      raDefaultComposite("IsInSelectedTime", "IsInSelectedTime", {})};
  // A close reason that asks for a flat position could never close one.
  if (category != ReasonCategory::close) {
    out.push_back(raDefaultComposite("CurrentDealDirectionIsNone", "CurrentDealDirectionIsNone", {}));
  }
  return out;
}

// Runs in three steps: the engine takes the reason with its composites, the store takes the reason
// row, and then the store takes the composites under that reason's id. A failure in either write
// puts the engine's rows back to the copy taken before the first step. Each way out reports a
// message and then calls finish.
void showCreateReasonAction(const std::string& strategyId, ReasonCategory category, const EditorActionContext& context,
                            std::function<void(bool)> setLoading, bool reasonWithComposite,
                            ProviderContainer& container, TradeController& engine,
                            std::optional<std::vector<CompositeConditionString>> customComposites,
                            std::optional<std::string> customName) {
  if (setLoading) setLoading(true);
  // Copied into the callbacks so that every exit ends the loading state. The check matters because
  // setLoading may belong to an element that has gone by then.
  auto finish = [context, setLoading] {
    if (context.isShown() && setLoading) setLoading(false);
  };
  ReasonString::Fields f;
  f.id = uuidV4();
  // An empty custom name counts as none, so a reason does not start with a blank name.
  f.reason = customName && !customName->empty() ? *customName : kNewReasonName.str(context.language);
  f.category = category;
  f.isEnable = false;
  f.invertedType = InvertedType::isNotInverted;
  const ReasonString reason(std::move(f));
  // Must be taken before the engine is changed, since it is what a failed write restores. An
  // engine without rows yields an empty map, so the roll-back then sets an empty map too.
  const ReasonCompositeMap snapshot = engine.conditionParser().reasonStrings().value_or(ReasonCompositeMap{});
  // A custom list wins over the flag even when it is empty: an empty customComposites with
  // reasonWithComposite set still creates a reason without conditions.
  std::vector<CompositeConditionString> composites =
      customComposites ? *customComposites : reasonWithComposite ? defaultReasonComposites(category) : std::vector<CompositeConditionString>{};
  // The parser can refuse the reason by throwing. Nothing has been written to the store at this
  // point, so the action can simply end.
  try {
    engine.conditionParser().addStrategyReasonString(composites, reason);
  } catch (const std::exception& error) {
    context.message(kRaErrorAddingReason.str(context.language) + getExceptionString(&error, context.language), true);
    finish();
    return;
  }
  // The callbacks outlive this call and hold plain pointers. The engine is used only after
  // engineLives() says so; the container has to outlive the writes.
  TradeController* e = &engine;
  ProviderContainer* c = &container;
  raStore(container).setReasonString(
      strategyId, reason, [context, snapshot, composites, strategyId, reason, e, c, finish](Result<ReasonString> saved) {
        if (saved.isFailure()) {
          if (context.engineLives()) raRestore(*e, snapshot);
          context.message(kRaErrorAddingReason.str(context.language) + raErrorText(saved.error(), context.language), true);
          finish();
          return;
        }
        // Without composites the reason row is the whole job, and a second write with an empty
        // list is skipped.
        if (composites.empty()) {
          context.message(kRaReasonAdded.str(context.language), false);
          finish();
          return;
        }
        // Starts only once the reason row is stored, because the composites are filed under its
        // id.
        raStore(*c).setCompositeConditionStringList(
            strategyId, composites, reason.id(),
            [context, snapshot, e, finish](Result<std::vector<CompositeConditionString>> stored) {
              if (stored.isSuccess()) {
                context.message(kRaReasonAdded.str(context.language), false);
              } else {
                if (context.engineLives()) raRestore(*e, snapshot);
                context.message(kRaErrorAddingComposites.str(context.language) + raErrorText(stored.error(), context.language),
                                true);
              }
              finish();
            });
      });
}

// Changes the engine at once, so the move shows before the store answers, and repeats the same two
// engine calls with the old reason if the write fails.
void showMoveReasonToCategoryAction(const std::string& strategyId, const EditorActionContext& context,
                                    const Reason& reason, ProviderContainer& container, ReasonCategory category,
                                    TradeController& engine) {
  // Dropping a reason on its own category does nothing: no write, no rebuild and no message.
  if (reason.category() == category) return;
  // A full copy is needed, as the caller's reference may point at a reason of the engine that the
  // update below replaces, while the roll-back runs much later.
  const Reason before = reason;
  Reason::Fields f = reason.fields();
  f.category = category;
  const Reason moved(reason.compositeConditions(), f);
  const std::string reasonId = reason.id();
  engine.updateStrategyReason(moved, reasonId);
  engine.initStrategies();
  TradeController* e = &engine;
  // Writes a single column, so edits of the row's other columns are not overwritten by this copy
  // of the reason.
  raStore(container).updateReasonString(
      strategyId, {"category", std::string(enumName(category))}, reasonId,
      [context, before, reasonId, category, e](Result<Unit> r) {
        const Language l = context.language;
        if (r.isSuccess()) {
          const std::string name = "\"" + before.reason() + "\"";
          // The target is the enum's name in capitals and is the same in the three languages: if
          // enumName gives "close", a reason called Dip reads: Moved "Dip" to CLOSE.
          const std::string target = toUpperAscii(std::string(enumName(category)));
          context.message(l == Language::fr   ? name + " déplacé vers " + target
                          : l == Language::ru ? "Перемещено " + name + " в " + target
                                              : "Moved " + name + " to " + target,
                          false);
          return;
        }
        if (context.engineLives()) {
          e->updateStrategyReason(before, reasonId);
          e->initStrategies();
        }
        context.message(kRaMoveFailed.str(l) + raErrorText(r.error(), l), true);
      });
}

// The controller writes to the store first and changes the engine only after success, so there is
// nothing to roll back here.
void showToggleReasonEnableAction(const std::string& strategyId, const EditorActionContext& context,
                                  const Reason& reason, ProviderContainer& container, TradeController& engine,
                                  bool enabled) {
  raBuilder(container).updateReasonEnable(strategyId, enabled, reason, reason.id(), engine, raReportUpdate(context));
}

// Same path as the enable switch; success and failure use the same two messages.
void showChangeReasonInvertedTypeAction(const std::string& strategyId, const EditorActionContext& context,
                                        InvertedType inverted, const Reason& reason, ProviderContainer& container,
                                        TradeController& engine) {
  raBuilder(container).updateReasonInvertedType(strategyId, inverted, reason, reason.id(), engine, raReportUpdate(context));
}

// An empty dealTicketId is a real value here: it clears the reason's own ticket, and the
// controller stores it as null.
void showChangeReasonDealTicketAction(const std::string& strategyId, const EditorActionContext& context,
                                      std::optional<std::string> dealTicketId, const Reason& reason,
                                      ProviderContainer& container, TradeController& engine) {
  raBuilder(container).updateReasonDealTicketId(strategyId, std::move(dealTicketId), reason, reason.id(), engine,
                                              raReportUpdate(context));
}

// The controller takes the reason out of the engine before the write and puts it back on failure;
// this callback only reports the outcome.
void showDeleteReasonAction(const std::string& strategyId, const EditorActionContext& context,
                            const std::string& reasonId, ProviderContainer& container, TradeController& engine) {
  raBuilder(container).removeReason(strategyId, reasonId, engine, [context](Result<Unit> r) {
    if (r.isSuccess()) {
      context.message(kRaReasonDeleted.str(context.language), false);
    } else {
      context.message(kRaErrorDeletingReason.str(context.language) + raErrorText(r.error(), context.language), true);
    }
  });
}

// Success is silent, and only a failure gives a message. The engine keeps the old name until the
// write has succeeded, so a refused name needs no roll-back.
void saveReasonName(const std::string& strategyId, const EditorActionContext& context, const Reason& reason,
                    const std::string& name, ProviderContainer& container, TradeController& engine) {
  Reason::Changes changes;
  changes.reason = name;
  const Reason renamed = reason.copyWith(changes);
  const std::string reasonId = reason.id();
  TradeController* e = &engine;
  raStore(container).updateReasonString(strategyId, {"reason", name}, reasonId,
                                      [context, renamed, reasonId, e](Result<Unit> r) {
                                        if (r.isSuccess()) {
                                          if (context.engineLives()) e->updateStrategyReason(renamed, reasonId);
                                          return;
                                        }
                                        context.message(kRaErrorUpdatingReason.str(context.language) +
                                                            raErrorText(r.error(), context.language),
                                                        true);
                                      });
}

// The composite leaves the engine first. The engine needs both the composite's id and its reason's
// id to find it, while the store call gets along with the strategy and the composite.
void showDeleteCompositeAction(const std::string& strategyId, const EditorActionContext& context,
                               const std::string& reasonId, const std::string& compositeId,
                               ProviderContainer& container, TradeController& engine) {
  // Taken before the removal, because the failure branch rebuilds the engine from it.
  const ReasonCompositeMap snapshot = engine.conditionParser().reasonStrings().value_or(ReasonCompositeMap{});
  engine.conditionParser().removeCompositeConditionString(compositeId, reasonId);
  TradeController* e = &engine;
  raStore(container).deleteCompositeConditionString(strategyId, compositeId, [context, snapshot, e](Result<Unit> r) {
    if (r.isSuccess()) {
      context.message(kRaConditionDeleted.str(context.language), false);
      return;
    }
    if (context.engineLives()) raRestore(*e, snapshot);
    context.message(kRaErrorDeletingComposite.str(context.language) + raErrorText(r.error(), context.language), true);
  });
}

// The store builds the new close reason, and the engine is given what the store returned, so both
// hold the same ids.
void showCopyToCloseAction(const std::string& strategyId, const EditorActionContext& context,
                           const CompositeConditionString& composite, ReasonCategory category,
                           ProviderContainer& container, TradeController& engine) {
  TradeController* e = &engine;
  raStore(container).setACloseStrategy(
      strategyId, composite, category, [context, e](Result<ReasonCompositeMap::Entry> r) {
        if (r.isFailure()) {
          context.message(kRaErrorCopyToClose.str(context.language) + raErrorText(r.error(), context.language), true);
          return;
        }
        context.message(kRaCopiedToClose.str(context.language), false);
        // The condition is stored whether or not the engine still exists, so success is reported
        // before this check.
        if (!context.engineLives()) return;
        try {
          // The entry holds the reason first and its composites second, while the parser takes
          // them the other way round.
          e->conditionParser().addStrategyReasonString(r.value().second, r.value().first);
        } catch (const std::exception&) {
          // Stored already; the engine shows it once the strategy is opened again.
        }
      });
}

namespace {

// Keeps the state of a template run between store answers. The callback of the write under way
// holds the shared pointer that keeps the run alive; when no callback is left, the run is freed.
struct RaTemplateRun : std::enable_shared_from_this<RaTemplateRun> {
  std::string strategyId;
  EditorActionContext context;
  std::string reasonId;
  std::vector<CompositeConditionString> composites;
  ProviderContainer* container = nullptr;
  TradeController* engine = nullptr;
  // Index of the first composite not yet stored. It moves only after a good write, so everything
  // before it is in both the engine and the store.
  std::size_t next = 0;

  // Handles one composite and is called again from its store answer, so writes go out one after
  // another in list order. An empty list meets the end condition at once (0 >= 0) and reports
  // success without a write.
  void step() {
    if (next >= composites.size()) {
      context.message(kRaTemplateApplied.str(context.language), false);
      return;
    }
    // With the engine gone the run stops without a message; composites stored so far remain.
    if (!context.engineLives()) return;
    const CompositeConditionString& composite = composites[next];
    // The engine comes first because it may reject the composite by throwing, and then this one is
    // not written to the store.
    try {
      engine->conditionParser().addCompositeConditionString(composite, reasonId);
    } catch (const std::exception& error) {
      context.message(kRaErrorAddingComposites.str(context.language) + getExceptionString(&error, context.language), true);
      return;
    }
    raStore(*container).setCompositeConditionString(
        strategyId, composite, reasonId, [self = shared_from_this()](Result<CompositeConditionString> r) {
          if (r.isSuccess()) {
            ++self->next;
            self->step();
            return;
          }
          // The composites from this one on were not stored: the engine drops them again.
          if (self->context.engineLives()) {
            // With three composites and a failed write at index 1, next is 1: index 0 stays in
            // both places, and the loop asks the engine to remove 1 and 2.
            for (std::size_t i = self->next; i < self->composites.size(); ++i) {
              self->engine->conditionParser().removeCompositeConditionString(self->composites[i].id(), self->reasonId);
            }
          }
          self->context.message(kRaErrorAddingComposites.str(self->context.language) +
                                    raErrorText(r.error(), self->context.language),
                                true);
        });
  }
};

// Common ending of the two bulk switches. Here rollBack concerns the chips only; the controller
// has already read the stored reasons back into the engine. It is called before this function
// returns, which is why callers can pass a lambda that captures by reference.
void raBulkDone(const EditorActionContext& context, Result<Unit> r, const Tr& failurePrefix,
              const std::function<void()>& rollBack) {
  if (r.isSuccess()) {
    context.message(kRaAllUpdated.str(context.language), false);
    return;
  }
  // The chips belong to the element that started the action, so once it is gone there is no state
  // to put back.
  if (!context.isShown()) return;
  rollBack();
  context.message(failurePrefix.str(context.language) + raErrorText(r.error(), context.language), true);
}

}  // namespace

void showApplyReasonTemplateAction(const std::string& strategyId, const EditorActionContext& context,
                                   const std::string& reasonId, std::vector<CompositeConditionString> composites,
                                   ProviderContainer& container, TradeController& engine) {
  // The run must be owned by a shared_ptr before step() is called, since step() uses
  // shared_from_this().
  auto run = std::make_shared<RaTemplateRun>();
  run->strategyId = strategyId;
  run->context = context;
  run->reasonId = reasonId;
  run->composites = std::move(composites);
  run->container = &container;
  run->engine = &engine;
  run->step();
}

// The chip switches before the store answers. current is a copy, so the changed state can be kept
// for the callback without touching the caller's.
void showToggleAllReasonsEnableAction(const std::string& strategyId, const EditorActionContext& context,
                                      ProviderContainer& container, AllReasonUpdateState current,
                                      ReasonStateSink setState, TradeController& engine, bool enable) {
  current.isEnableAll = enable;
  if (setState) setState(current);
  raBuilder(container).updateAllReasonsEnable(strategyId, enable, engine, [context, current, setState, enable](Result<Unit> r) {
    raBulkDone(context, std::move(r), kRaErrorUpdatingReasons, [&] {
      AllReasonUpdateState back = current;
      // The chip returns to the opposite of the request: a failed enable leaves it false, a failed
      // disable true.
      back.isEnableAll = !enable;
      if (setState) setState(back);
    });
  });
}

void showChangeAllReasonsInvertedTypeAction(const std::string& strategyId, const EditorActionContext& context,
                                            InvertedType inverted, ProviderContainer& container,
                                            AllReasonUpdateState current, ReasonStateSink setState,
                                            TradeController& engine) {
  current.invertedType = inverted;
  if (setState) setState(current);
  raBuilder(container).updateAllReasonsInvertedType(strategyId, inverted, engine, [context, current, setState](Result<Unit> r) {
    raBulkDone(context, std::move(r), kRaErrorUpdatingReason, [&] {
      AllReasonUpdateState back = current;
      // Leaves the chip without a type, which is also what computeAllReasonsState gives for a
      // mixed set; a failed bulk write may have changed some of the reasons.
      back.invertedType.reset();
      if (setState) setState(back);
    });
  });
}

}  // namespace zedevid
