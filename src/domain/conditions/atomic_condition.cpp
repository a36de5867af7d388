#include "domain/conditions/atomic_condition.h"

#include <cctype>
#include <cmath>
#include <functional>
#include <typeinfo>

#include "domain/candles/candles_feed.h"
#include "domain/conditions/condition_engine.h"
#include "domain/conditions/condition_memo.h"
#include "domain/conditions/evaluating_ids.h"
#include "domain/core/number_text.h"
#include "domain/core/text.h"
#include "domain/models/record_codec.h"

namespace zedevid {

namespace {

std::string optionalText(const std::optional<std::int64_t>& v) { return v ? std::to_string(*v) : "null"; }
std::string optionalText(const std::optional<bool>& v) {
  if (!v) return "null";
  return *v ? "true" : "false";
}

// Erases the key on the way out, also when a kind's test throws.
class KeyScope {
 public:
  KeyScope(EvaluatingIds& ids, const EvaluationKey& key) : ids_(ids), key_(key) { ids_.insert(key_); }
  ~KeyScope() { ids_.erase(key_); }
  KeyScope(const KeyScope&) = delete;
  KeyScope& operator=(const KeyScope&) = delete;

 private:
  EvaluatingIds& ids_;
  EvaluationKey key_;
};

}  // namespace

std::string inputValueText(const ConditionInputValue& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return formatDouble(d); }
    std::string operator()(const std::string& s) const { return s; }
  };
  return std::visit(Visitor{}, value);
}

std::optional<double> inputAsDouble(const ConditionInputValue& v) {
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  if (const auto* s = std::get_if<std::string>(&v)) return tryParseDouble(*s);
  return std::nullopt;
}

std::optional<std::int64_t> inputAsInt(const ConditionInputValue& v) {
  auto truncate = [](double d) -> std::optional<std::int64_t> {
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(d));
  };
  if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) return truncate(*d);
  if (const auto* s = std::get_if<std::string>(&v)) {
    if (auto parsed = tryParseInt(trim(*s))) return parsed;
    if (auto parsed = tryParseDouble(*s)) return truncate(*parsed);
  }
  return std::nullopt;
}

std::optional<bool> inputAsBool(const ConditionInputValue& v) {
  if (const auto* b = std::get_if<bool>(&v)) return *b;
  if (const auto* s = std::get_if<std::string>(&v)) {
    const std::string t = toLowerAscii(trim(*s));
    if (t == "true" || t == "1") return true;
    if (t == "false" || t == "0") return false;
  }
  return std::nullopt;
}

std::optional<std::string> inputAsText(const ConditionInputValue& v) {
  if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
  return inputValueText(v);
}

int inputEnumIndex(const ConditionInputValue& v, std::span<const std::string_view> names) {
  const auto* s = std::get_if<std::string>(&v);
  if (s == nullptr) return -1;
  std::string_view t = *s;
  if (const auto dot = t.rfind('.'); dot != std::string_view::npos) t = t.substr(dot + 1);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == t) return static_cast<int>(i);
  }
  return -1;
}

AtomicCondition::AtomicCondition(std::string name, ConditionEngine& engine, AtomicConditionSettings settings)
    : name_(std::move(name)),
      engine_(&engine),
      s_(std::move(settings)),
      identity_(engine.conditionMemo().nextObjectId()),
      memoKey_(identity_) {
  if (s_.inputs) {
    numbers_.reserve(s_.inputs->size());
    for (const auto& input : *s_.inputs) numbers_.push_back({inputAsDouble(input.value), inputAsInt(input.value)});
  }
}

void AtomicCondition::shareAnswersByContent(std::string_view content) {
  memoKey_ = engine_->conditionMemo().atomicContentKey(content);
}

std::string AtomicCondition::frameText() const {
  const auto number = [](const std::optional<std::int64_t>& v) { return v ? std::to_string(*v) : std::string("-"); };
  const auto flag = [](const std::optional<bool>& v) { return v ? (*v ? "1" : "0") : "-"; };
  std::string text = name_;
  text += '|';
  text += number(s_.previousIndex);
  text += '|';
  text += flag(s_.isOpposite);
  text += '|';
  text += number(s_.period);
  text += '|';
  text += number(s_.yTime);
  text += '|';
  text += flag(s_.alwaysOccurredOnXPeriods);
  return text;
}

const CandlesFeed& AtomicCondition::feed() const { return engine_->candlesFeed(); }

