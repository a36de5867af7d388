/*
 * Supplies numbers to conditions: a constant, a candle price or volume, an indicator curve, a
 * field of the open trade, or another source read at the candle where a named condition held.
 * Candle indexes count from the newest, so a larger index or a positive offset means an older
 * candle. A value that can't be read comes back as nullopt, not as an exception; only reading
 * malformed JSON throws. Sources on another timeframe or symbol first map the base candle to a
 * candle of the other feed, then apply their offset there. Equality and hash cover the configured
 * fields and leave the caches out.
 */
#include "domain/conditions/value_source.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "domain/candles/candles_feed.h"
#include "domain/conditions/condition_engine.h"
#include "domain/conditions/condition_memo.h"
#include "domain/core/errors.h"
#include "domain/core/hash_combine.h"
#include "domain/core/json.h"
#include "domain/core/number_text.h"
#include "domain/core/text.h"
#include "domain/indicators/indicator.h"
#include "domain/models/engine/trade.h"

namespace zedevid {

namespace {

// Takes the running hash by value and returns it, so the hash methods can chain calls in
// expressions. Their first argument is a different number for each source type (1 to 5), so two
// types holding equal fields start from different seeds.
std::size_t valueSourceCombine(std::size_t h, std::size_t v) {
  hashCombine(h, v);
  return h;
}

// The text form of a JSON value, as the readers accept numbers written as text and vice versa.
std::optional<std::string> textForm(const Json& map, std::string_view key) {
  // A missing key and an explicit null both give nullopt, which lets callers apply one default
  // with value_or. An object or array comes back as its encoded JSON instead of being rejected.
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
  if (it->is_number()) return formatDouble(it->get<double>());
  if (it->is_boolean()) return it->get<bool>() ? "true" : "false";
  return encodeJson(*it);
}

// A number truncated, else the text form parsed as an integer, else the fallback.
std::int64_t wholeNumber(const Json& map, std::string_view key, std::int64_t fallback) {
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return fallback;
  // Integers are taken directly, before the general number case, because a detour through double
  // would lose digits above 2^53.
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number()) {
    const double d = it->get<double>();
    // Casting a double outside the int64 range is undefined behaviour, so NaN, infinities and
    // magnitudes from 9.2e18 up, just under the int64 limit of about 9.223e18, give the fallback.
    // Truncation goes towards zero: 2.9 becomes 2 and -1.7 becomes -1.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return fallback;
    return static_cast<std::int64_t>(std::trunc(d));
  }
  if (auto text = textForm(map, key)) {
    if (auto parsed = tryParseInt(trim(*text))) return *parsed;
  }
  return fallback;
}

}  // namespace

// ---- Static ----

Json StaticValueSource::toJson() const {
  Json j = Json::object();
  j["type"] = "static";
  j["value"] = value_;
  return j;
}

std::size_t StaticValueSource::hash() const { return valueSourceCombine(1, std::hash<double>{}(value_)); }

bool StaticValueSource::equals(const ValueSource& other) const {
  const auto* o = dynamic_cast<const StaticValueSource*>(&other);
  return o != nullptr && o->value_ == value_;
}

// ---- Candle ----

CandleValueSource::CandleValueSource(std::string property, std::int64_t offset, std::optional<Resolution> timeframe,
                                     std::optional<std::string> symbol)
    : property_(std::move(property)), offset_(offset), timeframe_(timeframe), symbol_(std::move(symbol)) {
  // The feed keys are built once here and identify the other feed in the alignment memo. They must
  // differ for feeds that differ, since one memo serves them all: symbol ABC without a timeframe
  // gives "asset:ABC_-", and the "asset:" and "timeframe:" prefixes keep the two kinds apart.
  if (symbol_) {
    assetFeedKey_ = "asset:";
    assetFeedKey_ += *symbol_;
    assetFeedKey_ += '_';
    assetFeedKey_ += timeframe_ ? enumName(*timeframe_) : std::string_view("-");
  }
  if (timeframe_) {
    timeframeFeedKey_ = "timeframe:";
    timeframeFeedKey_ += enumName(*timeframe_);
  }
}

