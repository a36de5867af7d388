#pragma once

// The engine's lists of trades. Trades have identity, so the controller's lists hold them by owner
// and move them between lists (open to closed and back on the live path) without copying; a replay
// may keep its trades by value. `TradeRange` reads either kind.
//
// A replay keeps its closed trades once, in a store its report shares: the closed list's owners then
// only keep that store alive instead of owning a trade each. Such a trade belongs to a finished
// report and is not changed; `ownTrade` gives it an owner of its own first.

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "domain/models/engine/trade.h"

namespace zedevid {

// Deletes a trade it owns, or lets go of the store the trade lies in.
struct TradeRelease {
  std::shared_ptr<const void> store;

  TradeRelease() = default;
  TradeRelease(std::default_delete<Trade>) {}  // NOLINT: a plain owner converts
  explicit TradeRelease(std::shared_ptr<const void> of) : store(std::move(of)) {}
  void operator()(Trade* trade) const {
    if (!store) delete trade;
  }
};

using TradeOwner = std::unique_ptr<Trade, TradeRelease>;
using TradeList = std::vector<TradeOwner>;
using TradeListView = std::span<const TradeOwner>;

// The owner of `(*store)[i]`, keeping the store alive while it lasts.
TradeOwner storedTrade(const std::shared_ptr<std::vector<Trade>>& store, std::size_t i);
// The same for a finished report's store, whose trades nobody changes.
TradeOwner storedTrade(const std::shared_ptr<const std::vector<Trade>>& store, std::size_t i);
// Whether `trade` lies in a shared store.
inline bool isStoredTrade(const TradeOwner& trade) { return trade.get_deleter().store != nullptr; }
// Gives a stored trade an owner of its own (a copy), so that changing it leaves the store as it is.
void ownTrade(TradeOwner& trade);

// A read-only view of trades held by owner or by value. Like a span it does not follow later changes
// of the list: take a new one after the list changes.
class TradeRange {
 public:
  TradeRange() = default;
  TradeRange(TradeListView owned) : owned_(owned), size_(owned.size()) {}  // NOLINT: a view converts
  TradeRange(const TradeList& owned) : TradeRange(TradeListView(owned)) {}  // NOLINT
  TradeRange(std::span<const Trade> values) : values_(values), byValue_(true), size_(values.size()) {}  // NOLINT
  TradeRange(const std::vector<Trade>& values) : TradeRange(std::span<const Trade>(values)) {}  // NOLINT

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Trade& operator[](std::size_t i) const { return byValue_ ? values_[i] : *owned_[i]; }
  const Trade& front() const { return (*this)[0]; }
  const Trade& back() const { return (*this)[size_ - 1]; }

 private:
  TradeListView owned_;
  std::span<const Trade> values_;
  bool byValue_ = false;
  std::size_t size_ = 0;
};

// Copies for another thread or a report.
std::vector<Trade> copyTrades(TradeListView trades);

}  // namespace zedevid
