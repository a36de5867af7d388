// The symbol search controller on the fake clock: local filtering per keystroke, one remote search
// 300 ms after the last keystroke, late results dropped, the dialog's broker first, categories and
// the keyboard highlight, and a closed dialog that a late result no longer touches.

#include <gtest/gtest.h>

#include "app/features/market_data/application/market_search_providers.h"
#include "app/features/market_data/domain/default_symbols.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

// A remote search whose answers the test gives, one per call.
struct ScriptedSearch {
  // queries[i] and pending[i] belong to the same call, so a test reads the text and gives the
  // answer by the same index.
  std::vector<std::string> queries;
  std::vector<MarketSearchFunction::Done> pending;
  // The lambda captures this, so the struct has to stay where it was built; a copy would still
  // record into the original.
  MarketSearchFunction function{[this](const std::string& query, MarketSearchFunction::Done done) {
    queries.push_back(query);
    pending.push_back(std::move(done));
  }};
  // An index beyond the calls made so far throws from at(). The callback stays in pending after
  // use, so it can be invoked at any later moment, even once the controller is gone.
  void answer(std::size_t call, std::vector<MarketData> markets) {
    pending.at(call)(Outcome<std::vector<MarketData>>::success(std::move(markets)));
  }
};

MarketData cryptoMarket(const std::string& epic, SupportedBroker broker) {
  return DefaultSymbols::createMarket(epic, epic, InstrumentType::CRYPTOCURRENCIES, DateTime::utc(2024, 1, 1)).copyWith(broker);
}

struct SearchControllerHarness {
  // The container takes the loop's address, and loop and search are declared before it, so both
  // outlive it; watch comes last and is destroyed first.
  explicit SearchControllerHarness(std::vector<BrokerEnvKey> linked = {})
      : container({linkedBrokersProvider.overrideWithValue(std::move(linked))}, nullptr, &loop) {}

  // watch keeps the provider alive: once the last listener closes, the controller is disposed and
  // the returned reference must not be used. Each call replaces args, which state() reads to find
  // the controller.
  SymbolSearchController& open(const std::string& initialQuery, SupportedBroker broker = SupportedBroker::binance) {
    args = SymbolSearchArgs{initialQuery, broker, search.function};
    watch = container.listen(symbolSearchControllerProvider(args), [](const SymbolSearchState*, const SymbolSearchState&) {});
    return container.notifier(symbolSearchControllerProvider(args));
  }
  const SymbolSearchState& state() { return container.notifier(symbolSearchControllerProvider(args)).state(); }

  ManualEventLoop loop;
  ScriptedSearch search;
  ProviderContainer container;
  SymbolSearchArgs args;
  Subscription watch;
};

// Dereferences broker without a check, so each row passed in must have one. The result looks like
// BTCUSDT@binance and keeps the display order.
std::vector<std::string> rowKeys(const std::vector<SymbolSearchItem>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.symbol + "@" + std::string(enumName(*i.broker)));
  return out;
}

TEST(SymbolSearchController, OpensOnTheDefaultsOfTheBrokerAndTheLinkedOnes) {
  // Three linked keys yield two brokers: the two Bybit environments count once, and Binance is
  // already the dialog's own. Hence 7 + 7 = 14 rows rather than 28.
  SearchControllerHarness h({BrokerEnvKey{SupportedBroker::bybit, true}, BrokerEnvKey{SupportedBroker::bybit, false},
             BrokerEnvKey{SupportedBroker::binance, false}});
  h.open("");
  EXPECT_EQ(h.state().displayedItems.size(), 14u) << "seven Binance rows, then seven Bybit rows";
  EXPECT_EQ(h.state().displayedItems.front().broker, SupportedBroker::binance);
  EXPECT_EQ(h.state().displayedItems.back().broker, SupportedBroker::bybit);
  // Queued work and a full second, well past the 300 ms delay, get their chance to send a query
  // before the check.
  h.loop.runPending();
  h.loop.advance(seconds(1));
  EXPECT_TRUE(h.search.queries.empty()) << "no remote search without a query";
  EXPECT_FALSE(h.state().isLoading);
}

