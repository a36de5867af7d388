#include "domain/conditions/condition_memo.h"

#include "domain/engine/trade.h"

namespace zedevid {

namespace {

std::size_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  return static_cast<std::size_t>(h);
}

}  // namespace

ConditionMemo::ConditionMemo() {
  atomic_.reserve(1024);
  composite_.reserve(256);
}

std::size_t ConditionMemo::KeyHash::operator()(const Key& k) const noexcept {
  std::uint64_t h = static_cast<std::uint64_t>(k.index) * 0x9e3779b97f4a7c15ULL;
  h = mix(h, k.object);
  return mix(h, k.trade);
}

std::size_t ConditionMemo::AlignHash::operator()(const AlignKey& k) const noexcept {
  return mix(k.feed * 0x9e3779b97f4a7c15ULL, static_cast<std::uint64_t>(k.openMs));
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

std::uint32_t ConditionMemo::tradeSlot(const Trade* trade) {
  if (trade == nullptr) return 0;
  auto it = tradeSlots_.find(std::string_view(trade->id));
  if (it != tradeSlots_.end()) return it->second;
  const auto slot = static_cast<std::uint32_t>(tradeSlots_.size() + 1);
  tradeSlots_.emplace(trade->id, slot);
  return slot;
}

std::optional<bool> ConditionMemo::findAtomic(std::int64_t index, std::uint64_t object, std::uint32_t slot) const {
  auto it = atomic_.find(Key{index, object, slot});
  if (it == atomic_.end()) return std::nullopt;
  return it->second;
}

void ConditionMemo::storeAtomic(std::int64_t index, std::uint64_t object, std::uint32_t slot, bool result) {
  atomic_.insert_or_assign(Key{index, object, slot}, result);
}

std::optional<bool> ConditionMemo::findComposite(std::int64_t index, std::uint64_t composite,
                                                 std::uint32_t slot) const {
  auto it = composite_.find(Key{index, composite, slot});
  if (it == composite_.end()) return std::nullopt;
  return it->second;
}

void ConditionMemo::storeComposite(std::int64_t index, std::uint64_t composite, std::uint32_t slot, bool result) {
  composite_.insert_or_assign(Key{index, composite, slot}, result);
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

void ConditionMemo::clear() {
  // Keeps the buckets: the memo refills to about the same size on the next pass.
  atomic_.clear();
  composite_.clear();
  aligned_.clear();
}

}  // namespace zedevid
