#pragma once

// The recent user steps that error reports carry: a bounded first-in first-out queue, oldest first.
// One tracker per window's application logic; the user interface records the steps.

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "domain/core/date_time.h"
#include "domain/core/json_fwd.h"
#include <nlohmann/json.hpp>

namespace zedevid {

struct BreadcrumbItem {
  DateTime timestamp;
  std::string category;  // "navigation", "action", ...
  std::string message;
  Json data = Json::object();

  // {"timestamp": ISO-8601 text, "category", "message", "data" (only when not empty)}
  Json toJson() const;
};

class BreadcrumbTracker {
 public:
  static constexpr std::size_t kDefaultCapacity = 50;

  explicit BreadcrumbTracker(std::size_t capacity = kDefaultCapacity) : capacity_(capacity) {}

  // Adds a step; beyond the capacity the oldest is dropped.
  void add(BreadcrumbItem item);
  void clear() { items_.clear(); }
  // One JSON object per step, oldest first; the empty list when nothing was recorded.
  std::vector<Json> getBreadcrumbsJson() const;

 private:
  std::size_t capacity_;
  std::deque<BreadcrumbItem> items_;
};

}  // namespace zedevid
