// The explorer's search field against the fake clock: a burst of keys reaches the filter once,
// 300 ms after the last, trimmed; clearing reaches it at once and drops what was pending.

#include <gtest/gtest.h>

#include <chrono>

#include "app/features/community/application/search_debounce.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {


TEST(SearchDebounce, OneChangeAfterTheLastKeyAndClearAtOnce) {
  ManualEventLoop loop;
  std::vector<std::string> applied;
  {
    SearchDebounce search(loop, [&applied](const std::string& text) { applied.push_back(text); });
    search.textChanged(" a");
    loop.advance(milliseconds(100));
    search.textChanged(" al");
    loop.advance(milliseconds(299));
    search.textChanged(" alp ");
    loop.advance(milliseconds(299));
    EXPECT_TRUE(applied.empty()) << "299 ms after the last key";
    loop.advance(milliseconds(1));
    EXPECT_EQ(applied, (std::vector<std::string>{"alp"}));

    search.textChanged("alph");
    loop.advance(milliseconds(100));
    search.clear();
    loop.advance(milliseconds(1000));
    EXPECT_EQ(applied, (std::vector<std::string>{"alp", ""})) << "the typed letter never arrives";

    search.textChanged("beta");
    EXPECT_TRUE(search.pending());
  }
  loop.advance(milliseconds(1000));
  EXPECT_EQ(applied.size(), 2u) << "a field that went away applies nothing";
}

}  // namespace
}  // namespace zedevid
