// What a strategy needs in order to run: the markets and resolutions its conditions read, and its
// indicator settings re-aligned with its conditions and deal tickets.

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/core/json.h"
#include "domain/core/number_text.h"
#include "domain/core/text.h"
#include "domain/logging/app_log.h"
#include "domain/models/conditions/condition_catalogue.h"
#include "domain/models/record_codec.h"
#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid {
namespace {

constexpr std::string_view kStrategyRequirementsTag = "StrategyByMarket";
// Ids from this value on are the clock-based ids of indicators a user added by hand.
constexpr std::int64_t kClockBasedIds = 1'000'000;

template <typename T>
void addOnce(std::vector<T>& set, T value) {
  if (std::find(set.begin(), set.end(), value) == set.end()) set.push_back(std::move(value));
}

std::string strategyRequirementsErrorText(const std::exception& e) { return e.what(); }

void logSkipped(std::string_view what, const std::exception& e) {
  std::string message(what);
  message += strategyRequirementsErrorText(e);
  AppLog::d(message, kStrategyRequirementsTag);
}

// Every atomic row of the strategy's own reasons (trigger functions are not visited).
template <typename Visit>
void forEachReasonRow(const ReasonCompositeMap& reasons, Visit visit) {
  for (const auto& [reason, composites] : reasons) {
    for (const auto& composite : composites) {
      for (const auto& [key, row] : composite.children()) visit(row);
    }
  }
}

// A decoded source operand, when the parameter's text is JSON. Failures are logged and skipped.
std::optional<Json> decodeOperand(const std::string& text, std::string_view failureMessage) {
  try {
    return decodeJson(text);
  } catch (const std::exception& e) {
    logSkipped(failureMessage, e);
    return std::nullopt;
  }
}

// An indicator id held as text: an integer, or a finite real cut to its whole part.
std::optional<std::int64_t> parseIdText(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (auto id = tryParseInt(text)) return id;
  const std::string_view trimmed = trim(text);
  if (auto id = tryParseInt(trimmed)) return id;
  if (auto real = tryParseDouble(trimmed); real && std::isfinite(*real) && std::abs(*real) < 9.2e18) {
    return static_cast<std::int64_t>(std::trunc(*real));
  }
  return std::nullopt;
}

std::optional<IndicatorName> indicatorNamed(std::string_view text) {
  if (auto exact = enumFromName<IndicatorName>(text)) return exact;
  return enumFromNameIgnoreCase<IndicatorName>(text);
}

struct Requirement {
  std::int64_t id;
  IndicatorName name;
};

// What the walk over the conditions found.
struct ConditionReading {
  std::vector<Requirement> requirements;
  // Every id that an indicator-id parameter names, whether or not it made a requirement.
  std::vector<std::int64_t> referencedIds;
  // A condition whose indicator could not be told.
  bool unreadable = false;
};

// The printed form of a map ("{type: candle, property: high}") that operands may be stored in:
// entries split at "," and ":", quotes around keys and values dropped.
std::string_view strategyRequirementsStripQuotes(std::string_view text) {
  text = trim(text);
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front()) {
    text = trim(text.substr(1, text.size() - 2));
  }
  return text;
}

std::optional<std::string> printedMapType(std::string_view text) {
  text = trim(text);
  if (text.size() >= 2 && text.front() == '{' && text.back() == '}') text = trim(text.substr(1, text.size() - 2));
  if (text.empty()) return std::nullopt;
  std::optional<std::string> type;
  bool isMap = false;
  for (const std::string& part : split(text, ",")) {
    const auto colon = part.find(':');
    if (colon == std::string::npos) continue;
    isMap = true;
    if (strategyRequirementsStripQuotes(std::string_view(part).substr(0, colon)) == "type") {
      type = std::string(strategyRequirementsStripQuotes(std::string_view(part).substr(colon + 1)));
    }
  }
  if (!isMap) return std::nullopt;
  return type.value_or("");
}

// Whether an operand text that is no JSON object is still readable: the printed form of a map that
// names a kind of operand other than an indicator.
bool readsNoIndicator(const std::string& text) {
  const auto type = printedMapType(text);
  return type && !type->empty() && toLowerAscii(*type) != "indicator";
}

