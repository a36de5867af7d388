/*
 * Holds the strategy form as editable texts, flags and choices, and writes it back through the
 * properties controller. show() loads a strategy with fill(); typed text is judged at once and
 * saved after a pause, while flags, choices and deal tickets are saved immediately. Each save
 * sends the whole form: buildProperties() lays the form's values over the last loaded record. A
 * pending timer means typed text is still unsaved, which is why flush() and the destructor look at
 * it.
 */
#include "app/features/strategy_editor/application/properties_form_model.h"

#include "app/features/strategy_editor/application/strategy_properties_controller.h"
#include "app/features/strategy_editor/domain/properties_fields.h"
#include "domain/core/enum_traits.h"
#include "domain/core/number_text.h"

namespace zedevid {

namespace {

// choice() returns a reference, so an unknown key needs an object that outlasts the call.
const std::string kPfEmpty;

std::string pfDecimalText(double value) { return formatDouble(value); }
// An absent value becomes an empty text, which keeps it distinct from a stored zero.
std::string pfOptionalText(const std::optional<double>& value) { return value ? formatDouble(*value) : std::string(); }

PropertyFieldRule pfRuleOf(const std::string& key) {
  for (const auto& f : propertyTextFields()) {
    if (f.key == key) return f.rule;
  }
  return PropertyFieldRule::decimal;
}

}  // namespace

PropertiesFormModel::PropertiesFormModel(ProviderContainer& container, EventLoop& loop)
    : container_(container), loop_(loop) {}

// Typed text still waiting for the timer is saved here, as the callback can no longer do it.
PropertiesFormModel::~PropertiesFormModel() {
  alive_.reset();
  if (timer_) {
    loop_.cancel(*timer_);
    timer_.reset();
    save();
  }
}

void PropertiesFormModel::show(const StrategyByMarket& strategy) {
  if (!strategyId_.empty() && strategy.id() == strategyId_) {
    // A name stored elsewhere (the title's rename) replaces the form's unless the trader is typing
    // another: the next save must not write the old one back.
    if (loaded_ && strategy.name() != loaded_->name() && text("name") == loaded_->name()) texts_["name"] = strategy.name();
    // Replaced only after the name comparison above, which needs the previous record. Later saves
    // then start from the newest properties, while the form's other texts, flags and choices stay
    // as the user left them.
    loaded_ = strategy;
    // The market list is written outside the form: its primary market follows the stored record.
    epic_ = strategy.recommendedMarkets().empty() ? std::string() : strategy.recommendedMarkets().front();
    return;
  }
  if (!strategyId_.empty()) {
    // Has to run before fill(): the save uses the id, market and texts of the strategy being left,
    // and fill() overwrites all of them.
    flush();
    container_.notifier(strategyPropertiesControllerProvider).resetState();
  }
  fill(strategy);
}

void PropertiesFormModel::fill(const StrategyByMarket& strategy) {
  loaded_ = strategy;
  strategyId_ = strategy.id();
  epic_ = strategy.recommendedMarkets().empty() ? std::string() : strategy.recommendedMarkets().front();
  const auto& p = strategy.properties().fields();
  texts_ = {
      {"name", strategy.name()},
      {"max_consecutive_loss", std::to_string(strategy.maxConsecutiveLoss())},
      {"initial_capital", pfDecimalText(p.initialCapital)},
      {"default_order_size", pfDecimalText(p.defaultOrderSize)},
      {"pyramiding", std::to_string(p.pyramiding)},
      {"commission", pfDecimalText(p.commission)},
      {"verify_price_for_limit_orders", std::to_string(p.verifyPriceForLimitOrders)},
      {"slippage", std::to_string(p.slippage)},
      {"margin_long", pfDecimalText(p.marginLong)},
      {"margin_short", pfDecimalText(p.marginShort)},
      {"trailing_stop_distance", pfOptionalText(p.trailingStopDistance)},
      {"trailing_stop_activation_pips", pfOptionalText(p.trailingStopActivationPips)},
      {"partial_tp_percent", pfOptionalText(p.partialTpPercent)},
      {"partial_tp_pips", pfOptionalText(p.partialTpPips)},
      {"walk_forward_window_size", std::to_string(p.walkForwardWindowSize)},
      {"walk_forward_step_size", std::to_string(p.walkForwardStepSize)},
  };
  // Nothing counts as touched in a newly loaded strategy, so setLanguage() does not judge fields
  // the user has not edited.
  touched_.clear();
  errors_.clear();
  dealTickets_ = p.dealTickets;
  defaultDealTicketId_ = p.defaultDealTicketId;
  flags_ = {{"hedging_enabled", p.hedgingEnabled},
            {"is_basket_execution_enabled", p.isBasketExecutionEnabled},
            {"is_trailing_stop_enabled", p.isTrailingStopEnabled},
            {"is_risk_engine_enabled", p.isRiskEngineEnabled},
            {"is_walk_forward_enabled", p.isWalkForwardEnabled}};
  choices_ = {{"base_currency", p.baseCurrency},
              {"order_size_type", std::string(enumName(p.orderSizeType))},
              {"commission_type", std::string(enumName(p.commissionType))}};
}

// Judges the touched fields again, because both the message and the reading of decimals depend on
// the language. A text can therefore gain or lose its error here.
void PropertiesFormModel::setLanguage(Language language) {
  language_ = language;
  for (const auto& [key, touched] : touched_) {
    if (touched) judge(key);
  }
}

std::string PropertiesFormModel::text(const std::string& key) const {
  auto it = texts_.find(key);
  return it == texts_.end() ? std::string() : it->second;
}

std::optional<std::string> PropertiesFormModel::error(const std::string& key) const {
  auto it = errors_.find(key);
  if (it == errors_.end()) return std::nullopt;
  return it->second;
}

bool PropertiesFormModel::hasErrors() const { return !errors_.empty(); }

bool PropertiesFormModel::flag(const std::string& key) const {
  auto it = flags_.find(key);
  return it != flags_.end() && it->second;
}

const std::string& PropertiesFormModel::choice(const std::string& key) const {
  auto it = choices_.find(key);
  return it == choices_.end() ? kPfEmpty : it->second;
}

// The old error goes first, so an accepted text leaves no entry behind; hasErrors() merely asks
// whether the map is empty. The name has no rule and never gets an error.
void PropertiesFormModel::judge(const std::string& key) {
  errors_.erase(key);
  if (key == "name") return;
  if (auto message = propertyFieldError(text(key), pfRuleOf(key), language_)) errors_[key] = *message;
}

// Each edit restarts the delay, so a run of quick keystrokes ends in one save, kAutosaveDelay
// after the last.
void PropertiesFormModel::editText(const std::string& key, const std::string& text) {
  texts_[key] = text;
  touched_[key] = true;
  judge(key);
  restartTimer();
}

// Saves at once and takes along any typed text still waiting; the timer keeps running.
void PropertiesFormModel::setFlag(const std::string& key, bool value) {
  flags_[key] = value;
  save();
}

void PropertiesFormModel::setChoice(const std::string& key, const std::string& value) {
  choices_[key] = value;
  save();
}

void PropertiesFormModel::setDealTickets(std::vector<DealTicketSettings> tickets, std::string defaultId, bool basket) {
  dealTickets_ = std::move(tickets);
  defaultDealTicketId_ = std::move(defaultId);
  flags_["is_basket_execution_enabled"] = basket;
  save();
}

void PropertiesFormModel::restartTimer() {
  cancelTimer();
  // The callback holds a weak pointer and tests it before touching the model, in case it still
  // runs after the destructor has reset alive_.
  std::weak_ptr<int> alive = alive_;
  timer_ = loop_.schedule(kAutosaveDelay, [this, alive] {
    if (alive.expired()) return;
    // Cleared before saving, so that flush() and the destructor do not take a timer that has fired
    // for unsaved text.
    timer_.reset();
    save();
  });
}

void PropertiesFormModel::cancelTimer() {
  if (timer_) loop_.cancel(*timer_);
  timer_.reset();
}

void PropertiesFormModel::flush() {
  // Without a timer there is no typed text waiting, and the other edits were saved when they were
  // made.
  if (!timer_) return;
  cancelTimer();
  save();
}

StrategyProperties PropertiesFormModel::buildProperties() const {
  // Starting from the loaded record carries over the properties this form does not set; the
  // defaults serve only before anything is loaded.
  StrategyProperties::Fields f =
      loaded_ ? loaded_->properties().fields() : StrategyProperties::defaults().fields();
  const Language l = language_;
  auto decimal = [&](const char* key, double fallback) { return readPropertyDecimal(text(key), l).value_or(fallback); };
  auto integer = [&](const char* key, std::int64_t fallback) { return readPropertyInteger(text(key)).value_or(fallback); };
  auto optional = [&](const char* key) { return readPropertyDecimal(text(key), l); };
  // Texts without a readable number fall back to the value given here, not to the stored one: with
  // 5 stored, an unreadable pyramiding is built as 1.
  f.initialCapital = decimal("initial_capital", 10000.0);
  f.defaultOrderSize = decimal("default_order_size", 1.0);
  f.pyramiding = integer("pyramiding", 1);
  f.commission = decimal("commission", 0.0);
  f.verifyPriceForLimitOrders = integer("verify_price_for_limit_orders", 0);
  f.slippage = integer("slippage", 0);
  f.marginLong = decimal("margin_long", 100.0);
  f.marginShort = decimal("margin_short", 100.0);
  f.walkForwardWindowSize = integer("walk_forward_window_size", 1000);
  f.walkForwardStepSize = integer("walk_forward_step_size", 200);
  // These four have no fallback: a text without a number clears the stored value.
  f.trailingStopDistance = optional("trailing_stop_distance");
  f.trailingStopActivationPips = optional("trailing_stop_activation_pips");
  f.partialTpPercent = optional("partial_tp_percent");
  f.partialTpPips = optional("partial_tp_pips");
  f.hedgingEnabled = flag("hedging_enabled");
  f.isTrailingStopEnabled = flag("is_trailing_stop_enabled");
  f.isRiskEngineEnabled = flag("is_risk_engine_enabled");
  f.isWalkForwardEnabled = flag("is_walk_forward_enabled");
  f.isBasketExecutionEnabled = flag("is_basket_execution_enabled");
  // An empty list or id keeps the stored ones.
  if (!dealTickets_.empty()) f.dealTickets = dealTickets_;
  if (!defaultDealTicketId_.empty()) f.defaultDealTicketId = defaultDealTicketId_;
  f.baseCurrency = choice("base_currency");
  // A name that matches no enum value leaves the loaded one in place.
  if (auto v = enumFromName<OrderSizeType>(choice("order_size_type"))) f.orderSizeType = *v;
  if (auto v = enumFromName<CommissionType>(choice("commission_type"))) f.commissionType = *v;
  return StrategyProperties(std::move(f));
}

// Does nothing until a strategy has been shown. One field in error holds back the whole form,
// including flags and choices, which stay in the model and go out with the next save that passes.
void PropertiesFormModel::save() {
  // A refused text is never written: the field keeps its message until it is mended.
  if (strategyId_.empty() || hasErrors()) return;
  // The loss limit, name and market are not part of the properties, so they travel as arguments of
  // their own.
  const std::int64_t maxLoss = readPropertyInteger(text("max_consecutive_loss")).value_or(0);
  container_.notifier(strategyPropertiesControllerProvider)
      .updateProperties(epic_, maxLoss, text("name"), buildProperties(), strategyId_);
}

}  // namespace zedevid
