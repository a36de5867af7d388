// The AI agent's narration on the dashboard: each log row's lines and their order, the reason of a
// wake-up, the newest 100 lines kept, and the agent's status.

#include "app/features/dashboard/domain/thought_stream.h"

#include <gtest/gtest.h>

namespace zedevid::thought_stream_test {
namespace {

// Builds agent log rows by hand and checks what the narration makes of them: the reason read from
// a row's context, the lines a list of rows turns into, and the status drawn from the newest row's
// age. Rows go in newest first and lines come out oldest first. Times are set relative to this
// fixed moment.
const DateTime kNow = DateTime::utc(2026, 3, 2, 12);

AiStrategyLog row(DateTime at, std::optional<std::string> context, std::optional<std::string> summary,
                  std::optional<Json> response = std::nullopt) {
  AiStrategyLog log;
  log.id = "log";
  log.strategyId = "s";
  log.createdAt = at;
  log.marketContext = std::move(context);
  log.summary = std::move(summary);
  log.aiResponse = std::move(response);
  return log;
}

TEST(ThoughtStream, TheReasonOfAWakeup) {
  // The first line with a reason wins over a later one, the label matches in any case, and outer
  // spaces go. Only the label is taken out, so "Wake reason: spike" keeps its first word.
  const std::pair<std::optional<std::string>, const char*> cases[] = {
      {std::nullopt, "Scheduled Regime Evaluation"},
      {"price 1.08\nReason: RSI crossed 70\nReason: later", "RSI crossed 70"},
      {"Wake reason: spike", "Wake spike"},
      {"REASON:   volatility  ", "volatility"},
      {"no cause given", "Scheduled Regime Evaluation"},
  };
  for (const auto& [context, reason] : cases) {
    SCOPED_TRACE(context.value_or("<none>"));
    EXPECT_EQ(wakeupReasonOf(row(kNow, context, std::nullopt)), reason);
  }
}

TEST(ThoughtStream, RowsBecomeLinesOldestFirstAndTheNewestHundredStay) {
  const DateTime older = kNow.subtract(minutes(10));
  // Two JSON edge cases: indicatorSettings is present but null and still gives a mutations line,
  // and a null biasDirection falls through to bias_direction.
  const std::vector<AiStrategyLog> newestFirst{
      row(kNow, "Reason: breakout", "Evaluation failed: timeout", Json{{"bias_direction", "bearish"}, {"indicatorSettings", nullptr}}),
      row(older, std::nullopt, "Kept the settings", Json{{"biasDirection", nullptr}, {"bias_direction", "bullish"}})};
  // A row's lines are spaced 500 ms apart from its creation time: wake-up, summary, bias,
  // mutations. The failed evaluation turns its summary to danger.
  const std::vector<ThoughtLine> expected{
      {older, ThoughtKind::wakeup, ThoughtTone::info, "Scheduled Regime Evaluation"},
      {older.add(milliseconds(500)), ThoughtKind::summary, ThoughtTone::success, "Kept the settings"},
      {older.add(seconds(1)), ThoughtKind::bias, ThoughtTone::warning, "bullish"},
      {kNow, ThoughtKind::wakeup, ThoughtTone::info, "breakout"},
      {kNow.add(milliseconds(500)), ThoughtKind::summary, ThoughtTone::danger, "Evaluation failed: timeout"},
      {kNow.add(seconds(1)), ThoughtKind::bias, ThoughtTone::warning, "bearish"},
      {kNow.add(milliseconds(1500)), ThoughtKind::mutations, ThoughtTone::success, ""},
  };
  EXPECT_EQ(thoughtLinesOf(newestFirst), expected);

  // 50 rows of two lines each: exactly 100 stay; 51 rows drop the oldest two lines.
  std::vector<AiStrategyLog> many;
  // Row i is i minutes old, which keeps the list newest first as thoughtLinesOf expects.
  for (int i = 0; i < 51; ++i) many.push_back(row(kNow.subtract(minutes(i)), std::nullopt, "s" + std::to_string(i)));
  const auto all = thoughtLinesOf(std::vector<AiStrategyLog>(many.begin(), many.begin() + 50));
  EXPECT_EQ(all.size(), 100u);
  const auto kept = thoughtLinesOf(many);
  ASSERT_EQ(kept.size(), 100u);
  // 51 rows make 102 lines; the two of row 50 go, so the list starts at row 49.
  EXPECT_EQ(kept.front().at, kNow.subtract(minutes(49)));
  EXPECT_EQ(kept.back().detail, "s0");
}

TEST(ThoughtStream, TheAgentsStatus) {
  // Switched off wins over a row written just now.
  EXPECT_EQ(agentStatusOf(false, {row(kNow, std::nullopt, std::nullopt)}, kNow), AgentStatus::idle);
  EXPECT_EQ(agentStatusOf(true, {}, kNow), AgentStatus::analyzing);
  // The limit is exclusive: 299 s is still active, 300 s is not.
  EXPECT_EQ(agentStatusOf(true, {row(kNow.subtract(seconds(299)), std::nullopt, std::nullopt)}, kNow), AgentStatus::active);
  EXPECT_EQ(agentStatusOf(true, {row(kNow.subtract(minutes(5)), std::nullopt, std::nullopt)}, kNow), AgentStatus::analyzing);
}

}  // namespace
}  // namespace zedevid::thought_stream_test