// One operand of a compare-values row, from its JSON under `sourceKey` or, failing that, from the
// flat parameters under `prefix`. Gives true when the operand could not be read: its text is no
// usable source (and no printed non-indicator map), or it names an indicator without a known kind
// and id.
bool readOperand(const ConditionParams& params, std::string_view sourceKey, const std::string& prefix,
                 ConditionReading& out) {
  bool broken = false;
  if (const std::string* text = params.find(sourceKey); text != nullptr && !text->empty()) {
    const std::optional<Json> source = decodeOperand(*text, "Source param json parse skipped: ");
    if (!source || !source->is_object()) {
      broken = !readsNoIndicator(*text);
    } else {
      const auto type = source->find("type");
      if (type != source->end() && !type->is_string()) {
        std::string message("ValueSource: \"type\" must be a text, got ");
        message += jsonKindName(*type);
        logSkipped("Source param json parse skipped: ", TypeError(message));
        broken = true;
      } else if (type != source->end() && toLowerAscii(type->get<std::string>()) == "indicator") {
        std::optional<std::int64_t> id;
        const auto idValue = source->find("indicatorId");
        if (idValue != source->end() && idValue->is_number()) {
          const double d = idValue->get<double>();
          if (std::isfinite(d) && std::abs(d) < 9.2e18) {
            id = idValue->is_number_float() ? static_cast<std::int64_t>(std::trunc(d)) : idValue->get<std::int64_t>();
          }
        } else if (idValue != source->end() && !idValue->is_null()) {
          id = tryParseInt(jsonTextForm(*idValue));
        }
        const auto nameValue = source->find("indicatorName");
        const std::string nameText =
            (nameValue == source->end() || nameValue->is_null()) ? std::string("null") : jsonTextForm(*nameValue);
        if (id) addOnce(out.referencedIds, *id);
        const auto name = indicatorNamed(nameText);
        if (id && name) {
          out.requirements.push_back({*id, *name});
          return false;
        }
        broken = true;
      }
    }
  }
  // The older flat form.
  const std::string* sourceType = params.find(prefix + "SourceType");
  if (sourceType == nullptr || toLowerAscii(*sourceType) != "indicator") return broken;
  std::optional<std::int64_t> id;
  if (const std::string* idText = params.find(prefix + "IndicatorId")) id = parseIdText(*idText);
  std::optional<IndicatorName> name;
  if (const std::string* nameText = params.find(prefix + "IndicatorName")) name = indicatorNamed(*nameText);
  if (id && name) {
    out.requirements.push_back({*id, *name});
    return false;
  }
  return true;
}

// Ids that indicator-id parameters name ("indicatorId", "pivotIndicatorId", "leftIndicatorId", ...).
// Gives the first such parameter.
const ConditionParams::Entry* collectReferencedIds(const ConditionParams& params, ConditionReading& out) {
  const ConditionParams::Entry* first = nullptr;
  for (const auto& entry : params) {
    if (!endsWith(toLowerAscii(entry.first), "indicatorid")) continue;
    if (first == nullptr) first = &entry;
    if (const auto id = parseIdText(entry.second)) addOnce(out.referencedIds, *id);
  }
  return first;
}

void readRow(const AtomicConditionsString& row, ConditionReading& out) {
  const ConditionParams* params = row.params() ? &*row.params() : nullptr;
  if (params == nullptr) return;
  const ConditionParams::Entry* idParam = collectReferencedIds(*params, out);
  if (row.name() == "CompareValuesCondition") {
    const bool leftBroken = readOperand(*params, "source1", "left", out);
    const bool rightBroken = readOperand(*params, "source2", "right", out);
    if (leftBroken || rightBroken) out.unreadable = true;
    return;
  }
  // The condition the parser would build: references to reasons ("Logic Sub ...") and names the
  // factory does not know read no indicator.
  std::string_view className = "CompositeConditionIsMet";
  if (!contains(row.name(), "Logic Sub")) {
    const bool minified = startsWith(row.name(), "minified:") && params->contains("value");
    className = minified ? std::string_view("CandleXTimePassed") : conditionClassName(row.name());
  }
  const auto related = fixedRelatedIndicators(className);
  if (related.empty() || idParam == nullptr || idParam->second.empty()) return;
  if (const auto id = parseIdText(idParam->second)) {
    out.requirements.push_back({*id, related.front()});
  } else {
    out.unreadable = true;
  }
}

// The indicator a deal ticket's exits need.
std::optional<IndicatorName> stopLossIndicator(StopLossType type) {
  switch (type) {
    case StopLossType::atrBands: return IndicatorName::atrBands;
    case StopLossType::chandelierExit: return IndicatorName::chandelierExit;
    case StopLossType::superTrend: return IndicatorName::superTrend;
    case StopLossType::parabolicSar: return IndicatorName::parabolicSar;
    case StopLossType::fixedPips:
    case StopLossType::none: break;
  }
  return std::nullopt;
}

