/*
 * Tests price alerts against a price range, stores them as JSON text and words the notice for a
 * fired one. Reading is lenient: priceAlertsFromText() drops rows that fromJson() refuses and
 * keeps the rest, and unusable text gives an empty list instead of an exception.
 */
#include "app/features/workspace/domain/price_alert.h"

#include <cmath>

#include "app/features/chart/domain/deal_ticket.h"
#include "app/features/workspace/domain/workspace_texts.h"
#include "domain/core/json.h"

namespace zedevid {

bool PriceAlertItem::reachedBy(double high, double low) const {
  if (!std::isfinite(high) || !std::isfinite(low)) return false;
  // Touching the target is enough: with a target of 100, a high of exactly 100 reaches a
  // crossesAbove alert.
  return condition == AlertTriggerCondition::crossesAbove ? high >= targetPrice : low <= targetPrice;
}

Json PriceAlertItem::toJson() const {
  Json row{{"id", id},
           {"epic", epic},
           {"target_price", targetPrice},
           {"condition", condition == AlertTriggerCondition::crossesAbove ? "crossesAbove" : "crossesBelow"},
           {"note", note}};
  // Written in UTC; null marks an alert that has not fired.
  row["triggered_at"] = triggeredAt ? Json(triggeredAt->toUtc().toIso8601String()) : Json(nullptr);
  return row;
}

std::optional<PriceAlertItem> PriceAlertItem::fromJson(const Json& row) {
  if (!row.is_object()) return std::nullopt;
  PriceAlertItem a;
  // A missing key and a value of another type both read as empty, so the checks below need not
  // tell them apart.
  const auto text = [&row](const char* key) -> std::string {
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  a.id = text("id");
  a.epic = text("epic");
  a.note = text("note");
  const auto price = row.find("target_price");
  if (price == row.end() || !price->is_number()) return std::nullopt;
  a.targetPrice = price->get<double>();
  // Anything but the exact text "crossesBelow" counts as crossesAbove, including a missing
  // condition.
  a.condition = text("condition") == "crossesBelow" ? AlertTriggerCondition::crossesBelow : AlertTriggerCondition::crossesAbove;
  const std::string triggered = text("triggered_at");
  if (!triggered.empty()) {
    // A time that does not parse leaves triggeredAt unset, so the alert loads as not yet fired.
    if (const auto at = DateTime::tryParse(triggered)) a.triggeredAt = *at;
  }
  // Written as !(x > 0) so that NaN is refused too.
  if (a.id.empty() || a.epic.empty() || !(a.targetPrice > 0) || !std::isfinite(a.targetPrice)) return std::nullopt;
  return a;
}

std::string priceAlertsText(const std::vector<PriceAlertItem>& alerts) {
  Json list = Json::array();
  for (const auto& a : alerts) list.push_back(a.toJson());
  return Json{{"alerts", list}}.dump(2);
}

std::vector<PriceAlertItem> priceAlertsFromText(const std::string& text) {
  std::vector<PriceAlertItem> alerts;
  // With exceptions turned off, broken text yields a discarded value, which fails the object test
  // below.
  const Json doc = Json::parse(text, nullptr, false);
  if (!doc.is_object()) return alerts;
  const auto list = doc.find("alerts");
  if (list == doc.end() || !list->is_array()) return alerts;
  for (const auto& row : *list) {
    if (auto a = PriceAlertItem::fromJson(row)) alerts.push_back(std::move(*a));
  }
  return alerts;
}

PriceAlertNotice priceAlertNotice(const PriceAlertItem& fired, Language language) {
  PriceAlertNotice notice;
  notice.title = workspace_texts::kAlertReachedTitle.str(language);
  notice.body = fired.epic + (fired.condition == AlertTriggerCondition::crossesAbove ? " ≥ " : " ≤ ") +
                DealTicketUtils::formatPrice(fired.targetPrice);
  if (!fired.note.empty()) notice.body += " — " + fired.note;
  return notice;
}

}  // namespace zedevid