TEST(SymbolSearchController, AnOpeningQueryIsSearchedLikeATypedOne) {
  SearchControllerHarness h;
  h.open("BTC");
  EXPECT_EQ(rowKeys(h.state().displayedItems), std::vector<std::string>{"BTCUSDT@binance"});
  h.loop.runPending();
  EXPECT_TRUE(h.state().isLoading) << "at once";
  // 299 ms plus 1 ms pins the delay at exactly 300 ms.
  h.loop.advance(milliseconds(299));
  EXPECT_TRUE(h.search.queries.empty());
  h.loop.advance(milliseconds(1));
  EXPECT_EQ(h.search.queries, std::vector<std::string>{"BTC"});
}

TEST(SymbolSearchController, TypingWithin300MsRunsOneSearchAndLateResultsAreDropped) {
  SearchControllerHarness h;
  auto& controller = h.open("");
  controller.onSearchChanged("E");
  EXPECT_FALSE(h.state().isLoading) << "one character: no remote search";
  EXPECT_EQ(h.state().displayedItems.size(), 7u) << "the defaults whose symbol or description contains e";
  // ETH arms the delay at 0 ms and ETHU at 200 ms; by 500 ms both would have fired if the second
  // keystroke did not replace the first.
  controller.onSearchChanged("ETH");
  h.loop.advance(milliseconds(200));
  controller.onSearchChanged("ETHU");
  h.loop.advance(milliseconds(300));
  EXPECT_EQ(h.search.queries, std::vector<std::string>{"ETHU"}) << "ETH, ETHU within 300 ms: one search";

  // A search for ETHUS starts; while it runs, the ETHU rows arrive and are applied; the ETHUS rows
  // keep showing until ETHUS answers.
  h.search.answer(0, {cryptoMarket("ETHUSDT", SupportedBroker::bybit), cryptoMarket("ETHUSDC", SupportedBroker::binance)});
  EXPECT_FALSE(h.state().isLoading);
  EXPECT_EQ(rowKeys(h.state().displayedItems), (std::vector<std::string>{"ETHUSDC@binance", "ETHUSDT@bybit"}))
      << "the dialog's broker first";
  controller.onSearchChanged("ETHUS");
  EXPECT_EQ(h.state().displayedItems.size(), 2u) << "previous remote rows stay on display";
  h.loop.advance(milliseconds(300));
  ASSERT_EQ(h.search.queries.size(), 2u);
  controller.onSearchChanged("ET");
  EXPECT_FALSE(h.state().isLoading) << "shortened below three characters: nothing pending";
  EXPECT_EQ(h.state().displayedItems.size(), 2u) << "remote rows stay until cleared or replaced";
  // The late answer carries one row and the kept results two, so a count of 2 tells them apart.
  h.search.answer(1, {cryptoMarket("ETHUSDT", SupportedBroker::binance)});
  EXPECT_EQ(h.state().searchResults.size(), 2u) << "the late ETHUS result is dropped";

  controller.onSearchChanged("");
  EXPECT_TRUE(h.state().searchResults.empty());
  EXPECT_EQ(h.state().displayedItems.size(), 7u);
  EXPECT_EQ(h.state().latestQuery, "");
}

TEST(SymbolSearchController, AnEmptyOrFailedSearchShowsTheMatchingDefaults) {
  SearchControllerHarness h;
  auto& controller = h.open("");
  // The lower-case query still finds DOGEUSDT, so local matching ignores case.
  controller.onSearchChanged("doge");
  h.loop.advance(milliseconds(300));
  h.search.answer(0, {});
  EXPECT_EQ(rowKeys(h.state().displayedItems), std::vector<std::string>{"DOGEUSDT@binance"});
  // SOLUSDT does not contain sola, so this match comes from the description, not the symbol.
  controller.onSearchChanged("sola");
  h.loop.advance(milliseconds(300));
  h.search.pending.at(1)(Outcome<std::vector<MarketData>>::failure(std::make_exception_ptr(std::runtime_error("down"))));
  EXPECT_FALSE(h.state().isLoading);
  EXPECT_EQ(rowKeys(h.state().displayedItems), std::vector<std::string>{"SOLUSDT@binance"});
}