bool AtomicCondition::checkAt(std::int64_t index, EvaluatingIds* ids, const Trade* tradeContext) const {
  if (neverMet_) return false;
  if (ids == nullptr) {
    EvaluatingIds fresh;
    return checkAt(index, &fresh, tradeContext);
  }
  // A negative shift would read newer candles than the one asked for.
  const std::int64_t shift = s_.previousIndex.value_or(0);
  if (shift < 0) return false;
  const std::int64_t actual = index + shift;
  if (actual < 0 || actual >= static_cast<std::int64_t>(feed().length())) return false;

  ConditionMemo& memo = engine_->conditionMemo();
  if (readsTrade_ < 0) readsTrade_ = readsTrade() ? 1 : 0;
  const std::uint32_t slot = readsTrade_ != 0 ? memo.tradeSlot(tradeContext) : 0;
  const EvaluationKey key{EvaluationKey::Kind::atomic, slot, memoKey_};

  EvaluatingIds& set = *ids;
  if (set.contains(key)) return memo.findAtomic(actual, memoKey_, slot).value_or(false);
  if (auto cached = memo.findAtomic(actual, memoKey_, slot)) return *cached;

  bool result;
  {
    KeyScope scope(set, key);
    const std::int64_t period = s_.period.value_or(0);
    if (period != 0) {
      result = s_.alwaysOccurredOnXPeriods.value_or(false) ? checkAlwaysDuringPeriod(set, actual, tradeContext)
                                                           : checkOccurredAtLeastYTimes(set, actual, tradeContext);
    } else {
      result = performEvaluation(set, actual, tradeContext);
    }
  }
  if (s_.isOpposite.value_or(false)) result = !result;
  memo.storeAtomic(actual, memoKey_, slot, result);
  return result;
}

bool AtomicCondition::testAt(std::int64_t index) const {
  EvaluatingIds ids;
  return performEvaluation(ids, index, nullptr);
}

bool AtomicCondition::checkCandlesOnly(std::int64_t index) const {
  if (neverMet_) return false;
  const std::int64_t shift = s_.previousIndex.value_or(0);
  if (shift < 0) return false;
  const std::int64_t actual = index + shift;
  if (actual < 0 || actual >= static_cast<std::int64_t>(feed().length())) return false;
  // Without a trade every condition files its answers under slot 0.
  ConditionMemo& memo = engine_->conditionMemo();
  if (auto cached = memo.findAtomic(actual, memoKey_, 0)) return *cached;
  EvaluatingIds ids;
  const std::int64_t period = s_.period.value_or(0);
  bool result;
  if (period != 0) {
    result = s_.alwaysOccurredOnXPeriods.value_or(false) ? checkAlwaysDuringPeriod(ids, actual, nullptr)
                                                         : checkOccurredAtLeastYTimes(ids, actual, nullptr);
  } else {
    result = performEvaluation(ids, actual, nullptr);
  }
  if (s_.isOpposite.value_or(false)) result = !result;
  memo.storeAtomic(actual, memoKey_, 0, result);
  return result;
}

bool AtomicCondition::checkOccurredAtLeastYTimes(EvaluatingIds& ids, std::int64_t first, const Trade* trade) const {
  const std::int64_t p = *s_.period;
  if (static_cast<std::int64_t>(feed().length()) < first + p) return false;
  const std::int64_t needed = std::max<std::int64_t>(1, s_.yTime.value_or(1));
  std::int64_t met = 0;
  for (std::int64_t i = first; i < first + p; ++i) {
    if (performEvaluation(ids, i, trade) && ++met >= needed) return true;
  }
  return false;
}

bool AtomicCondition::checkAlwaysDuringPeriod(EvaluatingIds& ids, std::int64_t first, const Trade* trade) const {
  const std::int64_t p = *s_.period;
  if (static_cast<std::int64_t>(feed().length()) < first + p) return false;
  for (std::int64_t i = first; i < first + p; ++i) {
    if (!performEvaluation(ids, i, trade)) return false;
  }
  return true;
}

const ConditionInputValue* AtomicCondition::findInput(std::string_view title) const {
  if (!s_.inputs) return nullptr;
  // A later input of the same title wins.
  for (auto it = s_.inputs->rbegin(); it != s_.inputs->rend(); ++it) {
    if (it->title == title) return &it->value;
  }
  return nullptr;
}

const AtomicCondition::InputNumbers* AtomicCondition::findNumbers(std::string_view title) const {
  if (!s_.inputs) return nullptr;
  for (std::size_t i = s_.inputs->size(); i-- > 0;) {
    if ((*s_.inputs)[i].title == title) return &numbers_[i];
  }
  return nullptr;
}

const void* AtomicCondition::indicatorOf(std::string_view title, const std::type_info& kind,
                                         const void* (*cast)(const Indicator*)) const {
  const std::shared_ptr<const void>* token = engine_->indicatorsToken();
  if (token != nullptr && *token) {
    // Kinds ask with the same literal on every candle, some with two titles in turn.
    const void* current = token->get();
    for (const FoundIndicator& f : found_) {
      if (f.askedWith == title.data() && f.token.get() == current && f.kind == &kind && f.title == title) {
        return f.indicator;
      }
    }
  }
  return findIndicator(title, kind, cast, token);
}

