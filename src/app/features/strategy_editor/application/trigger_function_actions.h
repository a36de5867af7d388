#pragma once

// The Trigger Functions tab's actions, without widgets. Edits of a trigger function itself and of
// its reasons' flags go to the engine only; the engine hands the whole list to its save callback.
// Adding a reason changes the engine first and puts it back when the store refuses; adding,
// editing and deleting a composite stores first and reaches the engine only after a good write.
// Messages follow the action context (shown only while the starting element is).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/l10n/language.h"
#include "app/core/state/provider_container.h"
#include "app/features/strategy_editor/application/reason_actions.h"
#include "domain/models/conditions/composite_condition_string.h"
#include "domain/models/conditions/condition_enums.h"
#include "domain/models/conditions/reason_string.h"
#include "domain/models/conditions/trigger_function_string.h"

namespace zedevid {

class Reason;
class TradeController;

// The add dialog's checks: none when the text passes, else the message under the field.
std::optional<std::string> validateTriggerFunctionName(const std::string& name, Language language);
std::optional<std::string> validateTriggerActionType(std::optional<TriggerActionType> type, Language language);
// A new trigger function named exactly as typed, identified by the creation time in milliseconds.
TriggerFunctionString newTriggerFunction(const std::string& name, TriggerActionType type, std::int64_t nowMs);

void showAddTriggerFunctionAction(const EditorActionContext& context, TradeController& engine,
                                  const TriggerFunctionString& triggerFunction);
// The stored entry with its name or type replaced in place; nothing when the id is not stored.
void updateTriggerFunction(TradeController& engine, const std::string& triggerFunctionId,
                           std::optional<std::string> name, std::optional<TriggerActionType> type);
void showDeleteTriggerFunctionAction(const EditorActionContext& context, TradeController& engine,
                                     const std::string& triggerFunctionId, const std::string& name);

// A new reason in the trigger function: the engine first, then the stored row; a refused write
// puts the engine back (and its restored list is saved again).
void showAddReasonToTriggerFunctionAction(const std::string& strategyId, const EditorActionContext& context,
                                          ProviderContainer& container, TradeController& engine,
                                          const std::string& triggerFunctionId);
void removeReasonFromTriggerFunction(TradeController& engine, const std::string& reasonId,
                                     const std::string& triggerFunctionId);
// The reason with its enable flag or inversion changed; it moves to the end of the trigger
// function's reasons.
void updateTriggerFunctionReason(TradeController& engine, const std::string& triggerFunctionId, const Reason& reason,
                                 std::optional<bool> enabled, std::optional<InvertedType> inverted);

void showAddCompositeToTriggerFunctionAction(const std::string& strategyId, const EditorActionContext& context,
                                             ProviderContainer& container, TradeController& engine,
                                             const std::string& reasonId, const std::string& triggerFunctionId);
void showEditCompositeInTriggerFunctionAction(const std::string& strategyId, const EditorActionContext& context,
                                              ProviderContainer& container, TradeController& engine,
                                              const CompositeConditionString& edited, const std::string& reasonId,
                                              const std::string& triggerFunctionId);
void showDeleteCompositeInTriggerFunctionAction(const std::string& strategyId, const EditorActionContext& context,
                                                ProviderContainer& container, TradeController& engine,
                                                const std::string& compositeId, const std::string& reasonId,
                                                const std::string& triggerFunctionId);

// The stored composite of a trigger function's reason, for the composite dialog.
std::optional<CompositeConditionString> triggerFunctionComposite(const TradeController& engine,
                                                                 const std::string& triggerFunctionId,
                                                                 const std::string& reasonId,
                                                                 const std::string& compositeId);

}  // namespace zedevid