std::optional<IndicatorName> takeProfitIndicator(TakeProfitType type) {
  switch (type) {
    case TakeProfitType::atrBands: return IndicatorName::atrBands;
    case TakeProfitType::chandelierExit: return IndicatorName::chandelierExit;
    case TakeProfitType::superTrend: return IndicatorName::superTrend;
    case TakeProfitType::riskReward:
    case TakeProfitType::fixedPips:
    case TakeProfitType::none: break;
  }
  return std::nullopt;
}

IndicatorSettings defaultSetting(std::int64_t id, IndicatorName name) {
  return IndicatorSettings::createDefault(id, name, IndicatorSettings::getIndicatorSettingsByIndicatorName(name));
}

bool holdsName(const std::vector<IndicatorSettings>& list, IndicatorName name) {
  return std::any_of(list.begin(), list.end(), [&](const IndicatorSettings& s) { return s.indicatorName == name; });
}

bool holdsId(const std::vector<IndicatorSettings>& list, std::int64_t id) {
  return std::any_of(list.begin(), list.end(), [&](const IndicatorSettings& s) { return s.id == id; });
}

}  // namespace

std::vector<std::string> StrategyByMarket::allActiveSymbols() const {
  std::vector<std::string> out;
  if (!epic().empty()) out.push_back(epic());
  for (const auto& market : *recommendedMarkets_) {
    const std::string_view trimmed = trim(market);
    if (!trimmed.empty()) addOnce(out, std::string(trimmed));
  }
  static constexpr std::array<std::string_view, 10> kSymbolKeys{
      "symbol",        "epic",     "leftSymbol", "rightSymbol", "source1Symbol",
      "source2Symbol", "leftEpic", "rightEpic",  "source1Epic", "source2Epic"};
  static constexpr std::array<std::string_view, 5> kSourceKeys{"source1", "source2", "left", "right", "source"};
  forEachReasonRow(*reasons_, [&](const AtomicConditionsString& row) {
    if (!row.params()) return;
    const ConditionParams& params = *row.params();
    for (std::string_view key : kSymbolKeys) {
      if (const std::string* value = params.find(key)) {
        const std::string_view trimmed = trim(*value);
        if (!trimmed.empty()) addOnce(out, std::string(trimmed));
      }
    }
    for (std::string_view key : kSourceKeys) {
      const std::string* value = params.find(key);
      if (value == nullptr || !(contains(*value, "symbol") || contains(*value, "epic"))) continue;
      const auto source = decodeOperand(*value, "Symbol json parse skipped: ");
      if (!source || !source->is_object()) continue;
      auto entry = source->find("symbol");
      if (entry == source->end() || entry->is_null()) entry = source->find("epic");
      if (entry == source->end() || entry->is_null()) continue;
      const std::string text = jsonTextForm(*entry);
      const std::string_view trimmed = trim(text);
      if (!trimmed.empty()) addOnce(out, std::string(trimmed));
    }
  });
  return out;
}

std::vector<Resolution> StrategyByMarket::allActiveResolutions() const {
  std::vector<Resolution> out;
  for (Resolution resolution : *resolutions_) addOnce(out, resolution);
  for (const auto& setting : *indicatorSettings_) {
    if (setting.timeframe) addOnce(out, *setting.timeframe);
  }
  static constexpr std::array<std::string_view, 5> kTimeframeKeys{"timeframe", "leftTimeframe", "rightTimeframe",
                                                                  "source1Timeframe", "source2Timeframe"};
  static constexpr std::array<std::string_view, 4> kSourceKeys{"source1", "source2", "left", "right"};
  forEachReasonRow(*reasons_, [&](const AtomicConditionsString& row) {
    if (!row.params()) return;
    const ConditionParams& params = *row.params();
    for (std::string_view key : kTimeframeKeys) {
      const std::string* value = params.find(key);
      if (value == nullptr || value->empty()) continue;
      if (const auto resolution = parseResolution(*value)) addOnce(out, *resolution);
    }
    for (std::string_view key : kSourceKeys) {
      const std::string* value = params.find(key);
      if (value == nullptr || !contains(*value, "timeframe")) continue;
      const auto source = decodeOperand(*value, "Timeframe json parse skipped: ");
      if (!source || !source->is_object()) continue;
      const auto entry = source->find("timeframe");
      if (entry == source->end() || entry->is_null()) continue;
      if (const auto resolution = parseResolution(jsonTextForm(*entry))) addOnce(out, *resolution);
    }
  });
  return out;
}

