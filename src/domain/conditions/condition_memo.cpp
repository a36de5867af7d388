#include "domain/conditions/condition_memo.h"

#include <algorithm>

#include "domain/models/engine/trade.h"

namespace zedevid {

namespace {

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  return h;
}

// A column whose written range was longer than this is given back when cleared: only an evaluator
// that kept a long history of answers wrote that much. A replay clears at every bar and writes a few
// cells each time, so its columns are kept however long the feed is.
constexpr std::size_t kKeptColumnCells = std::size_t{1} << 20;
// The same for the table of trade answers, in entries.
constexpr std::size_t kKeptTableEntries = std::size_t{1} << 16;

}  // namespace

// ---- Results ----

std::size_t ConditionMemo::Results::hash(std::int64_t index, std::uint64_t object, std::uint32_t slot) {
  std::uint64_t h = static_cast<std::uint64_t>(index) * 0x9e3779b97f4a7c15ULL;
  h = mix(h, object);
  h = mix(h, slot);
  // Spread the high bits into the low ones, which pick the bucket.
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9ULL;
  h ^= h >> 32;
  return static_cast<std::size_t>(h);
}

std::optional<bool> ConditionMemo::Results::findSparse(std::int64_t index, std::uint64_t object,
                                                       std::uint32_t slot) const {
  if (sparseCount_ == 0) return std::nullopt;
  const std::size_t mask = table_.size() - 1;
  for (std::size_t i = hash(index, object, slot) & mask;; i = (i + 1) & mask) {
    const Entry& e = table_[i];
    if (e.stamp != stamp_) return std::nullopt;
    if (e.index == index && e.object == object && e.slot == slot) return e.value;
  }
}

void ConditionMemo::Results::grow() {
  std::vector<Entry> old = std::move(table_);
  table_.assign(old.empty() ? 64 : old.size() * 2, Entry{});
  const std::uint32_t oldStamp = stamp_;
  stamp_ = 1;
  const std::size_t mask = table_.size() - 1;
  for (const Entry& e : old) {
    if (e.stamp != oldStamp) continue;
    std::size_t i = hash(e.index, e.object, e.slot) & mask;
    while (table_[i].stamp == stamp_) i = (i + 1) & mask;
    table_[i] = e;
    table_[i].stamp = stamp_;
  }
}

void ConditionMemo::Results::storeSparse(std::int64_t index, std::uint64_t object, std::uint32_t slot, bool result) {
  if ((sparseCount_ + 1) * 2 > table_.size()) grow();
  const std::size_t mask = table_.size() - 1;
  std::size_t i = hash(index, object, slot) & mask;
  for (;; i = (i + 1) & mask) {
    Entry& e = table_[i];
    if (e.stamp != stamp_) break;
    if (e.index == index && e.object == object && e.slot == slot) {
      e.value = result;
      return;
    }
  }
  table_[i] = Entry{index, object, slot, stamp_, result};
  ++sparseCount_;
}

void ConditionMemo::Results::store(std::int64_t index, std::uint64_t object, std::uint32_t slot, bool result) {
  if (slot != 0 || index < 0 || index >= kDenseLimit || object >= kDenseObjects) {
    storeSparse(index, object, slot, result);
    return;
  }
  if (object >= columns_.size()) columns_.resize(std::max<std::size_t>(object + 1, columns_.size() * 2));
  Column& c = columns_[object];
  const auto at = static_cast<std::uint64_t>(index);
  if (at >= c.cells.size()) {
    // A replay asks from its oldest candle first, so the first answer usually sizes the column.
    c.cells.resize(std::max<std::size_t>(at + 1, std::min<std::size_t>(c.cells.size() * 2, kDenseLimit)), 0);
  }
  if (c.lo > c.hi) touched_.push_back(object);
  c.lo = std::min(c.lo, at);
  c.hi = std::max(c.hi, at);
  std::uint8_t& cell = c.cells[at];
  if (cell == 0) ++denseCount_;
  cell = result ? 2 : 1;
}

void ConditionMemo::Results::clear() {
  for (const std::uint64_t object : touched_) {
    Column& c = columns_[object];
    if (c.hi - c.lo >= kKeptColumnCells) {
      c.cells = {};
    } else {
      std::fill(c.cells.begin() + static_cast<std::ptrdiff_t>(c.lo), c.cells.begin() + static_cast<std::ptrdiff_t>(c.hi) + 1,
                std::uint8_t{0});
    }
    c.lo = UINT64_MAX;
    c.hi = 0;
  }
  touched_.clear();
  denseCount_ = 0;
  if (table_.size() > kKeptTableEntries) {
    table_ = {};
    stamp_ = 1;
  } else if (sparseCount_ > 0) {
    // Entries of older stamps read as empty; on wrap-around they must really be emptied.
    if (++stamp_ == 0) {
      std::fill(table_.begin(), table_.end(), Entry{});
      stamp_ = 1;
    }
  }
  sparseCount_ = 0;
}

// ---- ConditionMemo ----

std::size_t ConditionMemo::AlignHash::operator()(const AlignKey& k) const noexcept {
  return static_cast<std::size_t>(mix(k.feed * 0x9e3779b97f4a7c15ULL, static_cast<std::uint64_t>(k.openMs)));
}

std::optional<std::uint64_t> ConditionMemo::findText(std::string_view text) const {
  auto it = texts_.find(text);
  if (it == texts_.end()) return std::nullopt;
  return it->second;
}

std::uint64_t ConditionMemo::internText(std::string_view text) {
  if (auto found = findText(text)) return *found;
  const std::uint64_t key = texts_.size() + 1;
  texts_.emplace(std::string(text), key);
  return key;
}

std::uint64_t ConditionMemo::compositeKey(std::string_view compositeId) { return internText(compositeId); }

std::uint64_t ConditionMemo::atomicContentKey(std::string_view content) {
  if (const auto it = contentKeys_.find(content); it != contentKeys_.end()) return it->second;
  const std::uint64_t key = nextObjectId();
  contentKeys_.emplace(std::string(content), key);
  return key;
}

std::uint32_t ConditionMemo::tradeSlot(const Trade* trade) {
  if (trade == nullptr) return 0;
  // One evaluation tree asks for the same trade at every node.
  if (trade == lastTrade_ && trade->id == lastTradeId_) return lastTradeSlot_;
  std::uint32_t slot;
  if (auto it = tradeSlots_.find(std::string_view(trade->id)); it != tradeSlots_.end()) {
    slot = it->second;
  } else {
    slot = static_cast<std::uint32_t>(tradeSlots_.size() + 1);
    tradeSlots_.emplace(trade->id, slot);
  }
  lastTrade_ = trade;
  lastTradeId_ = trade->id;
  lastTradeSlot_ = slot;
  return slot;
}

std::optional<std::int64_t> ConditionMemo::findAligned(std::string_view feedKey, std::int64_t baseOpenMs) const {
  const auto feed = findText(feedKey);
  if (!feed) return std::nullopt;
  auto it = aligned_.find(AlignKey{*feed, baseOpenMs});
  if (it == aligned_.end()) return std::nullopt;
  return it->second;
}

void ConditionMemo::storeAligned(std::string_view feedKey, std::int64_t baseOpenMs, std::int64_t index) {
  aligned_.insert_or_assign(AlignKey{internText(feedKey), baseOpenMs}, index);
}

void ConditionMemo::clearStored() {
  atomic_.clear();
  composite_.clear();
  aligned_.clear();
}

}  // namespace zedevid
