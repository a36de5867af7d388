/*
 * Builds, copies and serialises the strategy record. Input of several shapes, from backend rows to
 * export files and older forms, is reduced by the readers in the unnamed namespace to one Fields
 * value, which the constructor splits into plain scalars and shared immutable parts. Copies share
 * those parts until copyWith swaps in a new one. Output exists twice: as a map from toMap and
 * toFullMap, and as text from writeFullJson, which repeats the same keys in the same order by
 * hand. A changed key has to be followed through the reader, the map and the text.
 */
#include "domain/models/strategy/strategy_by_market.h"

#include <nlohmann/json.hpp>

#include "domain/core/json.h"
#include "domain/core/map_reader.h"
#include "domain/core/number_text.h"
#include "domain/models/record_codec.h"
#include "domain/models/record_text.h"

namespace zedevid {
namespace {

// Keeps the rule that a record has at least one resolution, so that the first can serve as the
// main one. Both places that set the resolutions, the constructor and copyWith, pass through here:
// an empty list becomes [MINUTE], and a filled one is returned unchanged, in its own order.
std::vector<Resolution> withMainResolution(std::vector<Resolution> resolutions) {
  if (resolutions.empty()) resolutions.push_back(Resolution::MINUTE);
  return resolutions;
}

// A list found under either spelling decides the result, even when it is empty: the single "epic"
// is then not looked at. A map with just "epic": "X" gives the one market "X", and a map with
// neither key gives no markets. Elements that are not strings are taken in their text form.
std::vector<std::string> readMarkets(const MapReader& r) {
  std::string_view key;
  if (const Json* list = findFirst(r, {"recommended_markets", "recommendedMarkets"}, &key)) {
    if (!list->is_array()) r.fail(key, *list, "a list");
    std::vector<std::string> out;
    out.reserve(list->size());
    for (const Json& e : *list) out.push_back(jsonTextForm(e));
    return out;
  }
  if (const auto epic = optTextForm(r, {"epic"})) return {*epic};
  return {};
}

// Names that do not parse are dropped without failing the read. The older single "timeframe" is
// tried when the list yields nothing, be it missing, empty or made of unknown names. If that fails
// too, the result is empty and the constructor fills in the main resolution.
std::vector<Resolution> readResolutions(const MapReader& r) {
  std::vector<Resolution> out;
  if (const Json* list = r.optList({"resolutions"})) {
    for (const Json& e : *list) {
      if (const auto resolution = parseResolution(jsonTextForm(e))) out.push_back(*resolution);
    }
  }
  if (out.empty()) {
    if (const auto timeframe = optTextForm(r, {"timeframe"})) {
      if (const auto resolution = parseResolution(*timeframe)) out.push_back(*resolution);
    }
  }
  return out;
}

// A reason row of the backend carries its composites under "composite_conditions" (or the older
// "composite_condition"); an export pair carries the reason under "key" and the composites under
// "value".
ReasonCompositeMap readReasons(const MapReader& r) {
  // Reasons missing, or neither a list nor a map, give an empty result and not an error.
  ReasonCompositeMap out;
  const Json* reasons = findFirst(r, {"strategy_reasons", "strategyReasons"});
  if (reasons == nullptr) return out;
  if (reasons->is_array()) {
    for (const Json& element : *reasons) {
      // Elements that are not maps are skipped, so one stray value does not lose the other
      // reasons.
      if (!element.is_object()) continue;
      const auto key = element.find("key");
      // The pair form is recognised by "key" holding a map. A row whose "key" is a plain value is
      // still read as a backend row below. A pair without "value" is kept, with a null list passed
      // to the composite reader.
      if (key != element.end() && key->is_object()) {
        const auto value = element.find("value");
        out.set(ReasonString::fromMap(*key), readCompositeList(value == element.end() ? nullptr : &*value));
        continue;
      }
      const MapReader row(element, "StrategyByMarket reason");
      // In the row form the reason's own fields and its composites sit in the same map, so the
      // whole element is handed to the reason reader.
      out.set(ReasonString::fromMap(element),
              readCompositeList(findFirst(row, {"composite_conditions", "composite_condition"})));
    }
  } else if (reasons->is_object()) {
    // The older form: reason names to composite lists.
    for (auto it = reasons->begin(); it != reasons->end(); ++it) {
      // This form stores just a name, so the remaining reason fields keep their initial values.
      ReasonString::Fields reason;
      reason.reason = it.key();
      out.set(ReasonString(std::move(reason)), readCompositeList(&it.value()));
    }
  }
  return out;
}

// Accepts a list or a map of settings; iterating a JSON map this way visits its values, so one
// loop serves both. A container of another kind counts as no settings, yet a wrong element inside
// a proper container fails the read. The key is remembered so that the failure names the spelling
// that was found.
std::vector<IndicatorSettings> readIndicatorSettings(const MapReader& r) {
  std::vector<IndicatorSettings> out;
  std::string_view key;
  const Json* settings = findFirst(r, {"indicator_settings", "indicatorSettings"}, &key);
  if (settings == nullptr || !(settings->is_object() || settings->is_array())) return out;
  // Map keys are ignored: every settings map carries its own id.
  for (const Json& element : *settings) {
    if (!element.is_object()) r.fail(key, element, "a list or map of indicator settings maps");
    out.push_back(IndicatorSettings::fromMap(element));
  }
  return out;
}

// Its strictness is the reverse of the indicator settings reader: a value that is not a list fails
// the read, while elements that are not maps are skipped.
std::vector<TriggerFunctionString> readTriggerFunctions(const MapReader& r) {
  std::vector<TriggerFunctionString> out;
  std::string_view key;
  const Json* list = findFirst(r, {"trigger_functions", "triggerFunctions"}, &key);
  if (list == nullptr) return out;
  if (!list->is_array()) r.fail(key, *list, "a list");
  for (const Json& element : *list) {
    if (element.is_object()) out.push_back(TriggerFunctionString::fromMap(element));
  }
  return out;
}

// Missing and wrong-kind values are both treated as absent, so a null written by toMap reads back
// as no value. A map that is present goes to the given reader, whose exceptions pass through to
// the caller.
template <typename T>
std::optional<T> readNestedMap(const MapReader& r, std::initializer_list<std::string_view> keys,
                               T (*read)(const Json&)) {
  const Json* v = findFirst(r, keys);
  if (v == nullptr || !v->is_object()) return std::nullopt;
  return read(*v);
}

// The match is exact and case-sensitive. A missing status compares unequal to both names, so it
// ends as stopped, just like an unknown one: a strategy counts as running or paused when the input
// says so literally.
StrategyStatus strategyByMarketReadStatus(const MapReader& r) {
  const auto text = optTextForm(r, {"status"});
  if (text == "running") return StrategyStatus::running;
  if (text == "paused") return StrategyStatus::paused;
  return StrategyStatus::stopped;
}

// Turns an absent value into a null pointer, which the accessors pass on as "there is none".
template <typename T>
std::shared_ptr<const T> shareOptional(std::optional<T> value) {
  return value ? std::make_shared<const T>(std::move(*value)) : nullptr;
}

std::string reasonsText(const ReasonCompositeMap& reasons) {
  std::string out("{");
  bool first = true;
  for (const auto& [reason, composites] : reasons) {
    if (!first) out += ", ";
    first = false;
    out += reason.toString();
    out += ": ";
    out += valueText(composites);
  }
  out += '}';
  return out;
}

std::string settingsText(const std::vector<IndicatorSettings>& settings) {
  std::string out("[");
  for (std::size_t i = 0; i < settings.size(); ++i) {
    if (i > 0) out += ", ";
    out += encodeJson(settings[i].toMap());
  }
  out += ']';
  return out;
}

}  // namespace

// Takes Fields by value and moves its parts out. The pointers to markets, resolutions, reasons,
// indicator settings, trigger functions and properties are set even for empty content, which lets
// the accessors dereference them unchecked. Trade subscription, market detail and AI manager may
// be null and need a test before use.
StrategyByMarket::StrategyByMarket(Fields f) {
  s_.id = std::move(f.id);
  s_.maxConsecutiveLoss = f.maxConsecutiveLoss;
  s_.contractSize = f.contractSize;
  s_.userId = std::move(f.userId);
  s_.status = f.status;
  s_.priceDomain = f.priceDomain;
  s_.name = std::move(f.name);
  s_.rating = f.rating;
  s_.followersCount = f.followersCount;
  s_.usingCount = f.usingCount;
  s_.totalPnl = f.totalPnl;
  s_.isVerified = f.isVerified;
  s_.parentId = std::move(f.parentId);
  s_.broker = f.broker;
  s_.structuralHash = std::move(f.structuralHash);
  recommendedMarkets_ = std::make_shared<const std::vector<std::string>>(std::move(f.recommendedMarkets));
  resolutions_ = std::make_shared<const std::vector<Resolution>>(withMainResolution(std::move(f.resolutions)));
  reasons_ = std::make_shared<const ReasonCompositeMap>(std::move(f.strategyReasonStringAndCompositeList));
  indicatorSettings_ = std::make_shared<const std::vector<IndicatorSettings>>(std::move(f.indicatorSettings));
  tradeSubscription_ = shareOptional(std::move(f.tradeSubscription));
  marketDetail_ = shareOptional(std::move(f.marketDetail));
  triggerFunctions_ = std::make_shared<const std::vector<TriggerFunctionString>>(std::move(f.triggerFunctions));
  properties_ = std::make_shared<const StrategyProperties>(std::move(f.properties));
  aiManager_ = shareOptional(std::move(f.aiManager));
}

// Leaves the resolutions empty, so the constructor makes them [MINUTE]. The maximum of consecutive
// losses stays 0 here, whereas a map without that key reads as 3.
StrategyByMarket StrategyByMarket::createDefault(std::string id, std::string userId) {
  Fields f;
  f.id = std::move(id);
  f.userId = std::move(userId);
  f.contractSize = NumberValue::integer(0);
  return StrategyByMarket(std::move(f));
}

// Returns a reference, so the empty case needs a string that outlives the call. Otherwise the
// reference points into the shared market list and lasts as long as some record holds that list.
const std::string& StrategyByMarket::epic() const {
  static const std::string kNone;
  return recommendedMarkets_->empty() ? kNone : recommendedMarkets_->front();
}

std::string StrategyByMarket::formattedTotalPnlPips() const {
  std::string out = withSign(s_.totalPnl, toStringAsFixed(s_.totalPnl, 1));
  out += " pips";
  return out;
}

// Order matters within a key list, not between the statements: the first spelling listed is
// preferred. Absent ids and names become "", while parent id and structural hash stay unset, which
// toMap relies on to leave their keys out.
StrategyByMarket StrategyByMarket::fromMap(const Json& map) {
  const MapReader r(map, "StrategyByMarket");
  Fields f;
  f.id = optTextForm(r, {"id"}).value_or("");
  f.recommendedMarkets = readMarkets(r);
  f.resolutions = readResolutions(r);
  f.strategyReasonStringAndCompositeList = readReasons(r);
  f.indicatorSettings = readIndicatorSettings(r);
  f.tradeSubscription = readNestedMap(r, {"trade_subscription", "tradeSubscription"}, &TradeSubscription::fromMap);
  f.marketDetail = readNestedMap(r, {"market_detail", "marketDetail"}, &MarketDetail::fromMap);
  // The fallback 3 is for maps lacking the key and differs from the 0 in Fields. A stored 0 is
  // present and stays 0.
  f.maxConsecutiveLoss = optTruncatedInt(r, {"max_consecutive_loss", "maxConsecutiveLoss"}).value_or(3);
  // A whole number such as 2 is held as the real 2.0 after reading, so the contract size is a real
  // for a record that came from a map.
  f.contractSize = NumberValue::real(r.getDouble({"contract_size", "contractSize"}, 1.0));
  f.userId = optTextForm(r, {"author_id", "user_id", "userId"}).value_or("");
  f.triggerFunctions = readTriggerFunctions(r);
  f.status = strategyByMarketReadStatus(r);
  // Without this key the domain stays mid, the initial value in Fields.
  if (const auto domain = r.optString({"price_domain", "priceDomain"})) f.priceDomain = priceDomainFromJson(*domain);
  f.name = optTextForm(r, {"name"}).value_or("");
  if (const auto properties = readNestedMap(r, {"properties"}, &StrategyProperties::fromMap)) {
    f.properties = *properties;
  }
  f.rating = r.getDouble({"rating"}, 0.0);
  f.followersCount = optTruncatedInt(r, {"followers_count", "followersCount"}).value_or(0);
  f.usingCount = optTruncatedInt(r, {"active_copiers_count", "using_count", "usingCount"}).value_or(0);
  // toMap writes the same total under both snake-case names; "total_pnl" is the one preferred when
  // a map holds differing values.
  f.totalPnl = r.getDouble({"total_pnl", "total_profit_pips", "totalProfitPips"}, 0.0);
  f.aiManager = readNestedMap(r, {"ai_manager", "aiManager"}, &AiManagerProfile::fromMap);
  f.isVerified = r.getBool({"is_verified", "isVerified"}, false);
  f.parentId = optTextForm(r, {"parent_id", "parentId"});
  if (const auto broker = optTextForm(r, {"broker"})) f.broker = enumFromNameIgnoreCase<SupportedBroker>(*broker);
  f.structuralHash = optTextForm(r, {"structural_hash", "structuralHash"});
  return StrategyByMarket(std::move(f));
}

// `writeFullJson` writes this map's text directly: a new key goes in both.
Json StrategyByMarket::toMap() const {
  Json m = Json::object();
  // At most 25 keys are set here and toFullMap adds one, so the reservation covers both.
  reserveJson(m, 32);
  // An empty id is left out, not written as "", and reads back as "" all the same.
  if (!s_.id.empty()) m["id"] = s_.id;
  m["recommended_markets"] = *recommendedMarkets_;
  // Derived from the market list on each write. On reading it matters when the list itself is
  // missing.
  m["epic"] = epic();
  Json resolutions = Json::array();
  for (Resolution resolution : *resolutions_) resolutions.push_back(enumName(resolution));
  m["resolutions"] = std::move(resolutions);
  Json settings = Json::object();
  reserveJson(settings, indicatorSettings_->size());
  // Keyed by id, so of two settings with the same id the later one replaces the earlier.
  // writeFullJson has to reproduce this.
  for (const auto& setting : *indicatorSettings_) settings[std::to_string(setting.id)] = setting.toMap();
  m["indicator_settings"] = std::move(settings);
  // These two keys are written as null when there is no value, unlike the AI manager, parent id,
  // broker and structural hash, whose keys are then absent. The text writer keeps the same
  // distinction.
  m["trade_subscription"] = tradeSubscription_ ? tradeSubscription_->toMap() : Json(nullptr);
  m["market_detail"] = marketDetail_ ? marketDetail_->toMap() : Json(nullptr);
  m["max_consecutive_loss"] = s_.maxConsecutiveLoss;
  m["contract_size"] = s_.contractSize.toJson();
  m["author_id"] = s_.userId;
  Json triggers = Json::array();
  reserveJson(triggers, triggerFunctions_->size());
  for (const auto& trigger : *triggerFunctions_) triggers.push_back(trigger.toMap());
  m["trigger_functions"] = std::move(triggers);
  m["status"] = enumName(s_.status);
  m["price_domain"] = enumName(s_.priceDomain);
  m["name"] = s_.name;
  m["properties"] = properties_->toMap();
  m["rating"] = s_.rating;
  m["followers_count"] = s_.followersCount;
  m["active_copiers_count"] = s_.usingCount;
  m["total_pnl"] = s_.totalPnl;
  m["total_profit_pips"] = s_.totalPnl;
  if (aiManager_) m["ai_manager"] = aiManager_->toMap();
  m["is_verified"] = s_.isVerified;
  if (s_.parentId) m["parent_id"] = *s_.parentId;
  if (s_.broker) m["broker"] = enumName(*s_.broker);
  if (s_.structuralHash) m["structural_hash"] = *s_.structuralHash;
  return m;
}

// The reasons are added after everything from toMap, which is why writeFullJson writes them last.
Json StrategyByMarket::toFullMap() const {
  Json m = toMap();
  m["strategy_reasons"] = reasons_->toPairList();
  return m;
}

// Keep in step with `toMap` and `toFullMap`: the backup's checksum covers this text, and a test
// holds it equal to the map's.
void StrategyByMarket::writeFullJson(JsonTextWriter& out) const {
  const auto text = [&out](std::string_view key, std::string_view value) {
    out.key(key);
    out.string(value);
  };
  out.beginObject();
  if (!s_.id.empty()) text("id", s_.id);
  out.key("recommended_markets");
  out.beginArray();
  for (const auto& market : *recommendedMarkets_) out.string(market);
  out.endArray();
  text("epic", epic());
  out.key("resolutions");
  out.beginArray();
  for (Resolution resolution : *resolutions_) out.string(enumName(resolution));
  out.endArray();
  out.key("indicator_settings");
  const auto& settings = *indicatorSettings_;
  bool repeatedId = false;  // a map keeps one entry per id: the map's own text then
  // Compares each setting with those before it and stops at the first repeat: ids 1, 2, 1 are
  // caught at i = 2, j = 0. Writing such a list straight out would put the key "1" into the text
  // twice, where the map has it once.
  for (std::size_t i = 0; i < settings.size() && !repeatedId; ++i) {
    for (std::size_t j = 0; j < i && !repeatedId; ++j) repeatedId = settings[i].id == settings[j].id;
  }
  if (repeatedId) {
    // Builds the same map as toMap, so the ids 1, 2, 1 give two entries, with "1" holding the
    // third setting.
    Json map = Json::object();
    for (const auto& setting : settings) map[std::to_string(setting.id)] = setting.toMap();
    out.value(map);
  } else {
    // With distinct ids the settings can be written one by one in list order, without a map in
    // between.
    out.beginObject();
    for (const auto& setting : settings) {
      out.key(std::to_string(setting.id));
      setting.writeJson(out);
    }
    out.endObject();
  }
  out.key("trade_subscription");
  out.value(tradeSubscription_ ? tradeSubscription_->toMap() : Json(nullptr));
  out.key("market_detail");
  out.value(marketDetail_ ? marketDetail_->toMap() : Json(nullptr));
  out.key("max_consecutive_loss");
  out.integer(s_.maxConsecutiveLoss);
  out.key("contract_size");
  // Goes through the number's own JSON form, as in toMap, so that an integer 0 and a real 0.0 are
  // told apart in the same way in both outputs.
  out.value(s_.contractSize.toJson());
  text("author_id", s_.userId);
  out.key("trigger_functions");
  out.beginArray();
  for (const auto& trigger : *triggerFunctions_) out.value(trigger.toMap());
  out.endArray();
  text("status", enumName(s_.status));
  text("price_domain", enumName(s_.priceDomain));
  text("name", s_.name);
  out.key("properties");
  properties_->writeJson(out);
  out.key("rating");
  out.real(s_.rating);
  out.key("followers_count");
  out.integer(s_.followersCount);
  out.key("active_copiers_count");
  out.integer(s_.usingCount);
  out.key("total_pnl");
  out.real(s_.totalPnl);
  out.key("total_profit_pips");
  out.real(s_.totalPnl);
  if (aiManager_) {
    out.key("ai_manager");
    aiManager_->writeJson(out);
  }
  out.key("is_verified");
  out.boolean(s_.isVerified);
  if (s_.parentId) text("parent_id", *s_.parentId);
  if (s_.broker) text("broker", enumName(*s_.broker));
  if (s_.structuralHash) text("structural_hash", *s_.structuralHash);
  out.key("strategy_reasons");
  reasons_->writePairList(out);
  out.endObject();
}

// Starts from a copy of this record, which shares the collections, and replaces a pointer where a
// change is given. The shared objects are const and are not edited in place, so the original and
// its other copies keep their content.
StrategyByMarket StrategyByMarket::copyWith(const StrategyByMarketChanges& c) const {
  StrategyByMarket out = *this;
  if (c.broker) out.s_.broker = *c.broker;
  if (c.contractSize) out.s_.contractSize = *c.contractSize;
  if (c.followersCount) out.s_.followersCount = *c.followersCount;
  if (c.id) out.s_.id = *c.id;
  if (c.indicatorSettings)
    out.indicatorSettings_ = std::make_shared<const std::vector<IndicatorSettings>>(*c.indicatorSettings);
  if (c.maxConsecutiveLoss) out.s_.maxConsecutiveLoss = *c.maxConsecutiveLoss;
  if (c.name) out.s_.name = *c.name;
  if (c.parentId) out.s_.parentId = *c.parentId;
  if (c.properties) out.properties_ = std::make_shared<const StrategyProperties>(*c.properties);
  if (c.rating) out.s_.rating = *c.rating;
  if (c.recommendedMarkets)
    out.recommendedMarkets_ = std::make_shared<const std::vector<std::string>>(*c.recommendedMarkets);
  // The constructor is not run for a copy, so the rule against empty resolutions has to be applied
  // again here: a change to [] gives [MINUTE].
  if (c.resolutions)
    out.resolutions_ = std::make_shared<const std::vector<Resolution>>(withMainResolution(*c.resolutions));
  if (c.status) out.s_.status = *c.status;
  if (c.strategyReasonStringAndLogicalList) {
    out.reasons_ = std::make_shared<const ReasonCompositeMap>(*c.strategyReasonStringAndLogicalList);
  }
  if (c.structuralHash) out.s_.structuralHash = *c.structuralHash;
  if (c.totalPnl) out.s_.totalPnl = *c.totalPnl;
  if (c.userId) out.s_.userId = *c.userId;
  return out;
}

// Indicator settings, reasons, properties and AI manager are turned into text first, the others
// are passed as they are. Parent id, broker and structural hash do not appear, so two records that
// differ in these alone print the same.
std::string StrategyByMarket::toString() const {
  return RecordText("StrategyByMarket", '(', ')')
      .add("id", s_.id)
      .add("name", s_.name)
      .add("userId", s_.userId)
      .add("status", s_.status)
      .add("recommendedMarkets", *recommendedMarkets_)
      .add("resolutions", *resolutions_)
      .add("indicatorSettings", settingsText(*indicatorSettings_))
      .add("strategyReasonStringAndCompositeList", reasonsText(*reasons_))
      .add("tradeSubscription", tradeSubscription_)
      .add("marketDetail", marketDetail_)
      .add("maxConsecutiveLoss", s_.maxConsecutiveLoss)
      .add("contractSize", s_.contractSize)
      .add("triggerFunctions", *triggerFunctions_)
      .add("priceDomain", s_.priceDomain)
      .add("properties", encodeJson(properties_->toMap()))
      .add("rating", s_.rating)
      .add("followersCount", s_.followersCount)
      .add("usingCount", s_.usingCount)
      .add("totalPnl", s_.totalPnl)
      .add("aiManager", aiManager_ ? encodeJson(aiManager_->toMap()) : std::string("null"))
      .add("isVerified", s_.isVerified)
      .str();
}

}  // namespace zedevid
