/*
 * Carries out edits of trigger functions, their reasons and their composites, and reports most
 * results as messages in the context's language. Edits that need only the engine go straight to
 * its condition parser and are done on return. Those that involve the store finish in a callback,
 * which holds copies of the context and the ids because the caller's references may be gone by
 * then. Where such a callback touches the engine itself, it asks engineLives() first.
 */
#include "app/features/strategy_editor/application/trigger_function_actions.h"
#include "app/features/strategy_editor/domain/default_item_names.h"

#include <algorithm>

#include "app/core/errors/exception_text.h"
#include "app/features/strategy_editor/application/strategy_builder_controller.h"
#include "domain/conditions/reason.h"
#include "domain/conditions/strategy_condition_parser.h"
#include "domain/core/crypto.h"
#include "domain/engine/trade_controller.h"

namespace zedevid {

namespace {

// The three texts of each constant stand in the order English, French, Russian.
constexpr Tr kTfNameMissing{"Please enter a name", "Veuillez saisir un nom", "Пожалуйста, введите название"};
constexpr Tr kTfTypeMissing{"Required", "Requis", "Обязательно"};
constexpr Tr kTfReasonAdded{"Reason added successfully", "Raison ajoutée avec succès", "Причина успешно добавлена"};
// Texts that end in a colon and a space are prefixes: the error text is appended directly, so the
// trailing space has to stay.
constexpr Tr kTfReasonNotAdded{"Error adding reason: ", "Erreur lors de l'ajout de la raison : ",
                               "Ошибка при добавлении причины: "};
constexpr Tr kTfCompositeAdded{"Composite condition added successfully", "Condition composite ajoutée avec succès",
                               "Составное условие успешно добавлено"};
constexpr Tr kTfCompositeNotAdded{"Error adding condition: ", "Erreur lors de l'ajout de la condition : ",
                                  "Ошибка при добавлении условия: "};
constexpr Tr kTfCompositeUpdated{"Composite condition updated successfully",
                                 "Condition composite mise à jour avec succès", "Составное условие успешно обновлено"};
constexpr Tr kTfCompositeNotUpdated{"Error updating composite condition: ",
                                    "Erreur lors de la mise à jour de la condition composite : ",
                                    "Ошибка при обновлении составного условия: "};
constexpr Tr kTfCompositeDeleted{"Composite Condition deleted successfully", "Condition composite supprimée avec succès",
                                 "Составное условие успешно удалено"};
constexpr Tr kTfCompositeNotDeleted{"Error deleting condition: ", "Erreur lors de la suppression de la condition : ",
                                    "Ошибка при удалении условия: "};

// A null error gives an empty text, so the message then consists of the prefix alone.
std::string tfErrorText(const AppExceptionPtr& error, Language language) {
  return error ? getExceptionString(*error, language) : std::string();
}

// Null stands for two cases, no list at all and an id that is not in it. Otherwise the result
// points at the list's own element, not at a copy, so take what is needed from it before changing
// the list.
const TriggerFunctionString* tfFind(const TradeController& engine, const std::string& id) {
  const auto& list = engine.conditionParser().triggerFunctionStrings();
  if (!list) return nullptr;
  const auto it = std::find_if(list->begin(), list->end(), [&](const TriggerFunctionString& t) { return t.id() == id; });
  return it == list->end() ? nullptr : &*it;
}

// Rebuilds the storable form of an engine reason field by field. updateTriggerFunctionReason uses
// the result both as the old value and as the base of the new one, so a field not copied here
// would be reset to its default by a mere flag change.
ReasonString tfStoredForm(const Reason& reason) {
  ReasonString::Fields f;
  f.id = reason.id();
  f.reason = reason.reason();
  f.category = reason.category();
  f.isEnable = reason.isEnable();
  f.invertedType = reason.invertedType();
  f.dealTicketId = reason.dealTicketId();
  f.closePercentage = reason.closePercentage();
  f.moveToBreakevenOnPartialClose = reason.moveToBreakevenOnPartialClose();
  return ReasonString(std::move(f));
}

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

std::optional<std::string> validateTriggerFunctionName(const std::string& name, Language language) {
  // Only an empty text is refused: a name of spaces is kept as typed.
  if (name.empty()) return kTfNameMissing.str(language);
  return std::nullopt;
}

std::optional<std::string> validateTriggerActionType(std::optional<TriggerActionType> type, Language language) {
  if (!type) return kTfTypeMissing.str(language);
  return std::nullopt;
}

// The id is the plain decimal text of the time: nowMs 1500 gives "1500". The caller must pass
// different times for different functions, because tfFind stops at the first entry with a matching
// id.
TriggerFunctionString newTriggerFunction(const std::string& name, TriggerActionType type, std::int64_t nowMs) {
  TriggerFunctionString::Fields f;
  f.id = std::to_string(nowMs);
  f.name = name;
  f.actionType = type;
  return TriggerFunctionString(std::move(f));
}

void showAddTriggerFunctionAction(const EditorActionContext& context, TradeController& engine,
                                  const TriggerFunctionString& triggerFunction) {
  engine.conditionParser().addTriggerFunctionString(triggerFunction);
  const Language l = context.language;
  const std::string name = quoted(triggerFunction.name());
  // Built by hand instead of from a Tr constant because the name stands in the middle of the
  // sentence. A language other than French or Russian falls through to English.
  context.message(l == Language::fr   ? "Fonction de déclenchement " + name + " ajoutée avec succès"
                  : l == Language::ru ? "Функция триггера " + name + " успешно добавлена"
                                      : "Trigger function " + name + " added successfully",
                  false);
}

// An absent name or type means "leave as it is". With only a type given, the name and the
// remaining fields are carried over from the stored entry.
void updateTriggerFunction(TradeController& engine, const std::string& triggerFunctionId,
                           std::optional<std::string> name, std::optional<TriggerActionType> type) {
  const TriggerFunctionString* stored = tfFind(engine, triggerFunctionId);
  if (!stored) return;
  // A full copy is taken first, since stored points into the list that the update below changes.
  TriggerFunctionString::Fields f = stored->fields();
  if (name) f.name = std::move(*name);
  if (type) f.actionType = *type;
  engine.conditionParser().updateTriggerFunctionString(TriggerFunctionString(std::move(f)));
}

// The removal goes by id; the name serves only the message, so it need not match the stored one.
void showDeleteTriggerFunctionAction(const EditorActionContext& context, TradeController& engine,
                                     const std::string& triggerFunctionId, const std::string& name) {
  // An unknown id ends here without a message, so a repeated delete does not report success twice.
  if (!tfFind(engine, triggerFunctionId)) return;
  engine.conditionParser().removeTriggerFunctionString(triggerFunctionId);
  const Language l = context.language;
  context.message(l == Language::fr   ? "Fonction de déclenchement " + quoted(name) + " supprimée avec succès"
                  : l == Language::ru ? "Функция триггера " + quoted(name) + " успешно удалена"
                                      : "Trigger function " + quoted(name) + " deleted successfully",
                  false);
}

void showAddReasonToTriggerFunctionAction(const std::string& strategyId, const EditorActionContext& context,
                                          ProviderContainer& container, TradeController& engine,
                                          const std::string& triggerFunctionId) {
  // newOne supplies the defaults under a fresh random id, and only the display name is set on top.
  // That name is taken in the current language and kept as plain text, so a later change of
  // language does not translate it.
  ReasonString::Fields fields = ReasonString::newOne(ReasonCategory::trigger_function, uuidV4()).fields();
  fields.reason = kNewReasonName.str(context.language);
  const ReasonString reason(std::move(fields));
  // The builder controller does the work on engine and store; the callback only reports. It
  // captures the context alone, so it does not depend on the engine or the container still being
  // there.
  container.notifier(strategyBuilderControllerProvider)
      .addReasonToTriggerFunction(strategyId, reason, engine, triggerFunctionId, [context](Result<ReasonString> r) {
        const Language l = context.language;
        if (r.isSuccess()) context.message(kTfReasonAdded.str(l), false);
        else context.message(kTfReasonNotAdded.str(l) + tfErrorText(r.error(), l), true);
      });
}

// The reason id comes before the trigger function id, the reverse of updateTriggerFunctionReason.
// Both are strings, so the compiler does not notice a swap.
void removeReasonFromTriggerFunction(TradeController& engine, const std::string& reasonId,
                                     const std::string& triggerFunctionId) {
  engine.conditionParser().removeReasonFromTriggerFunctionString(reasonId, triggerFunctionId);
}

void updateTriggerFunctionReason(TradeController& engine, const std::string& triggerFunctionId, const Reason& reason,
                                 std::optional<bool> enabled, std::optional<InvertedType> inverted) {
  // Without this return a call that changes nothing would still move the reason to the end of the
  // list.
  if (!enabled && !inverted) return;
  // The unchanged form is kept apart from the edited fields because the parser wants both, the new
  // one first. With enabled = false and no inversion given, the two differ in isEnable at most.
  const ReasonString old = tfStoredForm(reason);
  ReasonString::Fields f = old.fields();
  if (enabled) f.isEnable = *enabled;
  if (inverted) f.invertedType = *inverted;
  engine.conditionParser().updateReasonInTriggerFunctionString(ReasonString(std::move(f)), old, triggerFunctionId);
}

// Like adding a reason, this goes through the builder controller, whereas editing and deleting a
// composite call the store directly and bring the engine up to date in their own callbacks.
void showAddCompositeToTriggerFunctionAction(const std::string& strategyId, const EditorActionContext& context,
                                             ProviderContainer& container, TradeController& engine,
                                             const std::string& reasonId, const std::string& triggerFunctionId) {
  CompositeConditionString::Fields fields = CompositeConditionString::newOne(uuidV4()).fields();
  fields.name = kNewCompositeName.str(context.language);
  const CompositeConditionString composite(std::move(fields));
  container.notifier(strategyBuilderControllerProvider)
      .addCompositeConditionToTriggerFunction(strategyId, composite, reasonId, engine, triggerFunctionId,
                                              [context](Result<CompositeConditionString> r) {
                                                const Language l = context.language;
                                                if (r.isSuccess()) context.message(kTfCompositeAdded.str(l), false);
                                                else context.message(kTfCompositeNotAdded.str(l) + tfErrorText(r.error(), l), true);
                                              });
}

void showEditCompositeInTriggerFunctionAction(const std::string& strategyId, const EditorActionContext& context,
                                              ProviderContainer& container, TradeController& engine,
                                              const CompositeConditionString& edited, const std::string& reasonId,
                                              const std::string& triggerFunctionId) {
  // The pointer is copied into the callback, which may run after this function has returned; it
  // may be dereferenced only once engineLives() has said yes.
  TradeController* e = &engine;
  // Covers reading the store and starting the write. A callback that runs later is outside this
  // block, which is why it has a try of its own.
  try {
    container.read(strategyBuilderStoreProvider)
        ->setCompositeConditionString(
            strategyId, edited, reasonId,
            [context, e, edited, reasonId, triggerFunctionId](Result<CompositeConditionString> r) {
              const Language l = context.language;
              // A refused write returns before the engine is touched, so the engine keeps the
              // composite it had.
              if (r.isFailure()) {
                context.message(kTfCompositeNotUpdated.str(l) + tfErrorText(r.error(), l), true);
                return;
              }
              // This reports the store write and therefore comes before the engine step. If that
              // step throws, an error message follows this one.
              context.message(kTfCompositeUpdated.str(l), false);
              // The engine follows a stored edit even when the row is gone.
              try {
                // When the engine has gone in the meantime, the stored edit stands and only this
                // step is left out.
                if (context.engineLives()) {
                  e->conditionParser().updateCompositeConditionInTriggerFunctionReasonString(edited, reasonId,
                                                                                            triggerFunctionId);
                }
              } catch (const std::exception& error) {
                context.message(kTfCompositeNotUpdated.str(l) + getExceptionString(&error, l), true);
              }
            });
  } catch (const std::exception& error) {
    context.message(kTfCompositeNotUpdated.str(context.language) + getExceptionString(&error, context.language), true);
  }
}

// The store deletes by composite id alone; the reason and trigger function ids are needed just to
// find the same composite in the engine afterwards.
void showDeleteCompositeInTriggerFunctionAction(const std::string& strategyId, const EditorActionContext& context,
                                                ProviderContainer& container, TradeController& engine,
                                                const std::string& compositeId, const std::string& reasonId,
                                                const std::string& triggerFunctionId) {
  TradeController* e = &engine;
  container.read(strategyBuilderStoreProvider)
      ->deleteCompositeConditionString(
          strategyId, compositeId, [context, e, compositeId, reasonId, triggerFunctionId](Result<Unit> r) {
            const Language l = context.language;
            // Leaving here on failure keeps the composite in the engine, in step with the row that
            // was not deleted.
            if (r.isFailure()) {
              context.message(kTfCompositeNotDeleted.str(l) + tfErrorText(r.error(), l), true);
              return;
            }
            context.message(kTfCompositeDeleted.str(l), false);
            // Checked in the callback and not before the write, because the engine may go away
            // while the store is working.
            if (context.engineLives()) {
              e->conditionParser().removeCompositeConditionFromTriggerFunctionReasonString(compositeId, reasonId,
                                                                                          triggerFunctionId);
            }
          });
}

// Trigger function, reason and composite must all match, otherwise the result is empty. The
// composite is returned as a copy, so the dialog can hold it while the engine's list changes.
std::optional<CompositeConditionString> triggerFunctionComposite(const TradeController& engine,
                                                                 const std::string& triggerFunctionId,
                                                                 const std::string& reasonId,
                                                                 const std::string& compositeId) {
  const TriggerFunctionString* stored = tfFind(engine, triggerFunctionId);
  if (!stored) return std::nullopt;
  for (const auto& [reason, composites] : stored->strategyReasons()) {
    // The search does not stop at the first matching reason: if its composites lack the id, later
    // entries are still tried.
    if (reason.id() != reasonId) continue;
    for (const auto& c : composites) {
      if (c.id() == compositeId) return c;
    }
  }
  return std::nullopt;
}

}  // namespace zedevid
