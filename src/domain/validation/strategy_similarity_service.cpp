#include "domain/validation/strategy_similarity_service.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <type_traits>
#include <variant>

#include "domain/core/crypto.h"
#include "domain/core/number_text.h"
#include "domain/core/text.h"
#include "domain/validation/value_text.h"

namespace zedevid {
namespace {

double clamp01(double v) {
  if (!(v >= 0.0)) return 0.0;
  return v > 1.0 ? 1.0 : v;
}

// UTF-16 code units of UTF-8 text, for the ordinal order of sorted keys.
std::u16string utf16Units(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::uint32_t cp = c;
    std::size_t extra = 0;
    if (c >= 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else if (c >= 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if (c >= 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    }
    ++i;
    for (std::size_t k = 0; k < extra && i < text.size(); ++k, ++i) {
      cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

bool utf16Less(std::string_view a, std::string_view b) {
  // ASCII (all catalogue names) orders the same byte for byte; only other text needs converting.
  const bool ascii = std::all_of(a.begin(), a.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }) &&
                     std::all_of(b.begin(), b.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return a < b;
  return utf16Units(a) < utf16Units(b);
}

template <typename T, typename Key>
std::vector<T> sortedCopy(const std::vector<T>& items, Key key) {
  std::vector<T> out = items;
  std::stable_sort(out.begin(), out.end(), [&key](const T& x, const T& y) { return utf16Less(key(x), key(y)); });
  return out;
}

std::string strategySimilarityServiceRealText(double v) { return formatDouble(v); }

std::string inputText(const InputValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return "null";
        } else if constexpr (std::is_same_v<T, bool>) {
          return v ? "true" : "false";
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return std::to_string(v);
        } else if constexpr (std::is_same_v<T, double>) {
          return strategySimilarityServiceRealText(v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          return v;
        } else if constexpr (std::is_same_v<T, SharedColor>) {
          return "Instance of 'SharedColor'";
        } else if constexpr (std::is_same_v<T, std::vector<std::int64_t>>) {
          std::string out("[");
          for (std::size_t i = 0; i < v.size(); ++i) {
            if (i > 0) out += ", ";
            out += std::to_string(v[i]);
          }
          out += "]";
          return out;
        } else if constexpr (std::is_same_v<T, Json>) {
          return valueText(v);
        } else {
          return enumText(v);
        }
      },
      value);
}

void writeIndicators(std::string& out, const std::vector<IndicatorSettings>& settings) {
  const auto sorted =
      sortedCopy(settings, [](const IndicatorSettings& s) { return enumName(s.indicatorName); });
  for (const IndicatorSettings& s : sorted) {
    out += "IND:";
    out += enumName(s.indicatorName);
    out += ":TF:";
    out += s.timeframe ? std::string(enumName(*s.timeframe)) : std::string("DEFAULT");
    out += ":";
    const auto inputs = sortedCopy(s.inputIndicators, [](const InputIndicator& in) -> std::string_view { return in.title(); });
    for (const InputIndicator& in : inputs) {
      out += in.title();
      out += "=";
      out += inputText(in.value());
      out += ";";
    }
    out += "|";
  }
}

void writeReasons(std::string& out, const ReasonCompositeMap& reasons) {
  const auto sorted = sortedCopy(reasons.entries(), [](const ReasonCompositeMap::Entry& e) {
    return enumName(e.first.category());
  });
  for (const auto& [reason, composites] : sorted) {
    out += "CAT:";
    out += enumName(reason.category());
    out += ":INV:";
    out += enumName(reason.invertedType());
    out += ":";
    const auto comps =
        sortedCopy(composites, [](const CompositeConditionString& c) -> std::string_view { return c.name(); });
    for (const CompositeConditionString& c : comps) {
      out += "COMP:";
      out += c.name();
      out += ":EXPR:";
      if (c.expressionString()) out += *c.expressionString();
      out += ":";
      std::vector<AtomicConditionsString> atoms;
      atoms.reserve(c.children().size());
      for (const auto& child : c.children()) atoms.push_back(child.second);
      const auto sortedAtoms =
          sortedCopy(atoms, [](const AtomicConditionsString& a) -> std::string_view { return a.name(); });
      for (const AtomicConditionsString& a : sortedAtoms) {
        out += "ATOM:";
        out += a.name();
        out += ":OPP:";
        out += a.isOpposite() ? (*a.isOpposite() ? "true" : "false") : "null";
        out += ":";
        if (a.params()) {
          const auto params = sortedCopy(a.params()->entries(),
                                         [](const ConditionParams::Entry& e) -> std::string_view { return e.first; });
          for (const auto& [k, v] : params) {
            out += k;
            out += "=";
            out += v;
            out += ";";
          }
        }
      }
    }
    out += "|";
  }
}

std::optional<double> numberOf(const InputValue& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&v)) return *d;
  return std::nullopt;
}

bool sameInputValue(const InputValue& a, const InputValue& b) {
  const auto na = numberOf(a);
  const auto nb = numberOf(b);
  if (na || nb) return na && nb && *na == *nb;
  return a == b;
}

std::optional<double> strategySimilarityServiceReadNumber(const std::string& text) {
  const std::string_view t = trim(text);
  if (auto i = tryParseInt(t)) return static_cast<double>(*i);
  return tryParseDouble(t);
}

struct IndicatorComparison {
  double score = 0.0;
  bool hasParameterJitter = false;
};

IndicatorComparison compareIndicatorsWithJitter(const std::vector<IndicatorSettings>& first,
                                                const std::vector<IndicatorSettings>& second) {
  if (first.empty() && second.empty()) return {1.0, false};
  if (first.empty() || second.empty()) return {0.0, false};
  std::vector<const IndicatorSettings*> pool;
  for (const IndicatorSettings& s : second) pool.push_back(&s);
  double sum = 0.0;
  bool jitter = false;
  for (const IndicatorSettings& a : first) {
    auto same = std::find_if(pool.begin(), pool.end(), [&a](const IndicatorSettings* b) { return a.hasSameConfiguration(*b); });
    if (same != pool.end()) {
      pool.erase(same);
      sum += 1.0;
      continue;
    }
    auto kind = std::find_if(pool.begin(), pool.end(),
                             [&a](const IndicatorSettings* b) { return a.indicatorName == b->indicatorName; });
    if (kind == pool.end()) continue;
    const double p = StrategySimilarityService::compareInputParameters(a.inputIndicators, (*kind)->inputIndicators);
    if (p >= 0.85) {
      sum += 0.9 + 0.08 * p;
      jitter = true;
    } else {
      sum += 0.5 + 0.35 * p;
    }
    pool.erase(kind);
  }
  return {clamp01(sum / static_cast<double>(std::max(first.size(), second.size()))), jitter};
}

double relative(double a, double b) {
  const double m = std::max(a, b);
  if (!(m > 0.0)) return 1.0;
  return clamp01(1.0 - std::abs(a - b) / m);
}

}  // namespace

double SimilarityResult::similarityPercentage() const { return std::clamp(overallSimilarity * 100.0, 0.0, 100.0); }

double SimilarityResult::divergencePercentage() const {
  return std::clamp((1.0 - overallSimilarity) * 100.0, 0.0, 100.0);
}

std::string StrategySimilarityService::canonicalText(const StrategyByMarket& strategy) {
  std::string out;
  writeIndicators(out, strategy.indicatorSettings());
  writeReasons(out, strategy.strategyReasonStringAndCompositeList());
  const StrategyProperties& p = strategy.properties();
  out += "RISK:CONTRACT:";
  out += strategySimilarityServiceRealText(strategy.contractSize().toDouble());
  out += ":MAXLOSS:";
  out += std::to_string(strategy.maxConsecutiveLoss());
  out += ":ORDERSIZE:";
  out += strategySimilarityServiceRealText(p.defaultOrderSize());
  out += ":SIZING:";
  out += enumName(p.positionSizingModel());
  out += ":ORDERTYPE:";
  out += enumName(p.orderSizeType());
  out += ":MARGIN_L:";
  out += strategySimilarityServiceRealText(p.marginLong());
  out += ":MARGIN_S:";
  out += strategySimilarityServiceRealText(p.marginShort());
  return out;
}

std::string StrategySimilarityService::computeStructuralHash(const StrategyByMarket& strategy) {
  return sha256Hex(canonicalText(strategy));
}

SimilarityResult StrategySimilarityService::compare(const StrategyByMarket& first, const StrategyByMarket& second) {
  return compare(first, computeStructuralHash(first), second, computeStructuralHash(second));
}

SimilarityResult StrategySimilarityService::compare(const StrategyByMarket& first, const std::string& firstHash,
                                                    const StrategyByMarket& second, std::string secondHash) {
  const std::string& a = firstHash;
  std::string b = std::move(secondHash);
  SimilarityResult r;
  if (a == b) {
    r.overallSimilarity = r.indicatorSimilarity = r.conditionSimilarity = r.riskSimilarity = 1.0;
    r.structuralHash = std::move(b);
    return r;
  }
  const IndicatorComparison ind = compareIndicatorsWithJitter(first.indicatorSettings(), second.indicatorSettings());
  const double conditions =
      compareConditions(first.strategyReasonStringAndCompositeList(), second.strategyReasonStringAndCompositeList());
  const double risk = compareRiskAndProperties(first, second);
  r.overallSimilarity = clamp01(0.35 * ind.score + 0.45 * conditions + 0.20 * risk);
  r.indicatorSimilarity = clamp01(ind.score);
  r.conditionSimilarity = clamp01(conditions);
  r.riskSimilarity = clamp01(risk);
  r.structuralHash = std::move(b);
  r.hasParameterJitter = ind.hasParameterJitter;
  return r;
}

double StrategySimilarityService::compareInputParameters(const std::vector<InputIndicator>& first,
                                                         const std::vector<InputIndicator>& second) {
  if (first.empty() && second.empty()) return 1.0;
  if (first.empty() || second.empty()) return 0.0;
  std::map<std::string, InputValue> a;
  std::map<std::string, InputValue> b;
  for (const InputIndicator& in : first) a[in.title()] = in.value();
  for (const InputIndicator& in : second) b[in.title()] = in.value();
  double sum = 0.0;
  for (const auto& [title, va] : a) {
    const auto it = b.find(title);
    if (it == b.end() || std::holds_alternative<std::monostate>(it->second)) continue;
    const InputValue& vb = it->second;
    if (sameInputValue(va, vb)) {
      sum += 1.0;
      continue;
    }
    const auto x = strategySimilarityServiceReadNumber(inputText(va));
    const auto y = strategySimilarityServiceReadNumber(inputText(vb));
    if (!x || !y) continue;
    const double m = std::max(std::abs(*x), std::abs(*y));
    if (!(m > 0.0)) {
      sum += 1.0;
      continue;
    }
    const double d = std::abs(*x - *y) / m;
    sum += d <= 0.15 ? 0.95 : clamp01(1.0 - d);
  }
  const std::size_t larger = std::max(a.size(), b.size());
  return clamp01(larger == 0 ? 1.0 : sum / static_cast<double>(larger));
}

double StrategySimilarityService::compareConditions(const ReasonCompositeMap& first, const ReasonCompositeMap& second) {
  if (first.empty() && second.empty()) return 1.0;
  if (first.empty() || second.empty()) return 0.0;
  std::vector<ReasonCategory> categories;
  auto note = [&categories](const ReasonCompositeMap& m) {
    for (const auto& e : m) {
      if (std::find(categories.begin(), categories.end(), e.first.category()) == categories.end()) {
        categories.push_back(e.first.category());
      }
    }
  };
  note(first);
  note(second);
  auto gather = [](const ReasonCompositeMap& m, ReasonCategory c) {
    std::vector<CompositeConditionString> out;
    for (const auto& e : m) {
      if (e.first.category() == c) out.insert(out.end(), e.second.begin(), e.second.end());
    }
    return out;
  };
  double sum = 0.0;
  for (ReasonCategory c : categories) {
    const auto a = gather(first, c);
    const auto b = gather(second, c);
    if (a.empty() && b.empty()) {
      sum += 1.0;
    } else if (!a.empty() && !b.empty()) {
      sum += compareCompositeLists(a, b);
    }
  }
  return clamp01(sum / static_cast<double>(categories.size()));
}

double StrategySimilarityService::compareCompositeLists(const std::vector<CompositeConditionString>& first,
                                                        const std::vector<CompositeConditionString>& second) {
  std::vector<const CompositeConditionString*> pool;
  for (const auto& c : second) pool.push_back(&c);
  double sum = 0.0;
  for (const CompositeConditionString& a : first) {
    if (a.expressionString()) {
      auto same = std::find_if(pool.begin(), pool.end(), [&a](const CompositeConditionString* b) {
        return b->expressionString() && *b->expressionString() == *a.expressionString();
      });
      if (same != pool.end()) {
        pool.erase(same);
        sum += 1.0;
        continue;
      }
    }
    double best = 0.0;
    auto bestIt = pool.end();
    for (auto it = pool.begin(); it != pool.end(); ++it) {
      const double s = compareAtomicChildren(a.children(), (*it)->children());
      if (s > best) {
        best = s;
        bestIt = it;
      }
    }
    if (bestIt != pool.end() && best > 0.4) {
      pool.erase(bestIt);
      sum += best;
    }
  }
  const std::size_t larger = std::max(first.size(), second.size());
  return clamp01(larger == 0 ? 1.0 : sum / static_cast<double>(larger));
}

double StrategySimilarityService::compareAtomicChildren(const ConditionChildren& first,
                                                        const ConditionChildren& second) {
  if (first.empty() && second.empty()) return 1.0;
  if (first.empty() || second.empty()) return 0.0;
  std::vector<const AtomicConditionsString*> pool;
  for (const auto& child : second) pool.push_back(&child.second);
  std::size_t count = 0;
  for (const auto& child : first) {
    const AtomicConditionsString& a = child.second;
    auto it = std::find_if(pool.begin(), pool.end(), [&a](const AtomicConditionsString* b) {
      return b->name() == a.name() && b->isOpposite() == a.isOpposite();
    });
    if (it != pool.end()) {
      pool.erase(it);
      ++count;
    }
  }
  return clamp01(static_cast<double>(count) / static_cast<double>(std::max(first.size(), second.size())));
}

double StrategySimilarityService::compareRiskAndProperties(const StrategyByMarket& first,
                                                           const StrategyByMarket& second) {
  const StrategyProperties& p = first.properties();
  const StrategyProperties& q = second.properties();
  double sum = relative(first.contractSize().toDouble(), second.contractSize().toDouble());
  const auto la = static_cast<double>(first.maxConsecutiveLoss());
  const auto lb = static_cast<double>(second.maxConsecutiveLoss());
  sum += std::max(la, lb) < 1.0 ? 1.0 : clamp01(1.0 - std::abs(la - lb) / std::max(la, lb));
  sum += relative(p.defaultOrderSize(), q.defaultOrderSize());
  const int equal = (p.positionSizingModel() == q.positionSizingModel() ? 1 : 0) +
                    (p.orderSizeType() == q.orderSizeType() ? 1 : 0);
  sum += equal == 2 ? 1.0 : equal == 1 ? 0.5 : 0.0;
  sum += relative(p.marginLong(), q.marginLong());
  return clamp01(sum / 5.0);
}

}  // namespace zedevid