TEST(SymbolSearchController, CategoriesAndTheHighlightStayInsideTheList) {
  SearchControllerHarness h;
  auto& controller = h.open("", SupportedBroker::igGroup);
  controller.selectNext();
  controller.selectNext();
  EXPECT_EQ(h.state().selectedIndex, 2);
  controller.onCategoryChanged(SymbolCategory::crypto);
  EXPECT_EQ(h.state().selectedIndex, 0) << "a new chip highlights the first row";
  EXPECT_EQ(h.state().displayedItems.size(), 2u);
  controller.selectPrevious();
  EXPECT_EQ(h.state().selectedIndex, 0);
  // From 0 the two rows allow one step to index 1; the second call has nowhere to go.
  controller.selectNext();
  controller.selectNext();
  EXPECT_EQ(h.state().selectedIndex, 1) << "no wrap at the end";
  // Index 1 is the witness: had the chip been applied again, the highlight would be back at 0.
  controller.onCategoryChanged(SymbolCategory::crypto);
  EXPECT_EQ(h.state().selectedIndex, 1) << "the same chip again changes nothing";
  controller.onCategoryChanged(SymbolCategory::bonds);
  EXPECT_TRUE(h.state().displayedItems.empty());
  // With no rows the index rests at 0, so code that uses it to pick a row must check for an empty
  // list first.
  controller.selectNext();
  EXPECT_EQ(h.state().selectedIndex, 0);
}

TEST(SymbolSearchController, AClosedDialogIgnoresItsSearch) {
  SearchControllerHarness h;
  auto& controller = h.open("");
  controller.onSearchChanged("BTCU");
  h.loop.advance(milliseconds(300));
  ASSERT_EQ(h.search.pending.size(), 1u);
  // runPending gives a queued disposal its turn before exists() is asked. From there on the
  // controller reference dangles.
  h.watch.close();
  h.loop.runPending();
  EXPECT_FALSE(h.container.exists(symbolSearchControllerProvider(h.args))) << "disposed with its last listener";
  h.search.answer(0, {cryptoMarket("BTCUSDT", SupportedBroker::binance)});  // must not touch the disposed controller
  // A pending timer is cancelled with the controller.
  auto& again = h.open("");
  // XRPU is long enough to arm the delay, and the dialog closes before the 300 ms are over. The
  // one recorded query stays BTCU's even after a second.
  again.onSearchChanged("XRPU");
  h.watch.close();
  h.loop.runPending();
  h.loop.advance(seconds(1));
  EXPECT_EQ(h.search.queries.size(), 1u);
}

TEST(SymbolSearchArgs, AreKeyedByTheSearchFunctionsIdentity) {
  // a and b have the same body, so any difference between them is one of identity; copies of a
  // inside the args still compare equal. Without that, passing the same arguments again would not
  // reach the same controller.
  const MarketSearchFunction a{[](const std::string&, MarketSearchFunction::Done) {}};
  const MarketSearchFunction b{[](const std::string&, MarketSearchFunction::Done) {}};
  EXPECT_EQ((SymbolSearchArgs{"x", SupportedBroker::binance, a}), (SymbolSearchArgs{"x", SupportedBroker::binance, a}));
  EXPECT_NE((SymbolSearchArgs{"x", SupportedBroker::binance, a}), (SymbolSearchArgs{"x", SupportedBroker::binance, b}));
  EXPECT_NE((SymbolSearchArgs{"x", SupportedBroker::binance, a}), (SymbolSearchArgs{"y", SupportedBroker::binance, a}));
  EXPECT_NE((SymbolSearchArgs{"x", SupportedBroker::binance, a}), (SymbolSearchArgs{"x", SupportedBroker::bybit, a}));
}

}  // namespace
}  // namespace zedevid