std::vector<IndicatorSettings> StrategyByMarket::getSynchronizedIndicatorSettings() const {
  // 1. The composites of the reasons, then those of the trigger functions' reasons.
  std::vector<const CompositeConditionString*> composites;
  for (const auto& [reason, list] : *reasons_) {
    for (const auto& composite : list) composites.push_back(&composite);
  }
  for (const auto& trigger : *triggerFunctions_) {
    for (const auto& [reason, list] : trigger.strategyReasons()) {
      for (const auto& composite : list) composites.push_back(&composite);
    }
  }

  // 2. The indicators the conditions read.
  ConditionReading reading;
  for (const CompositeConditionString* composite : composites) {
    for (const auto& [key, row] : composite->children()) readRow(row, reading);
  }
  if (reading.unreadable) {
    // Re-aligning against a partial picture would drop settings that a condition still needs.
    AppLog::d("Indicator settings kept as they are: a condition's indicator could not be read", kStrategyRequirementsTag);
    return *indicatorSettings_;
  }

  // 3. By id: a repeated id keeps its first place and its last name.
  std::vector<Requirement> required;
  for (const Requirement& requirement : reading.requirements) {
    auto it =
        std::find_if(required.begin(), required.end(), [&](const Requirement& r) { return r.id == requirement.id; });
    if (it == required.end()) {
      required.push_back(requirement);
    } else {
      it->name = requirement.name;
    }
  }

  std::vector<IndicatorSettings> remaining = *indicatorSettings_;
  std::vector<IndicatorSettings> result;
  std::vector<Requirement> pending;

  // 4. Settings that already have the required id and kind.
  for (const Requirement& requirement : required) {
    auto it = std::find_if(remaining.begin(), remaining.end(), [&](const IndicatorSettings& s) {
      return s.id == requirement.id && s.indicatorName == requirement.name;
    });
    if (it == remaining.end()) {
      pending.push_back(requirement);
      continue;
    }
    result.push_back(std::move(*it));
    remaining.erase(it);
  }

  // 5. A setting of the required kind is taken over under the required id (with its timeframe, so
  // that the condition keeps reading the same series); otherwise the kind's defaults.
  for (const Requirement& requirement : pending) {
    auto it = std::find_if(remaining.begin(), remaining.end(),
                           [&](const IndicatorSettings& s) { return s.indicatorName == requirement.name; });
    if (it == remaining.end()) {
      result.push_back(defaultSetting(requirement.id, requirement.name));
      continue;
    }
    IndicatorSettings taken = IndicatorSettings::createDefault(requirement.id, it->indicatorName, it->inputIndicators);
    taken.isVisible = it->isVisible;
    taken.timeframe = it->timeframe;
    result.push_back(std::move(taken));
    remaining.erase(it);
  }

  // 6. The indicators the deal tickets' exits need.
  std::vector<IndicatorName> ticketIndicators;
  for (const auto& ticket : properties_->dealTickets()) {
    if (const auto name = stopLossIndicator(ticket.stopLossType())) addOnce(ticketIndicators, *name);
    if (const auto name = takeProfitIndicator(ticket.takeProfitType())) addOnce(ticketIndicators, *name);
  }
  std::int64_t nextId = 0;
  for (const auto* list : {&result, &remaining}) {
    for (const auto& setting : *list) {
      if (setting.id < kClockBasedIds) nextId = std::max(nextId, setting.id);
    }
  }
  for (IndicatorName name : ticketIndicators) {
    if (holdsName(result, name)) continue;
    auto it = std::find_if(remaining.begin(), remaining.end(),
                           [&](const IndicatorSettings& s) { return s.indicatorName == name; });
    if (it != remaining.end()) {
      result.push_back(std::move(*it));
      remaining.erase(it);
    } else {
      ++nextId;
      result.push_back(defaultSetting(nextId, name));
    }
  }

  // 7. Settings added by hand stay; so do settings whose id a condition parameter names, as long as
  // no other setting took that id.
  for (auto& setting : remaining) {
    const bool referenced = std::find(reading.referencedIds.begin(), reading.referencedIds.end(), setting.id) !=
                            reading.referencedIds.end();
    if (setting.id >= kClockBasedIds || (referenced && !holdsId(result, setting.id))) {
      result.push_back(std::move(setting));
    }
  }
  return result;
}

}  // namespace zedevid
