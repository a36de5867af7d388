#pragma once

// The texts of the walkthrough's four steps in English, French and Russian: the tag (the same in
// every language), the subtitle, the title, the category badge, the description and three features.
// They say what this build does: the backtester replays candles, and no figure is claimed that
// nothing measures.

#include <optional>
#include <string_view>
#include <vector>

#include "app/core/l10n/language.h"
#include "app/features/walkthrough/application/walkthrough_controller.h"

namespace zedevid {

// The accent of a feature: none is drawn in the profit green.
enum class WalkthroughAccent { alertRed, warningOrange, profitGreen };

struct WalkthroughFeature {
  Tr title;
  Tr description;
  std::optional<WalkthroughAccent> accent;
};

// The broker named after IG and IBKR, written as its web address.
inline constexpr std::string_view kWalkthroughThirdBroker = "Bybit.com";

std::string_view walkthroughStepTag(WalkthroughStep step);
Tr walkthroughSubtitle(WalkthroughStep step);
Tr walkthroughTitle(WalkthroughStep step);
Tr walkthroughBadge(WalkthroughStep step);
Tr walkthroughDescription(WalkthroughStep step);
std::vector<WalkthroughFeature> walkthroughFeatures(WalkthroughStep step);

}  // namespace zedevid
