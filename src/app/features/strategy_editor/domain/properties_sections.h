#pragma once

// The rules of the Properties tab's sections that write at once: resolutions, recommended markets,
// technical indicators and the AI manager. Each edit starts from the stored value and gives the whole
// new value to write, or none when there is nothing to write; the screens show what is stored.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/l10n/language.h"
#include "domain/candles/resolution.h"
#include "domain/models/ai/ai_provider.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/models/indicators/indicator_settings.h"

namespace zedevid {

// ---- Predefined markets

// A broker's short list of markets, epic and label in display order. A broker without a list offers
// its sample epic, labelled with itself.
using MarketLabels = std::vector<std::pair<std::string, std::string>>;
const MarketLabels& predefinedMarkets(SupportedBroker broker);
// The label any broker's list gives the epic (a later list wins; repeated epics share their label),
// else the epic itself.
std::string formatPredefinedMarketLabel(std::string_view epic);

// ---- Resolutions

struct ResolutionsView {
  Resolution main = Resolution::MINUTE;
  std::vector<Resolution> secondaries;
  // Every value in declaration order but the main one and the secondaries.
  std::vector<Resolution> offered;
};
ResolutionsView resolutionsView(const std::vector<Resolution>& stored);
// The choice replaces the main entry and leaves the later entries; none when it is the main already.
std::optional<std::vector<Resolution>> chooseMainResolution(const std::vector<Resolution>& stored, Resolution choice);
// From the box shown while there is no secondary: none for "None" or a value already listed.
std::optional<std::vector<Resolution>> chooseSecondaryResolution(const std::vector<Resolution>& stored,
                                                                 std::optional<Resolution> choice);
std::vector<Resolution> addSecondaryResolution(const std::vector<Resolution>& stored, Resolution choice);
// Removes the first entry equal to the chip's value; none when it is not listed.
std::optional<std::vector<Resolution>> removeResolution(const std::vector<Resolution>& stored, Resolution chip);

// ---- Recommended markets

// None when the list holds exactly this epic already (case matters).
std::optional<std::vector<std::string>> addRecommendedMarket(const std::vector<std::string>& stored, const std::string& epic);
std::vector<std::string> removeRecommendedMarket(const std::vector<std::string>& stored, const std::string& epic);
// The broker the section starts with: the strategy's own, the epic's, the workspace's, IG Group.
SupportedBroker startingMarketBroker(std::optional<SupportedBroker> stored, std::string_view epic,
                                     std::optional<SupportedBroker> workspace);
// The broker box's order.
const std::vector<SupportedBroker>& marketBrokerChoices();
std::string marketAddedMessage(std::string_view label, Language language);

// ---- Technical indicators

// The list shown when the dialog opened with its entry of the edited id replaced; none when that id
// is no longer listed.
std::optional<std::vector<IndicatorSettings>> replaceIndicatorSettings(const std::vector<IndicatorSettings>& shown,
                                                                       const IndicatorSettings& edited);

// ---- AI manager

struct AiChoice {
  std::string value;
  Tr label;
};
const std::vector<AiChoice>& aiOptimizationGoals();
const std::vector<AiChoice>& aiOptimizationSchedules();
// Every catalogue model, id and label (its display name, else the id).
std::vector<std::pair<std::string, std::string>> aiModelChoices();
// The model the box shows: the id when listed, else "gpt-4o", else the first model.
std::string shownAiModel(std::string_view modelId);
// Whose key the model needs: the catalogue's provider, else the one its id names.
AiProviderType aiKeyProviderOf(std::string_view modelId);
std::string_view aiProviderDisplayName(AiProviderType provider);

}  // namespace zedevid