// The name is matched without regard to ASCII case. An unknown name gives no value here rather
// than an error when the source is built.
std::optional<double> CandleValueSource::extractProperty(std::string_view property, const Candle& candle) {
  const std::string p = toLowerAscii(property);
  if (p == "open") return candle.open();
  if (p == "high") return candle.high();
  if (p == "low") return candle.low();
  if (p == "close") return candle.close();
  if (p == "volume") return candle.volume();
  return std::nullopt;
}

std::optional<double> CandleValueSource::readAligned(const CandlesFeed& other, std::string_view feedKey,
                                                     std::int64_t index, ConditionEngine& engine) const {
  const CandlesFeed& own = engine.candlesFeed();
  // The index must be checked against the engine's own feed before own[index] is used on the next
  // step; the other feed's length plays no part until the alignment is known.
  if (other.isEmpty() || index < 0 || index >= static_cast<std::int64_t>(own.length())) return std::nullopt;
  const auto k = findAlignedIndex(index > 0, own[index], other, feedKey, engine.conditionMemo());
  if (!k) return std::nullopt;
  // The offset is added after the alignment, so it counts candles of the other feed. With hourly
  // candles behind a five-minute base, offset 1 means one hour further back, not five minutes.
  const std::int64_t at = *k + offset_;
  if (at < 0 || at >= static_cast<std::int64_t>(other.length())) return std::nullopt;
  return extractProperty(property_, other[at]);
}

std::optional<double> CandleValueSource::getValue(std::int64_t index, const Trade*, ConditionEngine& engine) const {
  // A blank symbol, or the engine's own, falls through to the branches below, so such a source
  // still honours its timeframe. Only a foreign symbol goes through the asset feed.
  if (symbol_ && !trim(*symbol_).empty() && *symbol_ != engine.epic()) {
    const CandlesFeed* other = engine.getAssetFeed(*symbol_, timeframe_);
    if (other == nullptr) return std::nullopt;
    return readAligned(*other, assetFeedKey_, index, engine);
  }
  // With no timeframe, or the engine's own, the index already fits the feed and no alignment is
  // needed; only the sum of index and offset has to be in range.
  if (!timeframe_ || timeframe_ == engine.resolution()) {
    const CandlesFeed& own = engine.candlesFeed();
    const std::int64_t i = index + offset_;
    if (i < 0 || i >= static_cast<std::int64_t>(own.length())) return std::nullopt;
    return extractProperty(property_, own[i]);
  }
  const CandlesFeed* other = engine.resolutionFeed(*timeframe_);
  if (other == nullptr) return std::nullopt;
  return readAligned(*other, timeframeFeedKey_, index, engine);
}

Json CandleValueSource::toJson() const {
  Json j = Json::object();
  j["type"] = "candle";
  j["property"] = property_;
  j["offset"] = offset_;
  if (timeframe_) j["timeframe"] = std::string(enumName(*timeframe_));
  if (symbol_ && !symbol_->empty()) j["symbol"] = *symbol_;
  return j;
}

std::size_t CandleValueSource::hash() const {
  std::size_t h = valueSourceCombine(2, std::hash<std::string>{}(property_));
  h = valueSourceCombine(h, std::hash<std::int64_t>{}(offset_));
  // The 1 added keeps the first enumerator, whose value is 0, apart from a source with no
  // timeframe.
  h = valueSourceCombine(h, timeframe_ ? static_cast<std::size_t>(*timeframe_) + 1 : 0);
  return valueSourceCombine(h, symbol_ ? std::hash<std::string>{}(*symbol_) : 0);
}

bool CandleValueSource::equals(const ValueSource& other) const {
  const auto* o = dynamic_cast<const CandleValueSource*>(&other);
  return o != nullptr && o->property_ == property_ && o->offset_ == offset_ && o->timeframe_ == timeframe_ &&
         o->symbol_ == symbol_;
}

