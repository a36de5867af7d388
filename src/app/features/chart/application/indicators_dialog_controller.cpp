/*
 * Keeps the add-indicator dialog's choices and derives the lists it shows. Each operation copies
 * the current state, changes one input and passes everything through `compute`; `set` then stores
 * the result and announces it. Favourites and usage counts come from outside through callbacks and
 * take the same path. A favourite toggle is passed on to the favourites source, and the dialog's
 * own list changes when that source announces it.
 */
#include "app/features/chart/application/indicators_dialog_controller.h"

#include <algorithm>

#include "app/features/chart/domain/indicator_input_texts.h"
#include "domain/core/enum_traits.h"

namespace zedevid {
namespace {

bool dialogContains(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

const std::vector<IndicatorName>& indicatorCatalogue() {
  // Built once, on the first call; later calls share the same list by reference.
  static const std::vector<IndicatorName> all = [] {
    const auto values = enumValues<IndicatorName>();
    return std::vector<IndicatorName>(values.begin(), values.end());
  }();
  return all;
}

std::vector<IndicatorName> indicatorsByUsage(const IndicatorPopularity& popularity) {
  std::vector<IndicatorName> out = indicatorCatalogue();
  auto count = [&](IndicatorName n) {
    // A kind without a recorded count ranks as zero, so with no counts at all the result is the
    // plain catalogue order.
    const auto it = popularity.find(std::string(enumName(n)));
    return it == popularity.end() ? std::int64_t{0} : it->second;
  };
  // The sort must be stable for ties to stay in place: counts of 3, 7 and 3 for kinds A, B and C
  // give B, A, C.
  std::stable_sort(out.begin(), out.end(), [&](IndicatorName a, IndicatorName b) { return count(a) > count(b); });
  return out;
}

bool IndicatorsDialogState::isFavorite(IndicatorName name) const { return dialogContains(favoriteIndicators, enumName(name)); }

// Takes its inputs by value and starts from an empty state, so no derived list is carried over
// from an earlier one.
IndicatorsDialogState IndicatorsDialogState::compute(std::vector<std::string> favorites, IndicatorPopularity popularity,
                                                     std::vector<IndicatorSettings> localIndicators, std::string query,
                                                     IndicatorFilter filter, std::optional<IndicatorName> info) {
  IndicatorsDialogState s;
  s.favoriteIndicators = std::move(favorites);
  s.indicatorPopularity = std::move(popularity);
  s.localIndicators = std::move(localIndicators);
  s.searchQuery = std::move(query);
  s.selectedFilter = filter;
  s.selectedIndicatorForInfo = info;
  const auto& catalogue = indicatorCatalogue();
  // A search covers the whole catalogue whatever the filter, and returns with `filteredIndicators`
  // and `sectionTitle` empty. The filter is still stored, so its view returns when the query is
  // emptied.
  if (s.isSearching()) {
    for (IndicatorName n : catalogue) {
      // A match on either test is enough; each matching kind then lands in exactly one of the two
      // lists, in catalogue order.
      if (!matchesQuery(n, s.searchQuery) && !translatedNameMatches(n, s.searchQuery)) continue;
      (dialogContains(s.favoriteIndicators, enumName(n)) ? s.favoriteMatches : s.otherMatches).push_back(n);
    }
    return s;
  }
  switch (filter) {
    case IndicatorFilter::favorites:
      for (IndicatorName n : catalogue) {
        if (dialogContains(s.favoriteIndicators, enumName(n))) s.filteredIndicators.push_back(n);
      }
      s.sectionTitle = "FAVORITES";
      break;
    case IndicatorFilter::all:
      s.filteredIndicators = catalogue;
      s.sectionTitle = "ALL INDICATORS";
      break;
    case IndicatorFilter::top:
      s.filteredIndicators = indicatorsByUsage(s.indicatorPopularity);
      s.sectionTitle = "TOP";
      break;
    case IndicatorFilter::trending:
      s.filteredIndicators = indicatorsByUsage(s.indicatorPopularity);
      // The minimum keeps `resize` from growing a shorter list with default-valued entries.
      s.filteredIndicators.resize(std::min<std::size_t>(5, s.filteredIndicators.size()));
      s.sectionTitle = "TRENDING";
      break;
  }
  return s;
}

IndicatorsDialogController::IndicatorsDialogController(EventLoop& loop, std::vector<IndicatorSettings> indicators,
                                                       std::shared_ptr<IndicatorFavorites> favorites,
                                                       FetchPopularity popularity)
    : loop_(loop), favorites_(std::move(favorites)) {
  // The first state is complete before the callbacks are hooked up, so a popularity answer that
  // arrives at once has a state to build on. Counts start empty and favourites are empty without a
  // source.
  state_ = IndicatorsDialogState::compute(favorites_ ? favorites_->favorites() : std::vector<std::string>{}, {},
                                          std::move(indicators), "", IndicatorFilter::all, std::nullopt);
  if (favorites_) {
    // The favourites are read afresh from the source, while the query, filter, open details and
    // working list carry over from the current state.
    favoritesChanged_ = favorites_->onChanged().listen([this](const bool&) {
      auto s = state_;
      set(IndicatorsDialogState::compute(favorites_->favorites(), s.indicatorPopularity, s.localIndicators,
                                         s.searchQuery, s.selectedFilter, s.selectedIndicatorForInfo));
    });
  }
  if (popularity) {
    // The counts may arrive after the dialog has closed. `alive_` is owned by this controller
    // alone and the callback holds it weakly, so an expired pointer means `this` must not be
    // touched.
    popularity([this, alive = std::weak_ptr<bool>(alive_)](IndicatorPopularity counts) {
      if (alive.expired()) return;
      auto s = state_;
      set(IndicatorsDialogState::compute(s.favoriteIndicators, std::move(counts), s.localIndicators, s.searchQuery,
                                         s.selectedFilter, s.selectedIndicatorForInfo));
    });
  }
}

IndicatorsDialogController::~IndicatorsDialogController() { *alive_ = false; }

// Announces even when the new state equals the old one; callers that want to avoid that compare
// first, as `setSearchQuery` and `setFilter` do. The state is replaced before the announcement, so
// listeners read the new one.
void IndicatorsDialogController::set(IndicatorsDialogState next) {
  state_ = std::move(next);
  changed_.emit(true);
}

void IndicatorsDialogController::setSearchQuery(const std::string& query) {
  if (query == state_.searchQuery) return;
  auto s = state_;
  set(IndicatorsDialogState::compute(s.favoriteIndicators, s.indicatorPopularity, s.localIndicators, query,
                                     s.selectedFilter, s.selectedIndicatorForInfo));
}

void IndicatorsDialogController::setFilter(IndicatorFilter filter) {
  if (filter == state_.selectedFilter) return;
  auto s = state_;
  set(IndicatorsDialogState::compute(s.favoriteIndicators, s.indicatorPopularity, s.localIndicators, s.searchQuery,
                                     filter, s.selectedIndicatorForInfo));
}

// Asking for the kind that is already open closes its details; another kind replaces it.
void IndicatorsDialogController::toggleInfo(IndicatorName name) {
  auto s = state_;
  const std::optional<IndicatorName> info =
      s.selectedIndicatorForInfo == name ? std::nullopt : std::optional<IndicatorName>(name);
  set(IndicatorsDialogState::compute(s.favoriteIndicators, s.indicatorPopularity, s.localIndicators, s.searchQuery,
                                     s.selectedFilter, info));
}

void IndicatorsDialogController::closeInfo() {
  if (!state_.selectedIndicatorForInfo) return;
  auto s = state_;
  set(IndicatorsDialogState::compute(s.favoriteIndicators, s.indicatorPopularity, s.localIndicators, s.searchQuery,
                                     s.selectedFilter, std::nullopt));
}

std::optional<IndicatorSettings> IndicatorsDialogController::addIndicator(IndicatorName name) {
  const DateTime now = loop_.now();
  // A refused add leaves `lastAdd_` alone, so the guard runs from the last accepted one: after an
  // add at 0 ms, one at 400 ms is refused and one at 500 ms goes through.
  if (lastAdd_ && now.difference(*lastAdd_) < kAddGuard) return std::nullopt;
  lastAdd_ = now;
  // Ids from the clock are far above the ones made up for missing kinds (below 1,000,000); two
  // adds in one millisecond cannot happen past the guard, but an id already in the list is skipped.
  std::int64_t id = now.millisecondsSinceEpoch();
  // With ids 1000 and 1001 in the list and a clock value of 1000, the search ends at 1002.
  auto taken = [&](std::int64_t candidate) {
    return std::any_of(state_.localIndicators.begin(), state_.localIndicators.end(),
                       [&](const IndicatorSettings& s) { return s.id == candidate; });
  };
  while (taken(id)) ++id;
  auto settings =
      IndicatorSettings::createDefault(id, name, IndicatorSettings::getIndicatorSettingsByIndicatorName(name));
  // The new entry goes into a copy of the state, whose list can then be moved into `compute` while
  // `state_` stays whole until `set` replaces it.
  auto s = state_;
  s.localIndicators.push_back(settings);
  set(IndicatorsDialogState::compute(s.favoriteIndicators, s.indicatorPopularity, std::move(s.localIndicators),
                                     s.searchQuery, s.selectedFilter, s.selectedIndicatorForInfo));
  return settings;
}

// The caller passes what the kind is now, and the opposite is requested: a current favourite is
// removed, another kind added. Without a favourites source this does nothing.
void IndicatorsDialogController::toggleFavorite(IndicatorName name, bool isFavoriteNow, const std::string& userId) {
  if (favorites_) favorites_->toggle(std::string(enumName(name)), !isFavoriteNow, userId);
}

}  // namespace zedevid
