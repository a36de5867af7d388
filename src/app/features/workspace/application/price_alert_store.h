#pragma once

// The signed-in user's price alerts, one file per user in the program's data folder, replaced
// whole (written beside it, then moved into place) on every change. Every window keeps its own
// store over the same file and reads it again when another window changed it. An alert fires once:
// the first candle of its market that reaches the target marks it triggered (read again from the
// file first, so that two windows do not both fire it) and it stays so after a restart. Loop thread
// only.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/features/workspace/domain/price_alert.h"
#include "domain/core/broadcast.h"
#include "domain/core/event_loop.h"

namespace zedevid {

class PriceAlertStore {
 public:
  static constexpr Duration kWatchEvery = seconds(2);

  PriceAlertStore(EventLoop& loop, std::filesystem::path folder);
  ~PriceAlertStore();
  PriceAlertStore(const PriceAlertStore&) = delete;
  PriceAlertStore& operator=(const PriceAlertStore&) = delete;

  // The user whose file is read; none (signed out) empties the list.
  void setUser(const std::optional<std::string>& userId);
  std::vector<PriceAlertItem> alertsFor(const std::string& epic) const;
  const std::vector<PriceAlertItem>& alerts() const { return alerts_; }
  // False, and nothing stored, for a target that is not a number above 0 or without a user.
  bool add(const std::string& epic, double targetPrice, AlertTriggerCondition condition, const std::string& note);
  void remove(const std::string& id);
  // A candle of `epic`: the untriggered alerts it reaches fire (each once) and are returned.
  std::vector<PriceAlertItem> onCandle(const std::string& epic, double high, double low);
  // Told of each alert that fires (the desktop notification).
  void setOnFired(std::function<void(const PriceAlertItem&)> fired) { fired_ = std::move(fired); }
  Broadcast<int>& onChanged() { return changes_; }
  std::optional<std::filesystem::path> file() const;
  // Reads the file again when its text changed since the last read or write.
  void reloadIfChanged();

 private:
  void load();
  bool save();
  void watch();

  EventLoop& loop_;
  std::filesystem::path folder_;
  std::optional<std::string> user_;
  std::vector<PriceAlertItem> alerts_;
  std::optional<std::string> seen_;  // the file's text as last read or written
  TimerId watchTimer_ = 0;
  std::function<void(const PriceAlertItem&)> fired_;
  Broadcast<int> changes_;
};

}  // namespace zedevid
