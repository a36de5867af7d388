#include "domain/conditions/compare_values_condition.h"

#include <bit>
#include <cmath>

#include "domain/conditions/compare_operator.h"
#include "domain/conditions/condition_engine.h"
#include "domain/core/json.h"
#include "domain/core/number_text.h"
#include "domain/core/text.h"
#include "domain/indicators/indicator.h"
#include "domain/logging/app_log.h"
#include "domain/models/indicators/indicator_settings.h"

namespace zedevid {

namespace {

constexpr std::string_view kCompareValuesConditionTag = "CompareValuesCondition";

// Operators are written in their symbol form, whichever form they were stored in.
AtomicConditionSettings withSymbolOperator(AtomicConditionSettings settings) {
  if (!settings.inputs) return settings;
  for (auto& input : *settings.inputs) {
    if (input.title != "operator") continue;
    if (const auto* text = std::get_if<std::string>(&input.value)) {
      if (auto op = readCompareOperator(*text)) input.value = std::string(compareOperatorSymbol(*op));
    }
  }
  return settings;
}

std::string_view stripQuotes(std::string_view text) {
  text = trim(text);
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front()) {
    return trim(text.substr(1, text.size() - 2));
  }
  return text;
}

// An operand written out in full, for sources whose value at a candle follows from that text alone
// (nothing for trade values, value-when sources and statics that are not finite).
std::optional<std::string> contentOf(const ValueSource& source) {
  if (const auto* s = dynamic_cast<const StaticValueSource*>(&source)) {
    if (!std::isfinite(s->value())) return std::nullopt;
    return "static:" + std::to_string(std::bit_cast<std::uint64_t>(s->value()));
  }
  if (dynamic_cast<const CandleValueSource*>(&source) != nullptr ||
      dynamic_cast<const IndicatorValueSource*>(&source) != nullptr) {
    return encodeJson(source.toJson());
  }
  return std::nullopt;
}

std::optional<IndicatorName> kindOfSetting(std::span<const IndicatorSettings> settings, std::int64_t id) {
  for (const auto& s : settings) {
    if (s.id == id) return s.indicatorName;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Json> CompareValuesCondition::tryParseMapString(std::string_view text) {
  text = trim(text);
  if (text.size() >= 2 && text.front() == '{' && text.back() == '}') text = trim(text.substr(1, text.size() - 2));
  if (text.empty()) return std::nullopt;
  Json map = Json::object();
  for (const std::string& part : split(text, ",")) {
    const auto colon = part.find(':');
    if (colon == std::string::npos) continue;
    const std::string key(stripQuotes(std::string_view(part).substr(0, colon)));
    map[key] = std::string(stripQuotes(std::string_view(part).substr(colon + 1)));
  }
  return map;
}

CompareValuesCondition::CompareValuesCondition(ConditionEngine& engine, AtomicConditionSettings settings)
    : AtomicCondition("CompareValuesCondition", engine, withSymbolOperator(std::move(settings))) {
  source1_ = buildSource("source1", "left");
  source2_ = buildSource("source2", "right");

  const std::string opText = getInputValue<std::string>("operator").value_or("");
  operator_ = readCompareOperator(opText);
  if (!operator_) {
    markNeverMet(opText.empty() ? std::string("CompareValuesCondition has no compare operator; it is never met")
                                : "Unknown compare operator \"" + opText + "\" in CompareValuesCondition; it is never met");
    return;
  }
  for (const ValueSource* s : {source1_.get(), source2_.get()}) {
    if (s->minOffset() < 0) {
      markNeverMet("CompareValuesCondition operand offset " + std::to_string(s->minOffset()) +
                   " would read a newer candle than the one evaluated; it is never met");
      return;
    }
  }
  const auto left = contentOf(*source1_);
  const auto right = contentOf(*source2_);
  if (left && right) {
    std::string content = frameText();
    content += '|';
    content += compareOperatorSymbol(*operator_);
    content += '|';
    content += *left;
    content += '|';
    content += *right;
    shareAnswersByContent(content);
  }
}

std::unique_ptr<ValueSource> CompareValuesCondition::buildSource(const std::string& key, const std::string& side) const {
  const ConditionInputValue* raw = findInput(key);
  const auto* text = raw != nullptr ? std::get_if<std::string>(raw) : nullptr;
  if (text != nullptr && !text->empty()) {
    try {
      const Json decoded = decodeJson(*text);
      if (decoded.is_object()) return ValueSource::fromJson(decoded);
    } catch (const std::exception&) {
      // Not JSON: the printed form of a map, or an indicator kind name, follow.
    }
    if (auto map = tryParseMapString(*text)) {
      try {
        return ValueSource::fromJson(*map);
      } catch (const std::exception& e) {
        std::string message = "ValueSource parsedMap fallback: ";
        message += e.what();
        AppLog::d(message, kCompareValuesConditionTag);
      }
    }
    const std::string lowered = toLowerAscii(*text);
    for (const auto& setting : engine().indicatorSettings()) {
      if (toLowerAscii(enumName(setting.indicatorName)) == lowered) {
        return std::make_unique<IndicatorValueSource>(setting.indicatorName, setting.id, "", 0);
      }
    }
  }
  return buildFlatSource(key, side);
}

std::unique_ptr<ValueSource> CompareValuesCondition::buildFlatSource(const std::string& key,
                                                                     const std::string& side) const {
  auto text = [&](const std::string& prefix, std::string_view suffix) {
    return getInputValue<std::string>(prefix + std::string(suffix));
  };
  auto sideThenKey = [&](std::string_view suffix) {
    if (auto v = text(side, suffix)) return v;
    return text(key, suffix);
  };
  // Whole numbers: integers, reals without a fraction and integer texts.
  auto whole = [&](const std::string& title) -> std::optional<std::int64_t> {
    const ConditionInputValue* v = findInput(title);
    if (v == nullptr) return std::nullopt;
    if (const auto* i = std::get_if<std::int64_t>(v)) return *i;
    if (const auto* d = std::get_if<double>(v)) {
      if (std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) < 9.2e18) return static_cast<std::int64_t>(*d);
      return std::nullopt;
    }
    if (const auto* s = std::get_if<std::string>(v)) return tryParseInt(*s);
    return std::nullopt;
  };
  auto wholeSideThenKey = [&](std::string_view suffix) {
    if (auto v = whole(side + std::string(suffix))) return v;
    return whole(key + std::string(suffix));
  };
  auto indicatorId = [](const std::string& idText) {
    const double d = tryParseDouble(idText).value_or(0.0);
    return std::isfinite(d) ? static_cast<std::int64_t>(std::trunc(d)) : std::int64_t{0};
  };

  const auto sourceType = sideThenKey("SourceType");
  const std::int64_t offset = wholeSideThenKey("Offset").value_or(0);
  std::optional<std::string> symbol = sideThenKey("Symbol");
  if (!symbol) symbol = sideThenKey("Epic");
  const auto settings = engine().indicatorSettings();

  if (!sourceType) {
    if (const auto idText = sideThenKey("IndicatorId")) {
      const std::int64_t id = indicatorId(*idText);
      const std::string channel = sideThenKey("IndicatorChannel").value_or("");
      auto kind = kindOfSetting(settings, id);
      if (!kind) kind = indicatorNameFromCurveName(channel);
      return std::make_unique<IndicatorValueSource>(kind.value_or(IndicatorName::macd), id, channel, offset, symbol);
    }
    auto property = sideThenKey("Property");
    if (!property) property = sideThenKey("PriceField");
    const auto timeframe = sideThenKey("Timeframe");
    if (!property && !timeframe && !symbol) return std::make_unique<StaticValueSource>(0.0);
    return std::make_unique<CandleValueSource>(property.value_or("close"), offset,
                                               timeframe ? parseResolution(*timeframe) : std::nullopt, symbol);
  }

  const std::string type = toLowerAscii(*sourceType);
  if (type == "indicator") {
    const auto idText = text(side, "IndicatorId");
    if (!idText) return std::make_unique<StaticValueSource>(0.0);
    const std::string channel = text(side, "IndicatorChannel").value_or("");
    const std::int64_t id = indicatorId(*idText);
    std::optional<IndicatorName> kind;
    if (const Indicator* indicator = engine().getIndicatorById(id)) kind = indicator->name();
    if (!kind) kind = kindOfSetting(settings, id);
    if (!kind) kind = indicatorNameFromCurveName(channel);
    return std::make_unique<IndicatorValueSource>(kind.value_or(IndicatorName::macd), id, channel, offset, symbol);
  }
  if (type == "price" || type == "candle") {
    const auto timeframe = text(side, "Timeframe");
    return std::make_unique<CandleValueSource>(text(side, "PriceField").value_or("close"), offset,
                                               timeframe ? parseResolution(*timeframe) : std::nullopt, symbol);
  }
  if (type == "constant") {
    return std::make_unique<StaticValueSource>(tryParseDouble(text(side, "Value").value_or("0")).value_or(0.0));
  }
  if (type == "valuewhen") {
    auto inner = std::make_unique<CandleValueSource>(sideThenKey("Property").value_or("close"), 0, std::nullopt, symbol);
    return std::make_unique<ValueWhenSource>(std::move(inner), sideThenKey("ConditionName").value_or(""),
                                             wholeSideThenKey("Occurrence").value_or(0),
                                             wholeSideThenKey("MaxLookback").value_or(100));
  }
  return std::make_unique<StaticValueSource>(0.0);
}

std::vector<IndicatorName> CompareValuesCondition::relatedIndicators() const {
  std::vector<IndicatorName> out;
  for (const ValueSource* s : {source1_.get(), source2_.get()}) {
    if (const auto* ind = dynamic_cast<const IndicatorValueSource*>(s)) {
      if (std::find(out.begin(), out.end(), ind->indicatorName()) == out.end()) out.push_back(ind->indicatorName());
    }
  }
  return out;
}

bool CompareValuesCondition::readsTrade() const {
  return !source1_ || !source2_ || source1_->readsTrade() || source2_->readsTrade();
}

bool CompareValuesCondition::performEvaluation(EvaluatingIds&, std::int64_t index, const Trade* trade) const {
  if (!operator_) return false;
  ConditionEngine& e = engine();
  const std::optional<double> left = source1_->getValue(index, trade, e);
  if (*operator_ == CompareOperator::isNull) return !left.has_value();
  if (*operator_ == CompareOperator::isNotNull) return left.has_value();
  const std::optional<double> right = source2_->getValue(index, trade, e);
  if (!left || !right) return false;
  const double l = *left;
  const double r = *right;
  switch (*operator_) {
    case CompareOperator::greaterThan:
      return l > r;
    case CompareOperator::lessThan:
      return l < r;
    case CompareOperator::greaterThanOrEqual:
      return l >= r;
    case CompareOperator::lessThanOrEqual:
      return l <= r;
    case CompareOperator::equal:
      return l == r;
    case CompareOperator::crossover:
    case CompareOperator::crossunder: {
      const auto pl = source1_->getValue(index + 1, trade, e);
      const auto pr = source2_->getValue(index + 1, trade, e);
      if (!pl || !pr) return false;
      return *operator_ == CompareOperator::crossover ? (l > r && *pl <= *pr) : (l < r && *pl >= *pr);
    }
    case CompareOperator::isNull:
    case CompareOperator::isNotNull:
      break;
  }
  return false;
}

}  // namespace zedevid
