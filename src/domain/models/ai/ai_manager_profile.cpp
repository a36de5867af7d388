#include "domain/models/ai/ai_manager_profile.h"

#include <nlohmann/json.hpp>

#include "domain/core/map_reader.h"
#include "domain/core/text.h"
#include "domain/models/record_codec.h"
#include "domain/models/record_fields.h"

namespace zedevid {
namespace {

std::optional<DateTime> lenientTime(const MapReader& r, std::initializer_list<std::string_view> keys) {
  const auto text = optTextForm(r, keys);
  return text ? DateTime::tryParse(*text) : std::nullopt;
}

}  // namespace

const AiManagerProfile& AiManagerProfile::defaultProfile() {
  static const AiManagerProfile profile;
  return profile;
}

namespace {
using AiManagerProfileFields = AiManagerProfile::Fields;

std::vector<std::string> readNewsSources(const MapReader& r, std::string_view) {
  std::vector<std::string> out;
  std::string_view listKey;
  if (const Json* list = findFirst(r, {"news_sources", "newsSources"}, &listKey)) {
    if (!list->is_array()) r.fail(listKey, *list, "a list");
    for (const Json& e : *list) out.push_back(jsonTextForm(e));
  }
  return out;
}
// Left out when there are none.
Json newsSourcesJson(const std::vector<std::string>& sources) {
  return sources.empty() ? Json(nullptr) : Json(sources);
}
std::optional<DateTime> readLastRun(const MapReader& r, std::string_view) {
  return lenientTime(r, {"last_optimization_run", "lastOptimizationRun"});
}
std::optional<DateTime> readNextTime(const MapReader& r, std::string_view) {
  return lenientTime(r, {"next_optimization_time", "nextOptimizationTime"});
}
// Any letter case; a name no direction has is neutral.
BiasDirection readBias(const MapReader& r, std::string_view) {
  const auto bias = optTextForm(r, {"bias_direction", "biasDirection"});
  if (!bias) return AiManagerProfileFields().biasDirection;
  return enumFromName<BiasDirection>(toLowerAscii(*bias)).value_or(BiasDirection::neutral);
}

template <typename M>
auto lenientField(std::string_view snake, std::string_view camel, M AiManagerProfileFields::*member) {
  return record::storedField(snake, camel, member).orOwnDefault();
}

const auto kProfile = record::recordFields<AiManagerProfileFields>(
    "AiManagerProfile", lenientField("is_enabled", "isEnabled", &AiManagerProfileFields::isEnabled),
    lenientField("system_prompt", "systemPrompt", &AiManagerProfileFields::systemPrompt),
    record::field("news_sources", &AiManagerProfileFields::newsSources).reads(readNewsSources).writes(newsSourcesJson).omittedWhenNull(),
    lenientField("provider", "", &AiManagerProfileFields::provider), lenientField("schedule_cron", "scheduleCron", &AiManagerProfileFields::scheduleCron),
    lenientField("optimization_goal", "optimizationGoal", &AiManagerProfileFields::optimizationGoal),
    record::field("last_optimization_run", &AiManagerProfileFields::lastOptimizationRun).reads(readLastRun),
    record::field("next_optimization_time", &AiManagerProfileFields::nextOptimizationTime).reads(readNextTime),
    lenientField("is_ai_pace_enabled", "isAiPaceEnabled", &AiManagerProfileFields::isAiPaceEnabled),
    lenientField("allow_direct_execution", "allowDirectExecution", &AiManagerProfileFields::allowDirectExecution),
    lenientField("allow_halt", "allowHalt", &AiManagerProfileFields::allowHalt),
    record::field("bias_direction", &AiManagerProfileFields::biasDirection).reads(readBias),
    lenientField("risk_multiplier", "riskMultiplier", &AiManagerProfileFields::riskMultiplier),
    lenientField("tighten_stop_loss", "tightenStopLoss", &AiManagerProfileFields::tightenStopLoss),
    lenientField("enable_macro_calendar_protection", "enableMacroCalendarProtection",
                 &AiManagerProfileFields::enableMacroCalendarProtection),
    lenientField("max_drawdown_threshold", "maxDrawdownThreshold", &AiManagerProfileFields::maxDrawdownThreshold),
    lenientField("max_allowed_spread_pips", "maxAllowedSpreadPips", &AiManagerProfileFields::maxAllowedSpreadPips),
    lenientField("min_confidence_threshold", "minConfidenceThreshold", &AiManagerProfileFields::minConfidenceThreshold));
}  // namespace

AiManagerProfile AiManagerProfile::fromMap(const Json& map) { return AiManagerProfile(kProfile.read(map)); }
Json AiManagerProfile::toMap() const { return kProfile.write(f_); }
void AiManagerProfile::writeJson(JsonTextWriter& out) const { kProfile.writeText(out, f_); }

AiManagerProfile AiManagerProfile::copyWith(const AiManagerProfileChanges& c) const {
  Fields f = f_;
  if (c.allowDirectExecution) f.allowDirectExecution = *c.allowDirectExecution;
  if (c.allowHalt) f.allowHalt = *c.allowHalt;
  if (c.isAiPaceEnabled) f.isAiPaceEnabled = *c.isAiPaceEnabled;
  if (c.isEnabled) f.isEnabled = *c.isEnabled;
  if (c.optimizationGoal) f.optimizationGoal = *c.optimizationGoal;
  if (c.provider) f.provider = *c.provider;
  if (c.scheduleCron) f.scheduleCron = *c.scheduleCron;
  if (c.systemPrompt) f.systemPrompt = *c.systemPrompt;
  return AiManagerProfile(std::move(f));
}

std::size_t AiManagerProfile::hash() const {
  std::size_t seed = std::hash<bool>{}(f_.isEnabled);
  hashCombine(seed, std::hash<std::string>{}(f_.systemPrompt));
  for (const auto& s : f_.newsSources) hashCombine(seed, std::hash<std::string>{}(s));
  hashCombine(seed, std::hash<std::string>{}(f_.provider));
  hashCombine(seed, std::hash<std::string>{}(f_.scheduleCron));
  hashCombine(seed, std::hash<std::string>{}(f_.optimizationGoal));
  hashCombine(seed, hashOptional(f_.lastOptimizationRun));
  hashCombine(seed, hashOptional(f_.nextOptimizationTime));
  hashCombine(seed, std::hash<bool>{}(f_.isAiPaceEnabled));
  hashCombine(seed, std::hash<bool>{}(f_.allowDirectExecution));
  hashCombine(seed, std::hash<bool>{}(f_.allowHalt));
  hashCombine(seed, static_cast<std::size_t>(f_.biasDirection));
  hashCombine(seed, std::hash<double>{}(f_.riskMultiplier));
  hashCombine(seed, std::hash<bool>{}(f_.tightenStopLoss));
  hashCombine(seed, std::hash<bool>{}(f_.enableMacroCalendarProtection));
  hashCombine(seed, std::hash<double>{}(f_.maxDrawdownThreshold));
  hashCombine(seed, std::hash<double>{}(f_.maxAllowedSpreadPips));
  hashCombine(seed, std::hash<double>{}(f_.minConfidenceThreshold));
  return seed;
}

}  // namespace zedevid
