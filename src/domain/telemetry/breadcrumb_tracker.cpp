/*
 * Keeps the latest steps in a bounded deque and renders them as JSON in recorded order, leaving
 * the stored items as they are.
 */
#include "domain/telemetry/breadcrumb_tracker.h"

namespace zedevid {

Json BreadcrumbItem::toJson() const {
  Json out = Json::object();
  out["timestamp"] = timestamp.toUtc().toIso8601String();
  out["category"] = category;
  out["message"] = message;
  if (data.is_object() && !data.empty()) out["data"] = data;
  return out;
}

void BreadcrumbTracker::add(BreadcrumbItem item) {
  // With a capacity of 0 the loop below would never end: 0 >= 0 holds even once the deque is
  // empty.
  if (capacity_ == 0) return;
  while (items_.size() >= capacity_) items_.pop_front();
  items_.push_back(std::move(item));
}

std::vector<Json> BreadcrumbTracker::getBreadcrumbsJson() const {
  std::vector<Json> out;
  out.reserve(items_.size());
  for (const auto& item : items_) out.push_back(item.toJson());
  return out;
}

}  // namespace zedevid
