#pragma once

// The working copy of a strategy's Properties form and its autosave: text edits are written 400 ms
// after the last keystroke (one timer for all fields, on the loop's clock), choices and switches
// at once, and a pending save is written at once when the form goes or turns to another strategy.
// A field whose text it refuses shows its message, and nothing is saved while one shows; a field
// the user has not touched is not judged. Every save starts from the loaded strategy's properties,
// so the properties the form does not show keep their stored values. Loop thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/l10n/language.h"
#include "app/core/state/provider_container.h"
#include "domain/core/event_loop.h"
#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid {

class PropertiesFormModel {
 public:
  static constexpr Duration kAutosaveDelay = std::chrono::milliseconds(400);

  PropertiesFormModel(ProviderContainer& container, EventLoop& loop);
  // A pending save is written now.
  ~PropertiesFormModel();
  PropertiesFormModel(const PropertiesFormModel&) = delete;
  PropertiesFormModel& operator=(const PropertiesFormModel&) = delete;

  // The strategy the form shows. Another id first writes the pending save of the old one, sets the
  // save state back to idle and fills every field again; the same id only keeps the newer record as
  // the base of later saves (the fields keep what the user typed).
  void show(const StrategyByMarket& strategy);
  void setLanguage(Language language);

  const std::string& strategyId() const { return strategyId_; }
  std::string text(const std::string& key) const;
  std::optional<std::string> error(const std::string& key) const;
  bool hasErrors() const;
  bool flag(const std::string& key) const;
  const std::string& choice(const std::string& key) const;
  bool savePending() const { return timer_.has_value(); }

  // A keystroke in a text field: judged, then the autosave timer starts again.
  void editText(const std::string& key, const std::string& text);
  // Switches ("hedging_enabled", ...) and choices ("base_currency", "order_size_type",
  // "commission_type") save at once, leaving a running timer alone.
  void setFlag(const std::string& key, bool value);
  void setChoice(const std::string& key, const std::string& value);
  // The deal tickets section's change: saved at once.
  void setDealTickets(std::vector<DealTicketSettings> tickets, std::string defaultId, bool basket);
  const std::vector<DealTicketSettings>& dealTickets() const { return dealTickets_; }
  const std::string& defaultDealTicketId() const { return defaultDealTicketId_; }
  const std::string& epic() const { return epic_; }
  const std::optional<StrategyByMarket>& loaded() const { return loaded_; }
  // The pending save, now.
  void flush();
  // The whole form, now (also the status line's retry).
  void save();

  // The properties a save would write.
  StrategyProperties buildProperties() const;

 private:
  void fill(const StrategyByMarket& strategy);
  void restartTimer();
  void cancelTimer();
  void judge(const std::string& key);

  ProviderContainer& container_;
  EventLoop& loop_;
  Language language_ = Language::en;
  std::string strategyId_;
  std::string epic_;
  std::optional<StrategyByMarket> loaded_;
  std::map<std::string, std::string> texts_;
  std::map<std::string, bool> touched_;
  std::map<std::string, std::string> errors_;
  std::map<std::string, bool> flags_;
  std::map<std::string, std::string> choices_;
  std::vector<DealTicketSettings> dealTickets_;
  std::string defaultDealTicketId_;
  std::optional<TimerId> timer_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