// Finds the newest candle of the other feed that opened no later than the base candle. With
// useCache set, it also steps back from a candle that closes after the base one and remembers the
// result; callers here pass index > 0, so the newest base candle is searched afresh and may see a
// forming candle.
std::optional<std::int64_t> findAlignedIndex(bool useCache, const Candle& base, const CandlesFeed& other,
                                             std::string_view feedKey, ConditionMemo& memo) {
  if (other.isEmpty()) return std::nullopt;
  const auto length = static_cast<std::int64_t>(other.length());
  const std::int64_t baseOpen = base.openTime().millisecondsSinceEpoch();
  if (useCache) {
    if (auto cached = memo.findAligned(feedKey, baseOpen)) {
      // A stored -1 means that an earlier search ended with no usable candle, so it answers
      // nullopt without searching again. An index beyond the feed's present length is refused too.
      if (*cached < 0 || *cached >= length) return std::nullopt;
      return cached;
    }
  }
  std::int64_t lo = 0;
  std::int64_t hi = length - 1;
  std::optional<std::int64_t> found;
  while (lo <= hi) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    const std::int64_t open = other[mid].openTime().millisecondsSinceEpoch();
    if (open == baseOpen) {
      found = mid;
      break;
    }
    // Open times fall as the index grows. A candle older than the base is a candidate, and the
    // search goes on towards smaller indexes for a newer one; a candle that opens after the base
    // sends it to larger indexes. With opens 12:00, 11:00, 10:00 and a base of 11:20, it ends at
    // index 1.
    if (open < baseOpen) {
      found = mid;
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  if (!found) return std::nullopt;
  if (useCache) {
    // A closed base candle must not see a candle that was still forming when it closed; in the other
    // feed's first candle there is no older one, and so no value.
    if (other[*found].closeTime().isAfter(base.closeTime())) {
      // Example: a base candle from 10:00 to 10:05 first finds the hourly candle from 10:00 to
      // 11:00, which closes later, so the 09:00 candle at the next index is taken. For a base
      // candle from 10:55 to 11:00 the 10:00 candle stays, as the two close together.
      if (*found + 1 < length) {
        ++*found;
      } else {
        found.reset();
      }
    }
    memo.storeAligned(feedKey, baseOpen, found.value_or(-1));
  }
  return found;
}

// ---- Indicator ----

IndicatorValueSource::IndicatorValueSource(IndicatorName indicatorName, std::int64_t indicatorId, std::string curveName,
                                           std::int64_t offset, std::optional<std::string> symbol)
    : indicatorName_(indicatorName),
      indicatorId_(indicatorId),
      curveName_(std::move(curveName)),
      offset_(offset),
      symbol_(std::move(symbol)) {}

std::optional<double> IndicatorValueSource::getValue(std::int64_t index, const Trade*, ConditionEngine& engine) const {
  const Indicator* indicator = nullptr;
  const std::shared_ptr<const void>* token = engine.indicatorsToken();
  // Neither owner_before holding means both pointers share one control block, so the engine still
  // has the same set of indicators and the raw pointer found earlier may be reused. The weak
  // pointer keeps that block allocated, so a later token can't appear equal by landing at the same
  // address. An absent or empty token forces a lookup on each read.
  if (token != nullptr && *token && !cachedToken_.owner_before(*token) && !token->owner_before(cachedToken_)) {
    indicator = cachedIndicator_;
  } else {
    indicator = engine.getIndicatorById(indicatorId_);
    // The token and the pointer have to be renewed together: a fresh token beside an old pointer
    // would let the next read use an indicator from the previous set. A null result is kept as
    // well, until the token changes.
    cachedToken_ = token != nullptr ? std::weak_ptr<const void>(*token) : std::weak_ptr<const void>();
    cachedIndicator_ = indicator;
  }
  if (indicator == nullptr) return std::nullopt;
  std::int64_t at = index;
  if (indicator->timeframe() && indicator->timeframe() != engine.resolution()) {
    const CandlesFeed* other = engine.resolutionFeed(*indicator->timeframe());
    if (other == nullptr || other->isEmpty()) return std::nullopt;
    // From here on the index counts candles of the indicator's own timeframe. The second argument
    // follows the index > 0 rule used for candle alignment, and a negative result means there is
    // no matching candle.
    at = indicator->getMappedIndex(index, index > 0);
    if (at < 0) return std::nullopt;
  }
  // Two positions are kept apart: `read` is the candle whose value is wanted, `at` the candle from
  // which it is seen. With at = 5 and offset 2, the value on candle 7 is read as it was known at
  // candle 5.
  const std::int64_t read = at + offset_;
  if (const std::shared_ptr<PlotHistory>& history = indicator->curvesDataByIndex()) {
    // The column found earlier holds only for the same history with the same number of curves. A
    // curve added since could carry the same title and make it ambiguous, so the name is resolved
    // again.
    if (cachedHistory_.owner_before(history) || history.owner_before(cachedHistory_) ||
        cachedCurveCount_ != history->curveCount()) {
      findCurve(*indicator, history);
    }
    // The title's only curve: straight to its column, as the indicator's lookup would end up. A
    // candle whose list lacks the curve is left to the indicator (its levels answer there).
    if (cachedCurveUnique_) {
      // A crossing reads each candle twice, as the newer and then as the older of two: the last
      // reads answer again while the history is unchanged.
      const std::uint64_t changes = history->changeCount();
      // The viewing candle must match as well as the candle read, because the same cell can answer
      // differently from two candles.
      for (const RecentRead& r : recentReads_) {
        if (r.read == read && r.asOf == at && r.changes == changes) return r.value;
      }
      // A value written back onto an older candle counts only from the candle that wrote it.
      if (auto value = history->valueAsOf(read, cachedCurve_, at)) {
        // The entry farther from this candle goes: a replay moves on to the next newer candle.
        const auto distance = [read](const RecentRead& r) { return r.read > read ? r.read - read : read - r.read; };
        // An entry from an older state of the history is replaced first, since it can't match
        // again. Otherwise, with candles 10 and 11 held and 9 just read, the distances are 1 and
        // 2, so 11 goes and 10 is still there for the second half of the crossing. Equal distances
        // replace the first entry.
        RecentRead& slot = recentReads_[0].changes != changes ? recentReads_[0]
                           : recentReads_[1].changes != changes
                               ? recentReads_[1]
                               : recentReads_[distance(recentReads_[0]) >= distance(recentReads_[1]) ? 0 : 1];
        slot = RecentRead{read, at, changes, *value};
        return value;
      }
      // The curve has an entry on this candle, but none that counts as of `at`. The answer is no
      // value, and the lookup by name below is not tried.
      if (history->has(read, cachedCurve_)) return std::nullopt;
    }
  }
  // Reached when there is no history, when several curves or none carry the title, or when the
  // curve has no entry on this candle.
  return indicator->getValueAsOf(read, curveName_, at);
}

// Resolves the configured curve name to a column and records which history that column belongs to.
// The recent reads are cleared because they carry no curve or history of their own: another
// history could have the same change count, and an old value would then answer for the wrong
// column.
void IndicatorValueSource::findCurve(const Indicator& indicator, const std::shared_ptr<PlotHistory>& history) const {
  const std::string_view title = indicator.resolvePlotName(curveName_);
  cachedHistory_ = history;
  cachedCurveCount_ = history->curveCount();
  cachedCurve_ = history->curveOf(title);
  cachedCurveUnique_ = history->curveCountOf(title) == 1;
  recentReads_ = {};
}

Json IndicatorValueSource::toJson() const {
  Json j = Json::object();
  j["type"] = "indicator";
  j["indicatorName"] = std::string(enumName(indicatorName_));
  j["indicatorId"] = indicatorId_;
  j["curveName"] = curveName_;
  j["offset"] = offset_;
  if (symbol_ && !symbol_->empty()) j["symbol"] = *symbol_;
  return j;
}

std::size_t IndicatorValueSource::hash() const {
  std::size_t h = valueSourceCombine(3, static_cast<std::size_t>(indicatorName_));
  h = valueSourceCombine(h, std::hash<std::int64_t>{}(indicatorId_));
  h = valueSourceCombine(h, std::hash<std::string>{}(curveName_));
  h = valueSourceCombine(h, std::hash<std::int64_t>{}(offset_));
  return valueSourceCombine(h, symbol_ ? std::hash<std::string>{}(*symbol_) : 0);
}

bool IndicatorValueSource::equals(const ValueSource& other) const {
  const auto* o = dynamic_cast<const IndicatorValueSource*>(&other);
  return o != nullptr && o->indicatorName_ == indicatorName_ && o->indicatorId_ == indicatorId_ &&
         o->curveName_ == curveName_ && o->offset_ == offset_ && o->symbol_ == symbol_;
}

// ---- Trade ----

bool TradeValueSource::targetIndexOutOfBounds(std::int64_t index, const CandlesFeed& feed) {
  return index < 0 || index >= static_cast<std::int64_t>(feed.length());
}

std::optional<double> TradeValueSource::getValue(std::int64_t index, const Trade* trade, ConditionEngine& engine) const {
  // Without a trade there is nothing to read, whatever the property. Property names must match
  // exactly here, case included, unlike those of candles.
  if (trade == nullptr) return std::nullopt;
  if (property_ == "entryPrice") return trade->entryPrice;
  if (property_ == "stopLoss") return trade->stopLossPrice;
  if (property_ == "takeProfit") return trade->takeProfitPrice;
  if (property_ == "currentRiskReward") {
    const CandlesFeed& feed = engine.candlesFeed();
    // Only the risk/reward ratio depends on the candle, as it is worked out at that candle's
    // close; the prices above ignore the index and work even when it is out of range.
    if (targetIndexOutOfBounds(index, feed)) return std::nullopt;
    return trade->calculateRiskRewardRatio(feed[index].close());
  }
  return std::nullopt;
}

Json TradeValueSource::toJson() const {
  Json j = Json::object();
  j["type"] = "trade";
  j["property"] = property_;
  return j;
}

std::size_t TradeValueSource::hash() const { return valueSourceCombine(4, std::hash<std::string>{}(property_)); }

bool TradeValueSource::equals(const ValueSource& other) const {
  const auto* o = dynamic_cast<const TradeValueSource*>(&other);
  return o != nullptr && o->property_ == property_;
}

// ---- Value when ----

ValueWhenSource::ValueWhenSource(std::unique_ptr<ValueSource> source, std::string conditionName,
                                 std::int64_t occurrence, std::int64_t maxLookback)
    : source_(source ? std::move(source) : std::make_unique<StaticValueSource>(0.0)),
      conditionName_(std::move(conditionName)),
      occurrence_(occurrence),
      maxLookback_(maxLookback) {}

// The inner source is owned through a unique_ptr, so a copy needs its own clone. The dereference
// relies on source_ being set, which the main constructor ensures by putting a constant 0 in place
// of a null source.
ValueWhenSource::ValueWhenSource(const ValueWhenSource& other)
    : ValueSource(other),
      source_(other.source_->clone()),
      conditionName_(other.conditionName_),
      occurrence_(other.occurrence_),
      maxLookback_(other.maxLookback_) {}

// Fields left unset in `changes` keep their present value. A given source is moved into the new
// object, while an unchanged one is cloned, so this object keeps its own.
ValueWhenSource ValueWhenSource::copyWith(Changes changes) const {
  return ValueWhenSource(changes.source ? std::move(changes.source) : source_->clone(),
                         changes.conditionName.value_or(conditionName_), changes.occurrence.value_or(occurrence_),
                         changes.maxLookback.value_or(maxLookback_));
}

std::optional<double> ValueWhenSource::getValue(std::int64_t index, const Trade* trade, ConditionEngine& engine) const {
  const auto length = static_cast<std::int64_t>(engine.candlesFeed().length());
  if (conditionName_.empty() || index < 0 || index >= length) return std::nullopt;
  if (occurrence_ < 0) return std::nullopt;
  // The last candle is included, so a lookback of 100 tests up to 101 candles, the starting one
  // among them. The clamp stops the search at the oldest candle of the feed.
  const std::int64_t last = std::clamp<std::int64_t>(index + maxLookback_, 0, length - 1);
  std::int64_t matches = 0;
  // Towards older candles only.
  for (std::int64_t j = index; j <= last; ++j) {
    if (!engine.isConditionMetByName(conditionName_, j, trade)) continue;
    // Occurrence counts from 0. With the condition met on candles 3, 7 and 12, index 2 and
    // occurrence 1, candle 3 raises the count to 1 and the source is then read at candle 7. A
    // lookback of 4 would end at candle 6 and give no value. The source's own offset is applied
    // from the matching candle, not from `index`.
    if (matches == occurrence_) return source_->getValue(j, trade, engine);
    ++matches;
  }
  return std::nullopt;
}

Json ValueWhenSource::toJson() const {
  Json j = Json::object();
  j["type"] = "valuewhen";
  j["source"] = source_->toJson();
  j["conditionName"] = conditionName_;
  j["occurrence"] = occurrence_;
  j["maxLookback"] = maxLookback_;
  return j;
}

std::size_t ValueWhenSource::hash() const {
  std::size_t h = valueSourceCombine(5, source_->hash());
  h = valueSourceCombine(h, std::hash<std::string>{}(conditionName_));
  h = valueSourceCombine(h, std::hash<std::int64_t>{}(occurrence_));
  return valueSourceCombine(h, std::hash<std::int64_t>{}(maxLookback_));
}

bool ValueWhenSource::equals(const ValueSource& other) const {
  const auto* o = dynamic_cast<const ValueWhenSource*>(&other);
  return o != nullptr && *o->source_ == *source_ && o->conditionName_ == conditionName_ &&
         o->occurrence_ == occurrence_ && o->maxLookback_ == maxLookback_;
}

// ---- Reading ----

std::unique_ptr<ValueSource> ValueSource::fromJson(const Json& map) {
  // Errors about the type are thrown, but doubtful fields within a known type mostly fall back to
  // defaults. A missing or unknown type raises ArgumentError, a type that isn't text raises
  // TypeError, and the type name itself is case-sensitive.
  if (!map.is_object()) throw ArgumentError("Unknown ValueSource type: " + (map.is_null() ? std::string("null") : encodeJson(map)));
  const auto typeIt = map.find("type");
  if (typeIt == map.end() || typeIt->is_null()) throw ArgumentError("Unknown ValueSource type: null");
  if (!typeIt->is_string()) throw TypeError("ValueSource type must be text, not " + jsonKindName(*typeIt));
  const std::string type = typeIt->get<std::string>();
  if (type == "static") {
    const auto v = map.find("value");
    // A constant that isn't a number or text becomes 0, as does text that doesn't parse as a
    // number.
    if (v == map.end() || v->is_null() || v->is_boolean() || v->is_object() || v->is_array()) {
      return std::make_unique<StaticValueSource>(0.0);
    }
    if (v->is_number()) return std::make_unique<StaticValueSource>(v->get<double>());
    return std::make_unique<StaticValueSource>(tryParseDouble(v->get<std::string>()).value_or(0.0));
  }
  if (type == "candle") {
    std::optional<Resolution> timeframe;
    if (auto t = textForm(map, "timeframe")) timeframe = parseResolution(*t);
    return std::make_unique<CandleValueSource>(textForm(map, "property").value_or("close"),
                                               wholeNumber(map, "offset", 0), timeframe,
                                               textForm(map, "symbol"));
  }
  if (type == "indicator") {
    const std::string nameText = textForm(map, "indicatorName").value_or("");
    const std::string curve = textForm(map, "curveName").value_or("");
    // The indicator kind is settled in steps: the exact name, the name without regard to ASCII
    // case, a kind derived from the curve name, and finally macd. It doesn't steer the lookup when
    // values are read, which goes by indicatorId.
    std::optional<IndicatorName> kind = enumFromName<IndicatorName>(nameText);
    if (!kind) {
      const auto& names = EnumTraits<IndicatorName>::names;
      for (std::size_t i = 0; i < names.size() && !kind; ++i) {
        // The cast relies on the names being listed in enumerator order, with values running from
        // 0.
        if (equalsIgnoreCaseAscii(names[i], nameText)) kind = static_cast<IndicatorName>(i);
      }
    }
    if (!kind) kind = indicatorNameFromCurveName(curve);
    return std::make_unique<IndicatorValueSource>(kind.value_or(IndicatorName::macd), wholeNumber(map, "indicatorId", 0),
                                                  curve, wholeNumber(map, "offset", 0), textForm(map, "symbol"));
  }
  if (type == "trade") return std::make_unique<TradeValueSource>(textForm(map, "property").value_or("entryPrice"));
  if (type == "valuewhen") {
    std::unique_ptr<ValueSource> inner;
    const auto s = map.find("source");
    if (s != map.end() && s->is_object()) {
      // The inner source is read by the same function, so these sources can be nested, and an
      // unknown type inside makes the whole read throw. A source that is missing or not an object
      // becomes the constant 0 instead.
      inner = fromJson(*s);
    } else {
      inner = std::make_unique<StaticValueSource>(0.0);
    }
    return std::make_unique<ValueWhenSource>(std::move(inner), textForm(map, "conditionName").value_or(""),
                                             wholeNumber(map, "occurrence", 0), wholeNumber(map, "maxLookback", 100));
  }
  throw ArgumentError("Unknown ValueSource type: " + type);
}

}  // namespace zedevid
