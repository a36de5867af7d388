#pragma once

// The editor's reason actions, without widgets: each changes the strategy's engine and the store
// in the order its action fixes (engine first and put back on failure; or store first and the
// engine only after a good write) and reports through the action context. A message is shown only
// while the element that started the action is shown; a roll-back of the engine happens as long as
// the engine lives.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/l10n/language.h"
#include "app/core/state/provider_container.h"
#include "app/features/strategy_editor/application/strategy_builder_controller.h"
#include "domain/models/conditions/composite_condition_string.h"
#include "domain/models/conditions/condition_enums.h"

namespace zedevid {

class Reason;
class TradeController;

struct EditorActionContext {
  Language language = Language::en;
  // Shows a transient message; `isError` picks the error colour.
  std::function<void(const std::string& text, bool isError)> show;
  // Expires when the element that started the action goes.
  std::weak_ptr<void> shown;
  // Expires with the engine.
  std::weak_ptr<void> engineAlive;

  bool isShown() const { return !shown.expired(); }
  bool engineLives() const { return !engineAlive.expired(); }
  void message(const std::string& text, bool isError) const {
    if (isShown() && show) show(text, isError);
  }

  // The context of an element that lives as long as `shown`; without an engine token of its own the
  // engine counts as alive while the element is.
  static EditorActionContext of(Language language, std::function<void(const std::string&, bool)> show,
                                const std::shared_ptr<int>& shown, const std::shared_ptr<int>& engineAlive) {
    EditorActionContext c;
    c.language = language;
    c.show = std::move(show);
    c.shown = shown;
    c.engineAlive = engineAlive ? std::weak_ptr<void>(engineAlive) : std::weak_ptr<void>(shown);
    return c;
  }
};

// The composites "Add Reason" gives a new reason of `category` when "Default Composites" is on, each
// with a fresh id: a full candle passed and the selected time, and a flat position for an entry
// (never for a close reason, which it would keep from ever closing).
std::vector<CompositeConditionString> defaultReasonComposites(ReasonCategory category);

// Adds a reason to `category`: created switched off (a new rule must not trade before it is looked
// at), named "New Reason" in the trader's language or `customName`. `setLoading` hears true at the start and false at
// the end while shown.
void showCreateReasonAction(const std::string& strategyId, ReasonCategory category, const EditorActionContext& context,
                            std::function<void(bool)> setLoading, bool reasonWithComposite,
                            ProviderContainer& container, TradeController& engine,
                            std::optional<std::vector<CompositeConditionString>> customComposites = std::nullopt,
                            std::optional<std::string> customName = std::nullopt);

// Moves the reason to `category`: the engine first, then only the stored row's category; the close
// fields stay as they are in both.
void showMoveReasonToCategoryAction(const std::string& strategyId, const EditorActionContext& context,
                                    const Reason& reason, ProviderContainer& container, ReasonCategory category,
                                    TradeController& engine);

void showToggleReasonEnableAction(const std::string& strategyId, const EditorActionContext& context,
                                  const Reason& reason, ProviderContainer& container, TradeController& engine,
                                  bool enabled);
void showChangeReasonInvertedTypeAction(const std::string& strategyId, const EditorActionContext& context,
                                        InvertedType inverted, const Reason& reason, ProviderContainer& container,
                                        TradeController& engine);
void showChangeReasonDealTicketAction(const std::string& strategyId, const EditorActionContext& context,
                                      std::optional<std::string> dealTicketId, const Reason& reason,
                                      ProviderContainer& container, TradeController& engine);
void showDeleteReasonAction(const std::string& strategyId, const EditorActionContext& context,
                            const std::string& reasonId, ProviderContainer& container, TradeController& engine);

// The stored name first; the engine takes it after a good write.
void saveReasonName(const std::string& strategyId, const EditorActionContext& context, const Reason& reason,
                    const std::string& name, ProviderContainer& container, TradeController& engine);

void showDeleteCompositeAction(const std::string& strategyId, const EditorActionContext& context,
                               const std::string& reasonId, const std::string& compositeId,
                               ProviderContainer& container, TradeController& engine);
// A new close reason around the composite: stored first, then added to the engine's rows, so a
// rebuild keeps it.
void showCopyToCloseAction(const std::string& strategyId, const EditorActionContext& context,
                           const CompositeConditionString& composite, ReasonCategory category,
                           ProviderContainer& container, TradeController& engine);
// Adds the composites to the reason one by one, each in the engine and then stored; the first
// failed write ends it, and the composites not stored leave the engine again.
void showApplyReasonTemplateAction(const std::string& strategyId, const EditorActionContext& context,
                                   const std::string& reasonId, std::vector<CompositeConditionString> composites,
                                   ProviderContainer& container, TradeController& engine);

// The toolbar's bulk switches. `setState` takes the chips' state at once and again when a failure
// rolls it back.
using ReasonStateSink = std::function<void(const AllReasonUpdateState&)>;
void showToggleAllReasonsEnableAction(const std::string& strategyId, const EditorActionContext& context,
                                      ProviderContainer& container, AllReasonUpdateState current,
                                      ReasonStateSink setState, TradeController& engine, bool enable);
void showChangeAllReasonsInvertedTypeAction(const std::string& strategyId, const EditorActionContext& context,
                                            InvertedType inverted, ProviderContainer& container,
                                            AllReasonUpdateState current, ReasonStateSink setState,
                                            TradeController& engine);

}  // namespace zedevid
