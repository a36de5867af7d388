#pragma once

// The add-indicator dialog's state and operations: the catalogue of the 78 kinds in declaration
// order, the search over display names, value names and aliases, the four browsing views
// (favourites, all, top by usage, the five trending), the kind whose details are open, and the
// working list that grows with every add. The state is rebuilt through `compute` only, so the
// derived lists always agree with the choices. Loop thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/core/broadcast.h"
#include "domain/core/event_loop.h"
#include "domain/models/indicators/indicator_name.h"
#include "domain/models/indicators/indicator_settings.h"

namespace zedevid {

enum class IndicatorFilter { favorites, all, top, trending };

using IndicatorPopularity = std::map<std::string, std::int64_t>;

struct IndicatorsDialogState {
  std::string searchQuery;
  IndicatorFilter selectedFilter = IndicatorFilter::all;
  std::optional<IndicatorName> selectedIndicatorForInfo;
  std::vector<IndicatorSettings> localIndicators;
  IndicatorPopularity indicatorPopularity;
  std::vector<std::string> favoriteIndicators;

  std::vector<IndicatorName> favoriteMatches;
  std::vector<IndicatorName> otherMatches;
  std::vector<IndicatorName> filteredIndicators;
  std::string sectionTitle;

  bool isSearching() const { return !searchQuery.empty(); }
  bool isFavorite(IndicatorName name) const;

  static IndicatorsDialogState compute(std::vector<std::string> favorites, IndicatorPopularity popularity,
                                       std::vector<IndicatorSettings> localIndicators, std::string query,
                                       IndicatorFilter filter, std::optional<IndicatorName> info);
};

// Every kind in declaration order.
const std::vector<IndicatorName>& indicatorCatalogue();
// The catalogue by usage, most used first; equal counts keep catalogue order.
std::vector<IndicatorName> indicatorsByUsage(const IndicatorPopularity& popularity);

// The signed-in user's favourite kinds and their writes.
class IndicatorFavorites {
 public:
  virtual ~IndicatorFavorites() = default;
  virtual std::optional<std::string> userId() const = 0;
  virtual std::vector<std::string> favorites() const = 0;
  // Writes without waiting; the new list arrives through `onChanged` once the user row reloads.
  virtual void toggle(const std::string& name, bool add, const std::string& userId) = 0;
  // Reads the stored list again (when a dialog opens).
  virtual void refresh() {}
  Broadcast<bool>& onChanged() { return changed_; }

 private:
  Broadcast<bool> changed_;
};

class IndicatorsDialogController {
 public:
  using FetchPopularity = std::function<void(std::function<void(IndicatorPopularity)>)>;
  static constexpr Duration kAddGuard = milliseconds(500);

  IndicatorsDialogController(EventLoop& loop, std::vector<IndicatorSettings> indicators,
                             std::shared_ptr<IndicatorFavorites> favorites, FetchPopularity popularity);
  ~IndicatorsDialogController();
  IndicatorsDialogController(const IndicatorsDialogController&) = delete;
  IndicatorsDialogController& operator=(const IndicatorsDialogController&) = delete;

  const IndicatorsDialogState& state() const { return state_; }
  Broadcast<bool>& onChanged() { return changed_; }

  void setSearchQuery(const std::string& query);
  void setFilter(IndicatorFilter filter);
  void toggleInfo(IndicatorName name);
  void closeInfo();
  // The new settings, or none for a second add within half a second.
  std::optional<IndicatorSettings> addIndicator(IndicatorName name);
  void toggleFavorite(IndicatorName name, bool isFavoriteNow, const std::string& userId);
  std::optional<std::string> userId() const { return favorites_ ? favorites_->userId() : std::nullopt; }

 private:
  void set(IndicatorsDialogState next);

  EventLoop& loop_;
  std::shared_ptr<IndicatorFavorites> favorites_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  IndicatorsDialogState state_;
  std::optional<DateTime> lastAdd_;
  Subscription favoritesChanged_;
  Broadcast<bool> changed_;
};

}  // namespace zedevid
