#pragma once

// Recognises Pine Script listings, cuts them out of chat messages, slims them before they are sent
// to an AI provider (chart-only calls, banners, blank runs and assignments that no order or branch
// reaches are removed), collects what the script states about itself and writes the conversion
// prompt in the user's language.
//
// Listings longer than 512 KiB are refused with an `InputLimitError`.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/core/json.h"

namespace zedevid {

struct PineScriptMetadata {
  std::optional<std::string> strategyName;
  std::int64_t version = 5;
  std::optional<double> initialCapital;
  std::optional<double> defaultQtyValue;
  std::optional<std::int64_t> pyramiding;
  std::optional<double> commissionValue;
  std::optional<std::int64_t> slippage;
  std::vector<std::string> indicators;
  std::vector<std::string> signals;
  // Input name to default value (an integer, a real, a boolean or a text), in order of first
  // appearance.
  Json inputs = Json::object();
};

struct PineScriptOptimizationResult {
  std::string optimizedScript;
  PineScriptMetadata metadata;
  std::int64_t removedLines = 0;
  double tokenSavedPercent = 0.0;
  std::int64_t prunedVariables = 0;

  // "fr" and "ru" give the French and Russian prompt, any other code the English one.
  std::string buildPrompt(std::string_view language) const;
};

class PineScriptOptimizer {
 public:
  static std::string extractRawScript(std::string_view text);
  static bool isPineScript(std::string_view text);
  static PineScriptOptimizationResult optimize(std::string_view text);

  // The lines that can influence an order, and how many assignment lines were dropped.
  static std::pair<std::vector<std::string>, std::int64_t> pruneDeadCode(const std::vector<std::string>& lines);
  static PineScriptMetadata extractMetadata(std::string_view script);
};

}  // namespace zedevid
