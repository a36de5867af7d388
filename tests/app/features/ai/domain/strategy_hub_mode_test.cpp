/*
 * Checks with one table that a route's text is turned into a hub mode whatever its case, and that
 * empty or unknown text gives no mode.
 */
#include "app/features/ai/domain/strategy_hub_mode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zedevid {
namespace {

TEST(StrategyHubMode, TheRouteParameterNamesAModeInAnyCase) {
  using M = StrategyHubSubMode;
  // Nothing is trimmed and no prefix is enough: a space after forge is already refused.
  const struct {
    std::string text;
    std::optional<M> mode;
  } cases[] = {
      {"forge", M::theForge},           {"TheForge", M::theForge},          {"community", M::communityLibrary},
      {"LIBRARY", M::communityLibrary}, {"copilot", M::aiCopilot},          {"Ai", M::aiCopilot},
      {"youtube", M::youtubeImporter},  {"Importer", M::youtubeImporter},   {"", std::nullopt},
      {"forge ", std::nullopt},         {"aiCopilot2", std::nullopt},       {"video", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(strategyHubSubModeOfRoute(c.text), c.mode) << '"' << c.text << '"';
}

}  // namespace
}  // namespace zedevid
