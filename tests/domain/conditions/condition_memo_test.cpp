#include "domain/conditions/condition_memo.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>

#include "domain/models/engine/trade.h"

namespace zedevid {
namespace {

Trade tradeWithId(std::string id) {
  return Trade(std::move(id), "ref", "EPIC", "-", 1.0, DealDirection::BUY, 1.0, DateTime(), "reason", TradeType::projection);
}

// The memo against a plain map under random stores, lookups and clears: candle indexes near the newest
// and far beyond any column, small and huge object numbers, with and without a trade. Clearing must
// forget everything, whatever table an answer went to, and an answer must come back as stored.
TEST(ConditionMemo, AnswersLikeAMapUnderRandomStoresLookupsAndClears) {
  using Key = std::tuple<std::int64_t, std::uint64_t, std::uint32_t>;
  std::mt19937_64 random(20261215);
  ConditionMemo memo;
  std::map<Key, bool> atomicModel;
  std::map<Key, bool> compositeModel;

  auto pickKey = [&random]() -> Key {
    std::int64_t index;
    switch (random() % 8) {
      case 0: index = static_cast<std::int64_t>(random() % 3'000'000); break;      // a long replay
      case 1: index = (std::int64_t{1} << 40) + static_cast<std::int64_t>(random() % 5); break;
      default: index = static_cast<std::int64_t>(random() % 40); break;          // live ticks
    }
    const std::uint64_t object = random() % 16 == 0 ? (std::uint64_t{1} << 33) + random() % 3 : random() % 12;
    const std::uint32_t slot = random() % 3 == 0 ? static_cast<std::uint32_t>(1 + random() % 200) : 0;
    return {index, object, slot};
  };

  for (int step = 0; step < 200'000; ++step) {
    const Key key = pickKey();
    const auto [index, object, slot] = key;
    const bool composite = random() % 2 == 0;
    auto& model = composite ? compositeModel : atomicModel;
    // Rare clears first, so that the tables grow large, then frequent ones.
    const auto op = random() % 1000;
    if (op == 0 && (step > 120'000 || random() % 200 == 0)) {
      memo.clear();
      atomicModel.clear();
      compositeModel.clear();
    } else if (op < 450) {
      const bool value = random() % 2 == 0;
      if (composite) {
        memo.storeComposite(index, object, slot, value);
      } else {
        memo.storeAtomic(index, object, slot, value);
      }
      model[key] = value;
    } else {
      const auto found = composite ? memo.findComposite(index, object, slot) : memo.findAtomic(index, object, slot);
      const auto it = model.find(key);
      ASSERT_EQ(found.has_value(), it != model.end()) << step << " " << index << " " << object << " " << slot;
      if (found) {
        ASSERT_EQ(*found, it->second) << step;
      }
    }
    ASSERT_EQ(memo.atomicEntries(), atomicModel.size()) << step;
    ASSERT_EQ(memo.compositeEntries(), compositeModel.size()) << step;
  }
}

// A trade's slot follows its id, not the object asked with: a copy of a trade shares its answers, a
// trade with another id at the same address gets its own.
TEST(ConditionMemo, TradeSlotsFollowTheTradeId) {
  ConditionMemo memo;
  EXPECT_EQ(memo.tradeSlot(nullptr), 0u);
  Trade a = tradeWithId("a");
  const Trade aCopy = a;
  const std::uint32_t slotA = memo.tradeSlot(&a);
  EXPECT_NE(slotA, 0u);
  EXPECT_EQ(memo.tradeSlot(&aCopy), slotA);
  EXPECT_EQ(memo.tradeSlot(&a), slotA);

  a = tradeWithId("b");
  const std::uint32_t slotB = memo.tradeSlot(&a);
  EXPECT_NE(slotB, slotA);
  EXPECT_NE(slotB, 0u);
  EXPECT_EQ(memo.tradeSlot(&aCopy), slotA);
  memo.clear();
  EXPECT_EQ(memo.tradeSlot(&aCopy), slotA) << "slots outlive a clear";
}

}  // namespace
}  // namespace zedevid
