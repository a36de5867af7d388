/*
 * Turns a route's mode text into a hub sub-mode by lower-casing a copy and comparing whole words,
 * so "TheForge" matches while "forge " with a trailing space gives nullopt.
 */
#include "app/features/ai/domain/strategy_hub_mode.h"

#include <cctype>
#include <string>

namespace zedevid {

std::optional<StrategyHubSubMode> strategyHubSubModeOfRoute(std::string_view mode) {
  std::string lower(mode);
  // The unsigned char step matters: std::tolower is undefined for the negative values a plain char
  // can hold.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "forge" || lower == "theforge") return StrategyHubSubMode::theForge;
  if (lower == "community" || lower == "library") return StrategyHubSubMode::communityLibrary;
  if (lower == "copilot" || lower == "ai") return StrategyHubSubMode::aiCopilot;
  if (lower == "youtube" || lower == "importer") return StrategyHubSubMode::youtubeImporter;
  return std::nullopt;
}

}  // namespace zedevid
