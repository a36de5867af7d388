#include "domain/models/ai/ai_manager_profile.h"

#include <nlohmann/json.hpp>

#include "domain/core/map_reader.h"
#include "domain/core/text.h"
#include "domain/models/record_codec.h"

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

AiManagerProfile AiManagerProfile::fromMap(const Json& map) {
  const MapReader r(map, "AiManagerProfile");
  const Fields d;
  Fields f;
  f.isEnabled = r.getBool({"is_enabled", "isEnabled"}, d.isEnabled);
  f.systemPrompt = r.getString({"system_prompt", "systemPrompt"}, d.systemPrompt);
  std::string_view listKey;
  if (const Json* list = findFirst(r, {"news_sources", "newsSources"}, &listKey)) {
    if (!list->is_array()) r.fail(listKey, *list, "a list");
    for (const Json& e : *list) f.newsSources.push_back(jsonTextForm(e));
  }
  f.provider = r.getString({"provider"}, d.provider);
  f.scheduleCron = r.getString({"schedule_cron", "scheduleCron"}, d.scheduleCron);
  f.optimizationGoal = r.getString({"optimization_goal", "optimizationGoal"}, d.optimizationGoal);
  f.lastOptimizationRun = lenientTime(r, {"last_optimization_run", "lastOptimizationRun"});
  f.nextOptimizationTime = lenientTime(r, {"next_optimization_time", "nextOptimizationTime"});
  f.isAiPaceEnabled = r.getBool({"is_ai_pace_enabled", "isAiPaceEnabled"}, d.isAiPaceEnabled);
  f.allowDirectExecution = r.getBool({"allow_direct_execution", "allowDirectExecution"}, d.allowDirectExecution);
  f.allowHalt = r.getBool({"allow_halt", "allowHalt"}, d.allowHalt);
  if (const auto bias = optTextForm(r, {"bias_direction", "biasDirection"})) {
    f.biasDirection = enumFromName<BiasDirection>(toLowerAscii(*bias)).value_or(BiasDirection::neutral);
  }
  f.riskMultiplier = r.getDouble({"risk_multiplier", "riskMultiplier"}, d.riskMultiplier);
  f.tightenStopLoss = r.getBool({"tighten_stop_loss", "tightenStopLoss"}, d.tightenStopLoss);
  f.enableMacroCalendarProtection =
      r.getBool({"enable_macro_calendar_protection", "enableMacroCalendarProtection"}, d.enableMacroCalendarProtection);
  f.maxDrawdownThreshold = r.getDouble({"max_drawdown_threshold", "maxDrawdownThreshold"}, d.maxDrawdownThreshold);
  f.maxAllowedSpreadPips = r.getDouble({"max_allowed_spread_pips", "maxAllowedSpreadPips"}, d.maxAllowedSpreadPips);
  f.minConfidenceThreshold =
      r.getDouble({"min_confidence_threshold", "minConfidenceThreshold"}, d.minConfidenceThreshold);
  return AiManagerProfile(std::move(f));
}

Json AiManagerProfile::toMap() const {
  Json m = Json::object();
  m["is_enabled"] = f_.isEnabled;
  m["system_prompt"] = f_.systemPrompt;
  if (!f_.newsSources.empty()) m["news_sources"] = f_.newsSources;
  m["provider"] = f_.provider;
  m["schedule_cron"] = f_.scheduleCron;
  m["optimization_goal"] = f_.optimizationGoal;
  m["last_optimization_run"] = optionalJson(f_.lastOptimizationRun);
  m["next_optimization_time"] = optionalJson(f_.nextOptimizationTime);
  m["is_ai_pace_enabled"] = f_.isAiPaceEnabled;
  m["allow_direct_execution"] = f_.allowDirectExecution;
  m["allow_halt"] = f_.allowHalt;
  m["bias_direction"] = enumName(f_.biasDirection);
  m["risk_multiplier"] = f_.riskMultiplier;
  m["tighten_stop_loss"] = f_.tightenStopLoss;
  m["enable_macro_calendar_protection"] = f_.enableMacroCalendarProtection;
  m["max_drawdown_threshold"] = f_.maxDrawdownThreshold;
  m["max_allowed_spread_pips"] = f_.maxAllowedSpreadPips;
  m["min_confidence_threshold"] = f_.minConfidenceThreshold;
  return m;
}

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
