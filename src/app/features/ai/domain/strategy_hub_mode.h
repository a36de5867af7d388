#pragma once

// What the strategy hub shows: the trader's own strategies, the community library, the AI copilot or
// the video importer; and how the hub route's "mode" parameter names them. Pure.

#include <optional>
#include <string_view>

namespace zedevid {

enum class StrategyHubSubMode { theForge, communityLibrary, aiCopilot, youtubeImporter };

// Lower-cased: "forge" or "theforge", "community" or "library", "copilot" or "ai", "youtube" or
// "importer"; any other text names nothing (the hub keeps what it shows).
std::optional<StrategyHubSubMode> strategyHubSubModeOfRoute(std::string_view mode);

}  // namespace zedevid
