// What the hub says after an import: a success only when something came in and nothing failed.

#include <gtest/gtest.h>

#include "app/features/strategies/application/strategy_hub_controller.h"

namespace zedevid {
namespace {

// Runs a table of import results through importOutcomeMessage and compares kind, name and count.
// One failed row makes the whole import a failure, and so does an import that brought nothing in.
// The first message becomes the name on failure but is left out on success.
TEST(StrategyHubImportOutcome, OnlyACleanNonEmptyImportIsASuccess) {
  const struct {
    StrategyImportResult result;
    HubNotice kind;
    std::string text;
    int count;
  } cases[] = {
      {{2, 0, {}}, HubNotice::imported, "", 0},
      {{1, 0, {"Imported Trend"}}, HubNotice::imported, "", 0},
      {{0, 0, {}}, HubNotice::importFailed, "", 0},
      {{0, 0, {"The file holds no strategy"}}, HubNotice::importFailed, "The file holds no strategy", 0},
      {{3, 2, {}}, HubNotice::importFailed, "", 2},
      {{3, 1, {"Row 2: bad market", "Row 4: bad name"}}, HubNotice::importFailed, "Row 2: bad market", 1},
  };
  for (const auto& c : cases) {
    const HubMessage m = importOutcomeMessage(c.result);
    // Tens hold the imported count and units the failed count, so three in and two failed traces
    // as 32.
    SCOPED_TRACE(c.result.importedCount * 10 + c.result.failedCount);
    EXPECT_EQ(m.kind, c.kind);
    EXPECT_EQ(m.isError(), c.kind == HubNotice::importFailed);
    EXPECT_EQ(m.name, c.text);
    EXPECT_EQ(m.count, c.count);
  }
}

}  // namespace
}  // namespace zedevid
