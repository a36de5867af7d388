#pragma once

// A price alert of one market: a target price the market's price crosses above or below, with an
// optional note. It fires once, on the first candle whose high (above) or low (below) reaches the
// target, and stays triggered.

#include <optional>
#include <string>
#include <vector>

#include "app/core/l10n/language.h"
#include "domain/core/date_time.h"
#include "domain/core/json_fwd.h"

namespace zedevid {

enum class AlertTriggerCondition { crossesAbove, crossesBelow };

struct PriceAlertItem {
  std::string id;
  std::string epic;
  double targetPrice = 0.0;
  AlertTriggerCondition condition = AlertTriggerCondition::crossesAbove;
  std::string note;
  std::optional<DateTime> triggeredAt;

  bool triggered() const { return triggeredAt.has_value(); }
  // Whether a candle with this high and low reaches the target.
  bool reachedBy(double high, double low) const;
  Json toJson() const;
  // None for a row that is not an alert (a missing id or epic, a target not above 0).
  static std::optional<PriceAlertItem> fromJson(const Json& row);
};

// What an alert that fired says, on the desktop and in the window's message bar: the title, and
// the market with its side and target ("BTCUSDT ≥ 65000", then " — " and the note when it has one).
struct PriceAlertNotice {
  std::string title;
  std::string body;
};
PriceAlertNotice priceAlertNotice(const PriceAlertItem& fired, Language language);

// The list as stored, and back; unreadable rows are dropped.
std::string priceAlertsText(const std::vector<PriceAlertItem>& alerts);
std::vector<PriceAlertItem> priceAlertsFromText(const std::string& text);

}  // namespace zedevid