const void* AtomicCondition::findIndicator(std::string_view title, const std::type_info& kind,
                                           const void* (*cast)(const Indicator*),
                                           const std::shared_ptr<const void>* token) const {
  const bool tokened = token != nullptr && *token;
  FoundIndicator* entry = nullptr;
  for (FoundIndicator& f : found_) {
    if (f.kind != &kind || f.title != title) continue;
    if (tokened && f.token == *token) {
      f.askedWith = title.data();
      return f.indicator;
    }
    entry = &f;
    break;
  }
  const auto id = getInputValue<std::int64_t>(title);
  const void* indicator = id ? cast(engine_->getIndicatorById(*id)) : nullptr;
  if (!tokened) return indicator;
  if (entry == nullptr) {
    entry = &found_.emplace_back();
    entry->title = std::string(title);
    entry->kind = &kind;
  }
  entry->token = *token;
  entry->indicator = indicator;
  entry->askedWith = title.data();
  return indicator;
}

AtomicConditionsString AtomicCondition::toAtomicConditionsString() const {
  AtomicConditionsString::Fields f;
  f.name = startsWith(name_, "minified:") ? std::string() : name_;
  if (s_.inputs) {
    ConditionParams params;
    for (const auto& input : *s_.inputs) params.set(input.title, inputValueText(input.value));
    f.params = std::move(params);
  }
  f.isOpposite = s_.isOpposite;
  f.previousIndex = s_.previousIndex;
  f.yTime = s_.yTime;
  f.alwaysOccurredOnXPeriods = s_.alwaysOccurredOnXPeriods;
  f.period = s_.period;
  return AtomicConditionsString(std::move(f));
}

std::string AtomicCondition::toUserFriendlyName(std::string_view name) {
  auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::string out;
  out.reserve(name.size() + 8);
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (i > 0 && upper(c)) {
      const char prev = name[i - 1];
      const bool afterWord = lower(prev) || digit(prev);
      const bool startsWord = upper(prev) && i + 1 < name.size() && lower(name[i + 1]);
      if (afterWord || startsWord) out += ' ';
    }
    out += c;
  }
  std::string text(trim(out));
  for (const auto& [from, to] : {std::pair<std::string_view, std::string_view>{"R R R ", "RRR "},
                                 {"R S I ", "RSI "},
                                 {"A D X ", "ADX "},
                                 {"E M A ", "EMA "},
                                 {"S M A ", "SMA "},
                                 {"T M A ", "TMA "}}) {
    text = replaceAll(text, from, to);
  }
  return text;
}

std::string AtomicCondition::toString() const {
  std::string out = "AtomicCondition{name: ";
  out += name_;
  out += ", previousIndex: ";
  out += optionalText(s_.previousIndex);
  out += ", tradeController: TradeController, inputs: ";
  if (s_.inputs) {
    out += '[';
    for (std::size_t i = 0; i < s_.inputs->size(); ++i) {
      if (i > 0) out += ", ";
      out += (*s_.inputs)[i].title;
      out += ": ";
      out += inputValueText((*s_.inputs)[i].value);
    }
    out += ']';
  } else {
    out += "null";
  }
  out += ", isOpposite: ";
  out += optionalText(s_.isOpposite);
  out += ", yTime: ";
  out += optionalText(s_.yTime);
  out += ", alwaysOccurredOnXPeriods: ";
  out += optionalText(s_.alwaysOccurredOnXPeriods);
  out += ", period: ";
  out += optionalText(s_.period);
  out += '}';
  return out;
}

bool AtomicCondition::operator==(const AtomicCondition& other) const {
  const auto sameInputs = [&] {
    if (s_.inputs.has_value() != other.s_.inputs.has_value()) return false;
    if (!s_.inputs) return true;
    const auto& a = *s_.inputs;
    const auto& b = *other.s_.inputs;
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (&a[i] != &b[i]) return false;
    }
    return true;
  };
  return typeid(*this) == typeid(other) && name_ == other.name_ && s_.previousIndex == other.s_.previousIndex &&
         engine_ == other.engine_ && sameInputs() && s_.isOpposite == other.s_.isOpposite &&
         s_.yTime == other.s_.yTime && s_.alwaysOccurredOnXPeriods == other.s_.alwaysOccurredOnXPeriods &&
         s_.period == other.s_.period;
}

std::size_t AtomicCondition::hash() const {
  std::size_t seed = std::hash<std::string>{}(name_);
  hashCombine(seed, hashOptional(s_.previousIndex));
  hashCombine(seed, std::hash<const ConditionEngine*>{}(engine_));
  if (s_.inputs) {
    for (const InputAtomicCondition& input : *s_.inputs) hashCombine(seed, std::hash<const void*>{}(&input));
  } else {
    hashCombine(seed, 0x1ULL);
  }
  hashCombine(seed, hashOptional(s_.isOpposite));
  hashCombine(seed, hashOptional(s_.yTime));
  hashCombine(seed, hashOptional(s_.alwaysOccurredOnXPeriods));
  hashCombine(seed, hashOptional(s_.period));
  return seed;
}

}  // namespace zedevid
