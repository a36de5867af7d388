#include "domain/import/pine_script_transpiler.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "domain/conditions/atomic_condition_factory.h"
#include "domain/core/enum_traits.h"
#include "domain/core/number_text.h"
#include "domain/core/regex.h"
#include "domain/core/text.h"
#include "domain/import/pine_script_optimizer.h"
#include "domain/import/pine_text.h"
#include "domain/models/broker/currency_inference.h"
#include "domain/indicators/indicator_factory.h"
#include "domain/models/indicators/indicator_name.h"
#include "domain/validation/input_limits.h"
#include "domain/validation/strategy_validator.h"

namespace zedevid {
namespace {

// What the translation cannot carry over faithfully ends it with this reason.
struct Refusal {
  std::string reason;
};

[[noreturn]] void refuseWith(std::string reason) { throw Refusal{std::move(reason)}; }

// Possessive runs keep each attempt from giving characters back; the groups are trimmed afterwards,
// so white space inside a run changes nothing.
const Regex& loopRegex() {
  static const Regex r("\\b(?:for|while)\\b");
  return r;
}
const Regex& arrayRegex() {
  static const Regex r("\\b(?:array\\.|matrix\\.)");
  return r;
}
const Regex& securityRegex() {
  static const Regex r("\\b(?:request\\.security|request\\.seed)\\b");
  return r;
}
const Regex& functionDefRegex() {
  static const Regex r("^[a-zA-Z_][a-zA-Z0-9_]*+\\s*+\\([^)]*+\\)\\s*+=>");
  return r;
}
// A crossing is translated only when it is the whole clause: anything around it would be lost.
const Regex& crossRegex() {
  static const Regex r("^(?:ta\\.)?(crossover|crossunder)\\s*+\\(([^,()]++),([^,()]++)\\)$");
  return r;
}
const Regex& compareOpRegex() {
  static const Regex r("^([a-zA-Z0-9_\\.]++)\\s*+(>=|<=|>|<|==)\\s*+(-?[a-zA-Z0-9_\\.]++)$");
  return r;
}
const Regex& definitionRegex() {
  static const Regex r("^(?:\\[([a-zA-Z0-9_,\\s]++)\\]|([a-zA-Z_][a-zA-Z0-9_]*+))\\s*+[:=]++\\s*+(.*)$");
  return r;
}
// A plain assignment: optional "var"/"varip" and type keyword, a name, "=" or ":=" (never "==").
const Regex& assignmentRegex() {
  static const Regex r(
      "^(?:(?:var|varip)\\s++)?(?:(?:int|float|bool|string)\\s++)?([a-zA-Z_][a-zA-Z0-9_]*+)\\s*+(:=|=)(?!=)\\s*+(.*)$");
  return r;
}
const Regex& identifierRegex() {
  static const Regex r("^[a-zA-Z_][a-zA-Z0-9_]*+$");
  return r;
}
const Regex& pineScriptTranspilerOrderCallRegex() {
  static const Regex r("\\bstrategy\\.(entry|order|close_all|close|exit|cancel_all|cancel)\\s*+\\(");
  return r;
}
const Regex& namedArgumentRegex() {
  static const Regex r("^([a-zA-Z_][a-zA-Z0-9_]*+)\\s*+=(?!=)\\s*+(.*)$");
  return r;
}
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// ---- The script without comments ----

// One line with its "//" comment cut off (outside strings); `bare` also blanks what strings hold,
// so that the structural checks read code only.
struct CodeLine {
  std::size_t indent = 0;
  std::string code;
  std::string bare;
};

std::vector<CodeLine> codeLines(const std::string& text) {
  std::vector<CodeLine> out;
  for (const std::string& raw : split(text, "\n")) {
    CodeLine line;
    char quote = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      const char c = raw[i];
      if (quote != 0) {
        line.code.push_back(c);
        if (c == '\\' && i + 1 < raw.size()) {
          line.code.push_back(raw[++i]);
          line.bare += "  ";
          continue;
        }
        if (c == quote) {
          quote = 0;
          line.bare.push_back(c);
        } else {
          line.bare.push_back(' ');
        }
        continue;
      }
      if (c == '/' && i + 1 < raw.size() && raw[i + 1] == '/') break;
      if (c == '"' || c == '\'') quote = c;
      line.code.push_back(c);
      line.bare.push_back(c);
    }
    for (const char c : line.code) {
      if (c == ' ') {
        ++line.indent;
      } else if (c == '\t') {
        line.indent += 4;
      } else {
        break;
      }
    }
    line.code = std::string(trim(line.code));
    line.bare = std::string(trim(line.bare));
    out.push_back(std::move(line));
  }
  // A line that leaves a bracket open continues on the next lines: they join it, and stay as
  // empty lines so that the line numbers hold.
  // Pine also continues a statement on a line indented by a number of spaces that is not a
  // multiple of four.
  std::size_t statement = 0;
  int depth = 0;
  bool hasStatement = false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const bool wrapped = hasStatement && !out[i].code.empty() && out[i].indent % 4 != 0;
    if (depth > 0 || wrapped) {
      out[statement].code += ' ';
      out[statement].code += out[i].code;
      out[statement].bare += ' ';
      out[statement].bare += out[i].bare;
      depth += pine_text::openBrackets(out[i].code);
      out[i].code.clear();
      out[i].bare.clear();
      continue;
    }
    if (out[i].code.empty()) continue;
    statement = i;
    hasStatement = true;
    depth = pine_text::openBrackets(out[i].code);
  }
  return out;
}

std::string joinBare(const std::vector<CodeLine>& lines) {
  std::string out;
  for (const CodeLine& l : lines) {
    out += l.bare;
    out += '\n';
  }
  return out;
}

using pine_text::closingParen;
using pine_text::splitArguments;

// Removes parentheses that enclose the whole clause, one pair at a time: only a "(" whose own ")"
// is the clause's last character encloses it ("(a) > (b)" and "(f(a) and b" stay whole).
std::string_view stripEnclosing(std::string_view clause) {
  clause = trim(clause);
  while (clause.size() >= 2 && clause.front() == '(' && closingParen(clause, 0) == clause.size() - 1) {
    clause = trim(clause.substr(1, clause.size() - 2));
  }
  return clause;
}

// ---- Values the script names ----

std::string jsonText(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
  if (v.is_number_float()) return formatDouble(v.get<double>());
  return encodeJson(v);
}

bool isCandleSourceWord(std::string_view w) {
  return w == "open" || w == "high" || w == "low" || w == "close" || w == "hl2" || w == "hlc3" || w == "ohlc4" ||
         w == "hlcc4";
}

// The inputs, plain numeric and source variables of the script. A variable counts only when it is
// assigned once, at the top level, and never reassigned: anything else may change from bar to bar.
// The default of an input call that is the whole expression ("input.int(14, ...)",
// "input(title = ..., defval = 9)"): its defval argument, else its first argument by position. An
// input inside a larger expression ("input.float(2) / 100") is another value.
std::optional<std::string> inputDefaultOf(std::string_view expression) {
  static const Regex head("^input(?:\\.[a-zA-Z]++)?\\s*+\\(");
  const auto m = head.firstMatch(expression);
  if (!m) return std::nullopt;
  const std::size_t open = m->end() - 1;
  if (closingParen(expression, open) != expression.size() - 1) return std::nullopt;
  std::optional<std::string> positional;
  for (const std::string& a : splitArguments(expression.substr(open + 1, expression.size() - open - 2))) {
    if (auto named = pine_text::namedArgument(a)) {
      if (named->name == "defval") return named->value;
      continue;
    }
    if (!positional && !a.empty()) positional = a;
  }
  return positional;
}

// The inputs, plain numeric and source variables of the script. A variable counts only when it is
// assigned once, at the top level, and never reassigned: anything else may change from bar to bar.
class Names {
 public:
  explicit Names(const std::vector<CodeLine>& lines) {
    for (const CodeLine& line : lines) {
      const auto m = assignmentRegex().firstMatch(line.code);
      if (!m) continue;
      const std::string name(m->group(1));
      if (m->group(2) == ":=" || line.indent > 0 || definitions_.count(name) > 0) {
        unstable_.insert(name);
        continue;
      }
      definitions_[name] = std::string(trim(m->group(3)));
    }
    for (const std::string& n : unstable_) definitions_.erase(n);
  }

  // The one expression assigned to `name`, or none.
  std::optional<std::string> definition(std::string_view name) const {
    const auto it = definitions_.find(std::string(name));
    if (it == definitions_.end()) return std::nullopt;
    return it->second;
  }
  bool isUnstable(std::string_view name) const { return unstable_.count(std::string(name)) > 0; }

  // A number, a boolean, an input's default or a plain variable's constant value.
  std::optional<Json> value(std::string_view text, int depth = 0) const {
    text = stripEnclosing(text);
    if (auto i = tryParseInt(text)) return Json(*i);
    if (!text.empty()) {
      if (auto d = tryParseDouble(text)) {
        if (std::isfinite(*d)) return Json(*d);
      }
    }
    if (equalsIgnoreCaseAscii(text, "true")) return Json(true);
    if (equalsIgnoreCaseAscii(text, "false")) return Json(false);
    if (depth > 8) return std::nullopt;
    if (auto d = inputDefaultOf(text)) return value(*d, depth + 1);
    if (identifierRegex().hasMatch(text)) {
      if (auto d = definition(text)) return value(*d, depth + 1);
    }
    return std::nullopt;
  }

  std::optional<Json> number(std::string_view text) const {
    auto v = value(text);
    if (v && v->is_number()) return v;
    return std::nullopt;
  }

  // The candle source a word or an alias of one stands for.
  std::optional<std::string> source(std::string_view text, int depth = 0) const {
    text = stripEnclosing(text);
    if (isCandleSourceWord(text)) return std::string(text);
    if (depth > 8) return std::nullopt;
    if (auto d = inputDefaultOf(text)) return source(*d, depth + 1);
    if (identifierRegex().hasMatch(text)) {
      if (auto d = definition(text)) return source(*d, depth + 1);
    }
    return std::nullopt;
  }

 private:
  std::map<std::string, std::string> definitions_;
  std::set<std::string> unstable_;
};

// ---- Indicators ----

struct Extracted {
  std::int64_t id;
  std::string variableName;
  std::string indicatorName;
  struct Input {
    std::string title;
    Json value;
  };
  std::vector<Input> inputs;
  std::string curveName;
};

// What the indicator's own inputs need in order to read the value: a whole number, a real, a candle
// source or a plain text.
std::string inputType(const std::string& title, const Json& value) {
  if (title == "source" || title == "candleSource") return "candleSource";
  if (value.is_number_integer()) return "integer";
  if (value.is_number_float()) return "double";
  if (value.is_boolean()) return "boolean";
  return "string";
}

Json settingMap(const Extracted& e) {
  Json m = Json::object();
  m["id"] = e.id;
  m["indicatorName"] = e.indicatorName;
  Json inputs = Json::array();
  for (const auto& in : e.inputs) {
    Json i = Json::object();
    i["title"] = in.title;
    i["value"] = jsonText(in.value);
    i["type"] = inputType(in.title, in.value);
    inputs.push_back(std::move(i));
  }
  m["inputIndicators"] = std::move(inputs);
  return m;
}

std::vector<std::string> tupleNames(std::string_view group) {
  std::vector<std::string> out;
  for (const std::string& n : split(group, ",")) out.emplace_back(trim(n));
  return out;
}

// Curves of Pine values that no indicator here reproduces: a condition on one is refused by name.
constexpr std::string_view kSuperTrendValue = "(supertrend value)";
constexpr std::string_view kSuperTrendDirection = "(supertrend direction)";
constexpr std::string_view kSessionVwap = "(session vwap)";

// The definition line's indicators. Each call must be the whole expression: a call inside a larger
// expression (a difference of two averages, a "tema") is a different value. Lengths and sources
// must resolve; a default in their place would be a different strategy.
std::vector<Extracted> parseIndicatorDefinition(std::string_view line, std::int64_t id, const Names& names) {
  const auto m = definitionRegex().firstMatch(line);
  if (!m) return {};
  const bool tuple = m->matched(1);
  const std::vector<std::string> targets = tuple ? tupleNames(m->group(1)) : std::vector<std::string>{};
  const std::string single = tuple ? std::string() : std::string(trim(m->group(2)));
  const std::string_view expr = stripEnclosing(m->group(3));

  // A call of one of the kinds, which must be the whole expression, with its arguments.
  static const Regex callHead("^(?:ta\\.)?(ema|sma|rsi|atr|macd|supertrend|bb)\\s*+\\(");
  static const Regex vwapRegex("^(?:ta\\.)?vwap(?:\\s*+\\(\\s*+[^)]*+\\))?$");
  std::string_view kind;
  std::vector<std::string> args;
  if (auto head = callHead.firstMatch(expr)) {
    const std::size_t open = head->end() - 1;
    if (closingParen(expr, open) != expr.size() - 1) return {};
    kind = head->group(1);
    args = pine_text::splitArguments(expr.substr(open + 1, expr.size() - open - 2));
    const std::size_t wanted = kind == "atr" ? 1 : kind == "macd" ? 4 : kind == "bb" ? 3 : 2;
    if (args.size() != wanted) return {};
  } else if (vwapRegex.hasMatch(expr)) {
    kind = "vwap";
  } else {
    return {};
  }
  if ((kind == "macd" || kind == "bb") != tuple && kind != "supertrend") return {};
  const auto number = [&](std::size_t position) {
    const std::string_view text = trim(args[position - 1]);
    auto v = names.number(text);
    if (!v) {
      refuseWith("The value \"" + std::string(text) + "\" in \"" + std::string(line) +
                 "\" is not a number the import can resolve.");
    }
    return *v;
  };
  // Lengths and the bands' multiplier are whole numbers in the indicators here.
  const auto whole = [&](std::size_t position) {
    const Json v = number(position);
    if (v.is_number_float()) {
      const double d = v.get<double>();
      if (d != std::floor(d)) {
        refuseWith("The value \"" + std::string(trim(args[position - 1])) + "\" in \"" + std::string(line) +
                   "\" is not a whole number, which the indicator here needs.");
      }
      return Json(static_cast<std::int64_t>(d));
    }
    return v;
  };
  const auto source = [&](std::size_t position) {
    const std::string_view text = trim(args[position - 1]);
    auto v = names.source(text);
    if (!v) {
      refuseWith("The source \"" + std::string(text) + "\" in \"" + std::string(line) + "\" is not a candle source.");
    }
    return *v;
  };
  const auto closeOnly = [&](std::size_t position, std::string_view what) {
    if (source(position) != "close") {
      refuseWith(std::string("The ") + std::string(what) + " in \"" + std::string(line) +
                 "\" reads a source other than close, which the import cannot carry over.");
    }
  };
  auto one = [&](std::string variable, std::string indicator, std::string_view curve, std::vector<Extracted::Input> in) {
    return Extracted{id, std::move(variable), std::move(indicator), std::move(in), std::string(curve)};
  };
  if (kind == "ema" || kind == "sma") {
    const std::string src = source(1);
    const Json period = whole(2);
    // "length" and a typed "source" are the titles the average itself reads.
    return {one(single, kind == "ema" ? "exponentialMovingAverage" : "simpleMovingAverage", kind == "ema" ? "EMA" : "SMA",
                {{"period", period}, {"source", src}, {"length", period}})};
  }
  if (kind == "rsi") {
    const std::string src = source(1);
    const Json length = whole(2);
    return {one(single, "relativeStrengthIndex", "RSI", {{"rsiLength", length}, {"source", src}, {"candleSource", src}})};
  }
  if (kind == "atr") {
    const Json period = whole(1);
    return {one(single, "atr", "ATR", {{"period", period}, {"length", period}})};
  }
  if (kind == "macd") {
    closeOnly(1, "MACD");
    const std::vector<Extracted::Input> in{{"fastLength", whole(2)}, {"slowLength", whole(3)}, {"signalSmoothing", whole(4)}};
    const std::string first = targets.empty() ? std::string() : targets[0];
    const std::string second = targets.size() >= 2 ? targets[1] : std::string("signalLine");
    return {one(first, "macd", "MACD", in), one(second, "macd", "Signal", in)};
  }
  if (kind == "supertrend") {
    // Kept so that a condition on it is refused by name (see the condition translator).
    const std::vector<Extracted::Input> in{{"factor", number(1)}, {"atrPeriod", whole(2)}};
    if (!tuple) return {one(single, "superTrend", kSuperTrendValue, in)};
    std::vector<Extracted> out;
    if (!targets.empty()) out.push_back(one(targets[0], "superTrend", kSuperTrendValue, in));
    if (targets.size() >= 2) out.push_back(one(targets[1], "superTrend", kSuperTrendDirection, in));
    return out;
  }
  if (kind == "bb") {
    closeOnly(1, "Bollinger Bands");
    const std::vector<Extracted::Input> in{{"length", whole(2)}, {"stdDev", whole(3)}};
    const std::string basis = targets.empty() ? std::string() : targets[0];
    const std::string upper = targets.size() >= 2 ? targets[1] : std::string("upper");
    const std::string lower = targets.size() >= 3 ? targets[2] : std::string("lower");
    return {one(basis, "bollingerBands", "basis", in), one(upper, "bollingerBands", "upper", in),
            one(lower, "bollingerBands", "lower", in)};
  }
  return {one(single, "rollingVwap", kSessionVwap, {{"rvwapLength", Json(std::int64_t{60})}})};
}

using IndicatorMap = std::vector<std::pair<std::string, Extracted>>;

const Extracted* findIndicator(const IndicatorMap& indicators, std::string_view name) {
  for (const auto& [n, e] : indicators) {
    if (n == name) return &e;
  }
  return nullptr;
}

// ---- Conditions ----


// Splits at "and" (any case, white space around it) and at "&&" outside brackets.
std::vector<std::string_view> splitTopLevel(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  int depth = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '(' || c == '[') ++depth;
    if (c == ')' || c == ']') --depth;
    if (depth == 0) {
      if (text.substr(i, 2) == "&&") {
        out.push_back(text.substr(start, i - start));
        i += 2;
        start = i;
        continue;
      }
      if (isSpace(c) && i + 4 < text.size() && equalsIgnoreCaseAscii(text.substr(i + 1, 3), "and") &&
          isSpace(text[i + 4])) {
        out.push_back(text.substr(start, i - start));
        i += 5;
        start = i;
        continue;
      }
    }
    ++i;
  }
  out.push_back(text.substr(start));
  return out;
}

// An order whose condition holds a switch that is off by default: Pine never places it.
struct SwitchedOff {
  std::string name;
};

class ConditionTranslator {
 public:
  ConditionTranslator(const IndicatorMap& indicators, const Names& names) : indicators_(indicators), names_(names) {}

  // The compare-values conditions whose conjunction is `text`, or a refusal naming the part that
  // has no faithful translation.
  void translate(std::string_view text, std::vector<Json>& out, int depth = 0) const {
    const std::string_view whole = stripEnclosing(text);
    if (whole.empty()) refuseWith("An order condition is empty.");
    const std::vector<std::string_view> clauses = splitTopLevel(whole);
    if (clauses.size() > 1) {
      for (std::string_view c : clauses) translate(c, out, depth);
      return;
    }
    clause(whole, out, depth);
  }

  // The indicator ids the translated conditions read.
  mutable std::set<std::int64_t> referencedIds;
  // While the conditions of a close are read: the direction it closes ("BUY", "SELL", or empty for
  // both), so that a test for that open position, which the close implies, is no condition.
  mutable std::optional<std::string> closing;
  // While the conditions of an entry are read: its side (true for long), and whether a clause
  // asks for no open position at all (such an entry never reverses a position).
  mutable std::optional<bool> entering;
  mutable bool flatOnly = false;

 private:
  void clause(std::string_view c, std::vector<Json>& out, int depth) const {
    const std::string text(c);
    static const Regex orWord("\\bor\\b");
    if (orWord.hasMatch(c)) {
      refuseWith("The condition \"" + text + "\" joins conditions with \"or\", which the import cannot translate.");
    }
    if (c.find('?') != std::string_view::npos) {
      refuseWith("The condition \"" + text + "\" uses the conditional operator \"?\", which the import cannot translate.");
    }
    static const Regex history("([a-zA-Z_][a-zA-Z0-9_\\.]*+|\\))\\s*+\\[\\s*+([^\\]]*+)\\]");
    if (auto h = history.firstMatch(c)) {
      refuseWith("The condition \"" + text + "\" reads the value of an earlier bar (\"" + std::string(h->group(0)) +
                 "\"), which the import cannot translate.");
    }
    static const Regex negation("^not\\s++(.+)$");
    if (auto n = negation.firstMatch(c)) {
      negated(c, stripEnclosing(n->group(1)));
      return;
    }
    static const Regex naCall("^(?:ta\\.)?na\\s*+\\(");
    if (naCall.hasMatch(c)) {
      refuseWith("The condition \"" + text + "\" asks whether a value is missing, which the import cannot translate.");
    }
    if (identifierRegex().hasMatch(c)) {
      if (auto v = names_.value(c); v && v->is_boolean()) {
        // A switch: on, the clause always holds; off, the order is never placed.
        if (!v->get<bool>()) throw SwitchedOff{text};
        return;
      }
      if (names_.isUnstable(c)) {
        refuseWith("The condition \"" + text +
                   "\" is a state variable (assigned more than once or inside a block), which the import cannot translate.");
      }
      const auto definition = names_.definition(c);
      if (!definition || depth > 8) refuseWith("The condition \"" + text + "\" cannot be translated.");
      translate(*definition, out, depth + 1);
      return;
    }
    static const Regex position("^strategy\\.position_size\\s*+(==|!=|>=|<=|>|<)\\s*+0(?:\\.0*+)?$");
    if (auto m = position.firstMatch(c)) {
      positionTest(c, m->group(1));
      return;
    }
    if (auto m = crossRegex().firstMatch(c)) {
      out.push_back(compare(c, trim(m->group(2)), m->group(1) == "crossover" ? "crossover" : "crossunder",
                            trim(m->group(3))));
      return;
    }
    if (auto m = compareOpRegex().firstMatch(c)) {
      const std::string_view sym = m->group(2);
      const std::string_view op = sym == ">"    ? "greaterThan"
                                  : sym == "<"  ? "lessThan"
                                  : sym == ">=" ? "greaterThanOrEqual"
                                  : sym == "<=" ? "lessThanOrEqual"
                                                : "equal";
      out.push_back(compare(c, trim(m->group(1)), op, trim(m->group(3))));
      return;
    }
    refuseWith("The condition \"" + text + "\" cannot be translated.");
  }

  // "not x": a switch turned round, or "not na(x)" of a translated indicator, whose conditions are
  // never met while it has no value anyway.
  void negated(std::string_view c, std::string_view inner) const {
    const std::string text(c);
    static const Regex naOf("^(?:ta\\.)?na\\s*+\\(\\s*+([a-zA-Z_][a-zA-Z0-9_]*+)\\s*+\\)$");
    if (auto m = naOf.firstMatch(inner)) {
      if (const Extracted* e = findIndicator(indicators_, m->group(1))) {
        requireReproduced(*e, c);
        return;
      }
      refuseWith("The condition \"" + text + "\" asks whether \"" + std::string(m->group(1)) +
                 "\" has a value, and it is not a translated indicator.");
    }
    if (identifierRegex().hasMatch(inner)) {
      if (auto v = names_.value(inner); v && v->is_boolean()) {
        if (v->get<bool>()) throw SwitchedOff{text};
        return;
      }
    }
    refuseWith("The condition \"" + text + "\" uses \"not\", which the import cannot translate here.");
  }

  // A test of the open position. Entries are taken without an open deal (the "NO Deal" block), and
  // an entry against an opposite position reverses it; a close implies its own position.
  void positionTest(std::string_view c, std::string_view op) const {
    const std::string text(c);
    if (closing) {
      if (op == "!=" || (op == ">" && *closing == "BUY") || (op == "<" && *closing == "SELL")) return;
      refuseWith("The close condition \"" + text + "\" tests the position in a way the import cannot translate.");
    }
    if (entering) {
      const bool isLong = *entering;
      if (op == "==") {
        flatOnly = true;
        return;
      }
      // Flat or against the entry: the entry or its reversal happens anyway.
      if ((isLong && op == "<=") || (!isLong && op == ">=")) return;
      // Flat or with the entry: an entry of the held side is ignored, so this is flat.
      if ((isLong && op == ">=") || (!isLong && op == "<=")) {
        flatOnly = true;
        return;
      }
      refuseWith("The entry condition \"" + text +
                 "\" needs an open position, which the import cannot translate: entries are taken from a flat position.");
    }
    refuseWith("The condition \"" + text + "\" tests the position in a way the import cannot translate.");
  }

  // Refuses an indicator value that no indicator here reproduces.
  void requireReproduced(const Extracted& e, std::string_view clause) const {
    if (e.curveName == kSuperTrendValue || e.curveName == kSuperTrendDirection) {
      refuseWith("The condition \"" + std::string(clause) + "\" reads ta.supertrend (\"" + e.variableName +
                 "\"): Pine's SuperTrend flips when the close passes the current bar's band, the SuperTrend here "
                 "when it passes the previous bar's band, so its trend and active band would differ.");
    }
    if (e.curveName == kSessionVwap) {
      refuseWith("The condition \"" + std::string(clause) + "\" reads ta.vwap (\"" + e.variableName +
                 "\"), which restarts every session; the VWAP here rolls over a fixed number of candles.");
    }
  }

  Json compare(std::string_view clause, std::string_view left, std::string_view op, std::string_view right) const {
    Json params = Json::object();
    params["operator"] = std::string(op);
    operand(params, "left", left, clause);
    operand(params, "right", right, clause);
    Json c = Json::object();
    c["name"] = "CompareValuesCondition";
    c["params"] = std::move(params);
    return c;
  }

  // Operand keys for one side: the stored-row keys first, then the ones the compare-values
  // condition reads ("IndicatorChannel" for the curve, "Value" for a constant).
  void operand(Json& params, std::string_view side, std::string_view text, std::string_view clause) const {
    const std::string s(side);
    if (const Extracted* e = findIndicator(indicators_, text)) {
      if (names_.isUnstable(text)) {
        refuseWith("The condition \"" + std::string(clause) + "\" reads \"" + std::string(text) +
                   "\", a state variable (assigned more than once or inside a block), which the import cannot translate.");
      }
      requireReproduced(*e, clause);
      params[s + "SourceType"] = "Indicator";
      params[s + "IndicatorId"] = std::to_string(e->id);
      params[s + "IndicatorCurve"] = e->curveName;
      params[s + "IndicatorChannel"] = e->curveName;
      referencedIds.insert(e->id);
      return;
    }
    // Conditions read the four prices of a candle; hl2 and the other mixes are not among them.
    if (auto src = names_.source(text); src && (*src == "close" || *src == "open" || *src == "high" || *src == "low")) {
      params[s + "SourceType"] = "Price";
      params[s + "PriceField"] = *src;
      return;
    }
    if (auto v = names_.number(text)) {
      params[s + "SourceType"] = "Constant";
      params[s + "ConstantValue"] = jsonText(*v);
      params[s + "Value"] = jsonText(*v);
      return;
    }
    if (names_.isUnstable(text)) {
      refuseWith("The condition \"" + std::string(clause) + "\" reads \"" + std::string(text) +
                 "\", a state variable (assigned more than once or inside a block), which the import cannot translate.");
    }
    refuseWith("The condition \"" + std::string(clause) + "\" uses \"" + std::string(text) +
               "\", which is neither a translated indicator, a price nor a number.");
  }

  const IndicatorMap& indicators_;
  const Names& names_;
};

// ---- Orders ----

struct OrderCall {
  std::string kind;
  std::string text;  // the call as written, for messages
  std::vector<std::string> positional;
  std::map<std::string, std::string> named;
  std::vector<std::string> guards;  // enclosing if conditions, outermost first, then when=
};

std::string unquote(std::string_view text) {
  text = trim(text);
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front()) {
    return std::string(text.substr(1, text.size() - 2));
  }
  return std::string(text);
}

// The enclosing "if" conditions of line `at`, read from the indentation.
std::vector<std::string> enclosingConditions(const std::vector<CodeLine>& lines, std::size_t at,
                                             const std::string& call) {
  std::vector<std::string> guards;
  std::size_t indent = lines[at].indent;
  for (std::size_t k = at; k-- > 0 && indent > 0;) {
    const CodeLine& l = lines[k];
    if (l.code.empty() || l.indent >= indent) continue;
    indent = l.indent;
    if (startsWith(l.code, "else")) refuseWith("The order \"" + call + "\" sits in an else branch.");
    if (!startsWith(l.code, "if ") && !startsWith(l.code, "if(")) {
      refuseWith("The order \"" + call + "\" sits in a block the import cannot read: \"" + l.code + "\".");
    }
    guards.emplace_back(trim(std::string_view(l.code).substr(2)));
  }
  std::reverse(guards.begin(), guards.end());
  return guards;
}

std::vector<OrderCall> orderCalls(const std::vector<CodeLine>& lines) {
  std::vector<OrderCall> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& code = lines[i].code;
    std::size_t from = 0;
    while (auto m = pineScriptTranspilerOrderCallRegex().firstMatch(code, from)) {
      const std::size_t open = m->end() - 1;
      std::string joined = code;
      std::size_t close = closingParen(joined, open);
      // A call continued on the following lines.
      for (std::size_t k = i + 1; close == std::string::npos && k < lines.size() && k < i + 20; ++k) {
        joined += ' ';
        joined += lines[k].code;
        close = closingParen(joined, open);
      }
      if (close == std::string::npos) refuseWith("An order call is not closed: \"" + code + "\".");
      OrderCall call;
      call.kind = std::string(m->group(1));
      call.text = joined.substr(m->start(), close + 1 - m->start());
      for (const std::string& a : splitArguments(std::string_view(joined).substr(open + 1, close - open - 1))) {
        if (auto n = namedArgumentRegex().firstMatch(a)) {
          call.named[std::string(n->group(1))] = std::string(trim(n->group(2)));
        } else {
          call.positional.push_back(a);
        }
      }
      call.guards = enclosingConditions(lines, i, call.text);
      if (auto w = call.named.find("when"); w != call.named.end()) call.guards.push_back(w->second);
      out.push_back(std::move(call));
      from = close < code.size() ? close + 1 : code.size();
      if (close >= code.size()) break;
    }
  }
  return out;
}

std::string argument(const OrderCall& call, std::size_t position, std::string_view name) {
  if (auto it = call.named.find(std::string(name)); it != call.named.end()) return it->second;
  return position < call.positional.size() ? call.positional[position] : std::string();
}

// ---- The strategy map ----

Json compositeMap(std::string id, std::string name, std::string expression, Json children) {
  Json c = Json::object();
  c["id"] = std::move(id);
  c["name"] = std::move(name);
  c["expression_string"] = std::move(expression);
  c["children"] = std::move(children);
  return c;
}

Json atomicMap(std::string name, Json params) {
  Json a = Json::object();
  a["name"] = std::move(name);
  a["params"] = std::move(params);
  return a;
}

Json logicComposite(const std::string& prefix, const std::vector<Json>& conditions) {
  Json children = Json::object();
  std::string expression = "(";
  for (std::size_t i = 0; i < conditions.size(); ++i) {
    children[std::to_string(i)] = conditions[i];
    if (i > 0) expression += " AND ";
    expression += std::to_string(i);
  }
  expression += ")";
  return compositeMap(prefix + "_logic_comp", "Logic", expression, std::move(children));
}

Json fullTimeComposite(const std::string& prefix) {
  Json fullTime = Json::object();
  fullTime["0"] = atomicMap("CandleXTimePassed", Json{{"value", "1"}});
  fullTime["1"] = atomicMap("CompositeConditionIsMet", Json{{"previous_index", "1"}});
  return compositeMap(prefix + "_fulltime_comp", "FullTimePassed", "0 OR 1", std::move(fullTime));
}

Json directionComposite(const std::string& prefix, std::string_view name, std::string_view direction) {
  Json children = Json::object();
  children["0"] = atomicMap("CurrentDealDirectionIs", Json{{"direction", std::string(direction)}});
  return compositeMap(prefix, std::string(name), "(0)", std::move(children));
}

Json reasonKey(std::string id, std::string reason, std::string category) {
  Json key = Json::object();
  key["id"] = std::move(id);
  key["reason"] = std::move(reason);
  key["category"] = std::move(category);
  key["deal_ticket_id"] = "default";
  key["isEnable"] = true;
  return key;
}

Json entryReason(bool buy, const std::vector<Json>& conditions, const std::string& ticketId) {
  const std::string side = buy ? "buy" : "sell";
  Json value = Json::array();
  value.push_back(logicComposite(side, conditions));
  value.push_back(fullTimeComposite(side));
  value.push_back(directionComposite(side + "_nodeal_comp", "NO Deal", "NO_DEAL"));
  Json entry = Json::object();
  entry["key"] = reasonKey(side + "_reason", buy ? "PineScript Buy Signal" : "PineScript Sell Signal", side);
  entry["key"]["deal_ticket_id"] = ticketId;
  entry["value"] = std::move(value);
  return entry;
}

// A close reason for the trades of one direction ("BUY", "SELL") or of both (empty).
Json closeReason(const std::string& id, const std::string& name, const std::vector<Json>& conditions,
                 std::string_view direction) {
  Json value = Json::array();
  value.push_back(logicComposite(id, conditions));
  value.push_back(fullTimeComposite(id));
  if (!direction.empty()) value.push_back(directionComposite(id + "_direction_comp", "Deal Direction", direction));
  Json entry = Json::object();
  entry["key"] = reasonKey(id, name, "close");
  entry["value"] = std::move(value);
  return entry;
}

std::string microsecondsNow() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

// The named arguments of the strategy declaration ("strategy(...)"), empty without one.
std::map<std::string, std::string> declarationArguments(const std::vector<CodeLine>& lines) {
  static const Regex head("^strategy\\s*+\\(");
  std::map<std::string, std::string> out;
  for (const CodeLine& l : lines) {
    const auto m = head.firstMatch(l.code);
    if (!m) continue;
    const std::size_t open = m->end() - 1;
    const std::size_t close = closingParen(l.code, open);
    if (close == std::string::npos) refuseWith("The strategy declaration is not closed.");
    std::size_t position = 0;
    for (const std::string& a : splitArguments(std::string_view(l.code).substr(open + 1, close - open - 1))) {
      if (auto n = pine_text::namedArgument(a)) {
        out[n->name] = n->value;
      } else if (position++ == 0) {
        out["title"] = a;
      }
    }
    break;
  }
  return out;
}

// What one entry side trades with: its size and the exit distances of its ticket, in pips.
struct SideTicket {
  std::optional<double> quantity;
  std::optional<double> stopPips;
  std::optional<double> targetPips;
  bool operator==(const SideTicket&) const = default;
};

struct EntrySide {
  bool present = false;
  std::vector<Json> conditions;
  bool flatOnly = false;
  std::string id;
  SideTicket ticket;
};

// The conditions and close reasons the orders of the script give.
struct Orders {
  EntrySide buy;
  EntrySide sell;
  Json closes = Json::array();
};

// The distance from the entry price that a stop= or limit= level of strategy.exit keeps, in price
// units: only "strategy.position_avg_price - d" / "+ d" (d a number) stays at a fixed distance.
double exitDistance(const OrderCall& call, std::string_view key, bool isLong, const Names& names) {
  std::string level = std::string(stripEnclosing(call.named.at(std::string(key))));
  for (int depth = 0; depth < 8 && identifierRegex().hasMatch(level); ++depth) {
    if (names.isUnstable(level)) {
      refuseWith("The exit \"" + call.text + "\" sets " + std::string(key) + "= from \"" + level +
                 "\", a state variable, which the import cannot translate.");
    }
    const auto d = names.definition(level);
    if (!d) break;
    level = std::string(stripEnclosing(*d));
  }
  static const Regex offset("^strategy\\.position_avg_price\\s*+([-+])\\s*+(.+)$");
  static const Regex scaled("strategy\\.position_avg_price\\s*+\\*|\\*\\s*+\\(?\\s*+strategy\\.position_avg_price");
  const bool stop = key == "stop";
  if (auto m = offset.firstMatch(level)) {
    const auto d = names.number(m->group(2));
    if (d) {
      const double distance = d->get<double>();
      // A long's stop lies below its entry, its target above; a short's the other way.
      const bool below = m->group(1) == "-";
      if (distance > 0 && below == (isLong == stop)) return distance;
      refuseWith("The exit \"" + call.text + "\" puts its " + std::string(key) + "= level \"" + level +
                 "\" on the wrong side of the entry price.");
    }
  }
  if (scaled.hasMatch(level)) {
    refuseWith("The exit \"" + call.text + "\" sets " + std::string(key) + "= at a percentage of the entry price (\"" +
               level + "\"), which the deal ticket cannot express: it holds fixed distances.");
  }
  refuseWith("The exit \"" + call.text + "\" sets " + std::string(key) + "= to the price level \"" + level +
             "\", which does not stay at a fixed distance from the entry price.");
}

Orders translateOrders(const std::vector<CodeLine>& lines, const ConditionTranslator& translator, const Names& names,
                       double pipSize, std::vector<std::string>& untranslated) {
  Orders o;
  bool reverses = true;
  std::map<std::string, bool> entrySide;  // entry id -> long
  const std::vector<OrderCall> calls = orderCalls(lines);
  const auto conditionsOf = [&](const OrderCall& call, std::string_view what,
                                 std::optional<std::string> closing = std::nullopt) {
    std::vector<Json> out;
    translator.closing = std::move(closing);
    for (const std::string& g : call.guards) translator.translate(g, out);
    translator.closing.reset();
    if (out.empty()) {
      refuseWith("The order \"" + call.text + "\" has no condition the import can keep: it would " +
                 std::string(what) + " on every bar.");
    }
    return out;
  };
  // An order under a switch that is off is never placed: it is left out, and said so.
  const auto switchedOff = [&](const OrderCall& call, const SwitchedOff& off) {
    untranslated.push_back("\"" + call.text + "\": never placed, as \"" + off.name +
                           "\" is off by default; it is left out.");
  };
  for (const OrderCall& call : calls) {
    if (call.kind != "entry" && call.kind != "order") continue;
    const std::string direction = argument(call, 1, "direction");
    if (direction != "strategy.long" && direction != "strategy.short") {
      refuseWith("The order \"" + call.text + "\" has a direction the import cannot read.");
    }
    const char* positionalNames[] = {"id", "direction", "qty", "limit", "stop", "oca_name"};
    for (std::size_t k = 3; k < 6; ++k) {
      if (!argument(call, k, positionalNames[k]).empty()) {
        refuseWith("The order \"" + call.text + "\" sets \"" + positionalNames[k] +
                   "\", which the import cannot translate: entries are market orders here.");
      }
    }
    const bool isLong = direction == "strategy.long";
    EntrySide& side = isLong ? o.buy : o.sell;
    if (side.present) refuseWith("The script has several entry orders for one direction.");
    std::optional<double> quantity;
    if (const std::string qty = argument(call, 2, "qty"); !qty.empty()) {
      const auto q = names.number(qty);
      if (!q || !(q->get<double>() > 0)) {
        refuseWith("The quantity \"" + qty + "\" of the order \"" + call.text + "\" is not a number the import can resolve.");
      }
      quantity = q->get<double>();
    }
    translator.entering = isLong;
    translator.flatOnly = false;
    std::vector<Json> conditions;
    try {
      conditions = conditionsOf(call, "enter");
    } catch (const SwitchedOff& off) {
      translator.entering.reset();
      switchedOff(call, off);
      continue;
    }
    translator.entering.reset();
    if (call.kind == "order") {
      // strategy.order adds to the position whenever its condition holds; pyramiding does not stop it.
      if (!translator.flatOnly) {
        refuseWith("The order \"" + call.text +
                   "\" adds to the position each time its condition holds, which the import cannot translate; "
                   "strategy.entry, or a test that no position is open, can be.");
      }
      reverses = false;
    }
    side.present = true;
    side.conditions = std::move(conditions);
    side.flatOnly = translator.flatOnly;
    side.id = unquote(argument(call, 0, "id"));
    side.ticket.quantity = quantity;
    entrySide[side.id] = isLong;
  }

  int closeCount = 0;
  for (const OrderCall& call : calls) {
    if (call.kind == "close" || call.kind == "close_all") {
      if (const auto it = call.named.find("immediately"); it != call.named.end() && it->second != "false") {
        refuseWith("The order \"" + call.text +
                   "\" closes at the close of its own bar, which the import cannot translate: closes fill at the "
                   "next bar's open here.");
      }
      for (const char* key : {"qty", "qty_percent"}) {
        if (call.named.count(key) > 0) {
          refuseWith("The order \"" + call.text + "\" closes part of a position, which the import cannot translate.");
        }
      }
      std::string direction;
      if (call.kind == "close") {
        const auto it = entrySide.find(unquote(argument(call, 0, "id")));
        if (it == entrySide.end()) refuseWith("The order \"" + call.text + "\" closes an entry the script does not make.");
        direction = it->second ? "BUY" : "SELL";
      }
      std::vector<Json> conditions;
      try {
        conditions = conditionsOf(call, "close", direction);
      } catch (const SwitchedOff& off) {
        switchedOff(call, off);
        continue;
      }
      ++closeCount;
      const std::string id = "close_reason_" + std::to_string(closeCount);
      o.closes.push_back(closeReason(id, "PineScript Close " + std::to_string(closeCount), conditions, direction));
    } else if (call.kind == "exit") {
      for (const char* key : {"loss", "profit", "trail_points", "trail_offset"}) {
        if (call.named.count(key) > 0) {
          refuseWith("The order \"" + call.text +
                     "\" measures its exits in ticks of the chart's symbol, whose size the import does not know.");
        }
      }
      if (call.named.count("trail_price") > 0) {
        refuseWith("The order \"" + call.text + "\" trails its stop, which the import cannot translate.");
      }
      if (call.positional.size() > 2) {
        refuseWith("The order \"" + call.text + "\" gives its exit levels by position, which the import does not read.");
      }
      if (call.named.count("qty") > 0 ||
          (call.named.count("qty_percent") > 0 && names.number(call.named.at("qty_percent")) != Json(100))) {
        refuseWith("The order \"" + call.text + "\" closes part of a position, which the import cannot translate.");
      }
      const bool hasStop = call.named.count("stop") > 0;
      const bool hasLimit = call.named.count("limit") > 0;
      if (!hasStop && !hasLimit) {
        refuseWith("The order \"" + call.text + "\" sets no stop= or limit= level the import can read.");
      }
      const std::string from = unquote(argument(call, 1, "from_entry"));
      std::vector<bool> sides;
      if (from.empty()) {
        if (o.buy.present) sides.push_back(true);
        if (o.sell.present) sides.push_back(false);
      } else {
        const auto it = entrySide.find(from);
        if (it == entrySide.end()) refuseWith("The exit \"" + call.text + "\" exits an entry the script does not make.");
        sides.push_back(it->second);
      }
      for (const bool isLong : sides) {
        // A test for the position it exits is implied; any other condition the ticket cannot hold.
        std::vector<Json> guards;
        try {
          translator.closing = std::string(isLong ? "BUY" : "SELL");
          for (const std::string& g : call.guards) translator.translate(g, guards);
          translator.closing.reset();
        } catch (const SwitchedOff& off) {
          translator.closing.reset();
          switchedOff(call, off);
          break;
        }
        if (!guards.empty()) {
          refuseWith("The exit \"" + call.text +
                     "\" is placed only under a condition, which the deal ticket cannot express: its stop and target "
                     "hold for the whole trade.");
        }
        SideTicket& ticket = (isLong ? o.buy : o.sell).ticket;
        if (ticket.stopPips || ticket.targetPips) {
          refuseWith("The script has several exits for one entry (\"" + call.text + "\").");
        }
        std::string distances;
        // Whole numbers without a decimal part: these are read, not parsed back.
        const auto shown = [](double v) {
          const std::string t = formatDouble(v);
          return endsWith(t, ".0") ? t.substr(0, t.size() - 2) : t;
        };
        const auto priced = [&](std::string_view what, double distance) {
          if (!distances.empty()) distances += ", ";
          distances += std::string(what) + " " + shown(distance) + " (" + shown(distance / pipSize) +
                       " pips at a pip of " + shown(pipSize) + ")";
          return distance / pipSize;
        };
        if (hasStop) ticket.stopPips = priced("stop", exitDistance(call, "stop", isLong, names));
        if (hasLimit) ticket.targetPips = priced("target", exitDistance(call, "limit", isLong, names));
        untranslated.push_back("\"" + call.text + "\": its levels become the ticket's fixed distances from the entry, " +
                               distances +
                               "; they also guard the bar the entry fills in, where Pine places this order a bar later.");
      }
    } else if (call.kind == "cancel" || call.kind == "cancel_all") {
      untranslated.push_back("\"" + call.text + "\": cancelling orders is not translated.");
    }
  }
  // A close signal ends the trade within the bar it fires on, so an entry that waits for a flat
  // position could follow on that bar, where Pine, still holding the position at that close, waits
  // a bar longer.
  if (closeCount > 0) {
    for (const EntrySide* side : {&o.buy, &o.sell}) {
      if (side->present && side->flatOnly) {
        refuseWith("The entry \"" + side->id +
                   "\" waits for a flat position while strategy.close can end a position on the same bar: the "
                   "strategy here would enter on that bar, Pine a bar later.");
      }
    }
  }
  // An entry against an open position first closes it, unless it waits for a flat position.
  if (o.buy.present && o.sell.present && reverses) {
    if (!o.sell.flatOnly) {
      o.closes.push_back(closeReason("reverse_long_reason", "PineScript Reverse Long", o.sell.conditions, "BUY"));
    }
    if (!o.buy.flatOnly) {
      o.closes.push_back(closeReason("reverse_short_reason", "PineScript Reverse Short", o.buy.conditions, "SELL"));
    }
  }
  return o;
}

// The costs the declaration states; Pine charges none unless told.
struct Costs {
  double commission = 0.0;
  std::string commissionType = "percent";
  std::int64_t slippage = 0;
};

Costs declaredCosts(const std::map<std::string, std::string>& declaration, const Names& names,
                    std::vector<std::string>& untranslated) {
  Costs c;
  if (const auto it = declaration.find("commission_type"); it != declaration.end()) {
    const std::string& t = it->second;
    if (t == "strategy.commission.percent") {
      c.commissionType = "percent";
    } else if (t == "strategy.commission.cash_per_order") {
      c.commissionType = "perOrder";
    } else if (t == "strategy.commission.cash_per_contract") {
      c.commissionType = "perContract";
    } else {
      refuseWith("The commission type \"" + t + "\" cannot be translated.");
    }
  }
  if (const auto it = declaration.find("commission_value"); it != declaration.end()) {
    const auto v = names.number(it->second);
    if (!v || v->get<double>() < 0) {
      refuseWith("The commission value \"" + it->second + "\" is not a number the import can resolve.");
    }
    c.commission = v->get<double>();
  }
  if (const auto it = declaration.find("slippage"); it != declaration.end()) {
    const auto v = names.number(it->second);
    if (!v || !v->is_number_integer() || v->get<std::int64_t>() < 0) {
      refuseWith("The slippage \"" + it->second + "\" is not a whole number the import can resolve.");
    }
    c.slippage = v->get<std::int64_t>();
    if (c.slippage > 0) {
      untranslated.push_back("The slippage of " + std::to_string(c.slippage) +
                             " ticks is set as " + std::to_string(c.slippage) +
                             " pips: the strategy counts slippage in pips; change it for the instrument's tick size.");
    }
  }
  return c;
}

// Pine sizes orders in contracts unless the declaration says otherwise.
std::string orderSizeType(const std::map<std::string, std::string>& declaration) {
  const auto it = declaration.find("default_qty_type");
  if (it == declaration.end()) return "contracts";
  const std::string& t = it->second;
  if (t == "strategy.fixed") return "contracts";
  if (t == "strategy.percent_of_equity") return "percentOfEquity";
  if (t == "strategy.cash") return "usd";
  refuseWith("The order size type \"" + t + "\" cannot be translated.");
}

// Declared behaviours the strategy here has no counterpart for.
void refuseDeclaredBehaviour(const std::map<std::string, std::string>& declaration, const Names& names) {
  for (const char* key : {"process_orders_on_close", "calc_on_order_fills", "calc_on_every_tick"}) {
    const auto it = declaration.find(key);
    if (it == declaration.end()) continue;
    const auto v = names.value(it->second);
    if (v && v->is_boolean() && !v->get<bool>()) continue;
    refuseWith(std::string("The strategy declaration sets \"") + key + "\", which the import cannot translate.");
  }
  if (const auto it = declaration.find("pyramiding"); it != declaration.end()) {
    const auto v = names.number(it->second);
    if (!v) refuseWith("The pyramiding \"" + it->second + "\" is not a number the import can resolve.");
    if (v->get<double>() > 1) {
      refuseWith("The script allows " + jsonText(*v) +
                 " entries in one direction (pyramiding), which the import cannot translate.");
    }
  }
}

// The indicator kind named by a setting map, when it is a catalogue name.
std::optional<IndicatorName> kindOf(const Json& setting) {
  const auto it = setting.find("indicatorName");
  if (it == setting.end() || !it->is_string()) return std::nullopt;
  return enumFromName<IndicatorName>(it->get<std::string>());
}

// Refuses a map that names a condition or an indicator kind this build cannot evaluate: it would
// load, but that part would never be met.
void requireEvaluable(const Json& map) {
  if (const auto settings = map.find("indicator_settings"); settings != map.end() && settings->is_array()) {
    for (const Json& s : *settings) {
      const auto kind = kindOf(s);
      if (!kind || !canCreateIndicator(*kind)) {
        refuseWith("The translated strategy needs the indicator \"" + jsonText(s.value("indicatorName", Json())) +
                   "\", which this version cannot evaluate.");
      }
    }
  }
  const auto reasons = map.find("strategy_reasons");
  if (reasons == map.end() || !reasons->is_array()) return;
  for (const Json& entry : *reasons) {
    for (const Json& composite : entry.value("value", Json::array())) {
      const Json children = composite.value("children", Json::object());
      for (auto it = children.begin(); it != children.end(); ++it) {
        const std::string name = it.value().value("name", std::string());
        if (!AtomicConditionFactory::isBuiltCondition(name)) {
          refuseWith("The translated strategy needs the condition \"" + name + "\", which this version cannot evaluate.");
        }
      }
    }
  }
}

PineScriptTranspiler::MapOutcome buildMapOrRefuse(std::string_view script, const PineScriptTranspileOptions& options) {
  using MapOutcome = PineScriptTranspiler::MapOutcome;
  const PineScriptOptimizationResult optimized = PineScriptOptimizer::optimize(script);
  const PineScriptMetadata& md = optimized.metadata;
  const std::vector<CodeLine> lines = codeLines(optimized.optimizedScript);
  // Comments and the contents of strings are not code: a "for" in either is no loop.
  const std::string bare = joinBare(lines);
  const auto refuse = [](std::string reason) { return MapOutcome{std::nullopt, std::move(reason), {}}; };

  if (loopRegex().hasMatch(bare)) return refuse("The script uses a loop (for or while).");
  if (arrayRegex().hasMatch(bare)) return refuse("The script uses arrays or matrices.");
  if (securityRegex().hasMatch(bare)) return refuse("The script requests data of another symbol or timeframe.");
  static const Regex otherRequest("\\brequest\\.[a-zA-Z_]++");
  if (auto m = otherRequest.firstMatch(bare)) {
    return refuse("The script requests outside data (\"" + std::string(m->group(0)) + "\"), which the import cannot translate.");
  }
  // Risk rules change what orders do (an entry against allowed directions only closes).
  static const Regex riskRule("\\bstrategy\\.risk\\.[a-zA-Z_]++");
  if (auto m = riskRule.firstMatch(bare)) {
    return refuse("The script sets a risk rule (\"" + std::string(m->group(0)) + "\"), which the import cannot translate.");
  }
  for (const CodeLine& line : lines) {
    if (functionDefRegex().hasMatch(line.bare)) return refuse("The script defines its own functions.");
  }
  const std::string lower = toLowerAscii(bare);
  if (!contains(lower, "strategy.entry") && !contains(lower, "strategy.order")) {
    return refuse("The script places no orders (no strategy.entry or strategy.order call).");
  }

  const Names names(lines);
  IndicatorMap indicators;
  std::int64_t nextId = 100;
  for (const CodeLine& line : lines) {
    std::vector<Extracted> found = parseIndicatorDefinition(line.code, nextId, names);
    nextId += static_cast<std::int64_t>(found.size());
    for (Extracted& e : found) {
      bool replaced = false;
      for (auto& [name, existing] : indicators) {
        if (name == e.variableName) {
          existing = e;
          replaced = true;
          break;
        }
      }
      if (!replaced) indicators.emplace_back(e.variableName, e);
    }
  }
  // No indicator is needed: conditions on prices and numbers translate alone, and a condition on
  // anything else is refused by the name it reads.

  std::vector<std::string> untranslated;
  const std::map<std::string, std::string> declaration = declarationArguments(lines);
  refuseDeclaredBehaviour(declaration, names);
  const std::string epic = options.epic ? *options.epic : std::string("EURUSD");
  // Exit distances are priced in the instrument's pips.
  const double pipSize = CurrencyInference::inferPipSize(epic, std::nullopt);
  ConditionTranslator translator(indicators, names);
  Orders orders = translateOrders(lines, translator, names, pipSize, untranslated);
  if (orders.buy.conditions.empty() && orders.sell.conditions.empty()) {
    return refuse("No entry condition could be translated.");
  }
  const Costs costs = declaredCosts(declaration, names, untranslated);

  // An indicator no condition reads plays no part; one this build cannot evaluate is left out.
  IndicatorMap kept;
  for (const auto& [name, e] : indicators) {
    const auto kind = enumFromName<IndicatorName>(e.indicatorName);
    if (translator.referencedIds.count(e.id) == 0 && (!kind || !canCreateIndicator(*kind))) {
      untranslated.push_back("The indicator \"" + name + "\" (" + e.indicatorName +
                             ") is not used by any order and cannot be evaluated by this version; it is left out.");
      continue;
    }
    kept.emplace_back(name, e);
  }

  // The declared size, unless an entry states its own quantity, which Pine counts in contracts.
  std::string sizeType = orderSizeType(declaration);
  double defaultSize = 1.0;
  if (const auto it = declaration.find("default_qty_value"); it != declaration.end()) {
    const auto v = names.number(it->second);
    if (!v || !(v->get<double>() > 0)) {
      return refuse("The order size \"" + it->second + "\" is not a number the import can resolve.");
    }
    defaultSize = v->get<double>();
  } else if (sizeType != "contracts") {
    return refuse("The order size type \"" + declaration.at("default_qty_type") +
                  "\" is declared without a default_qty_value.");
  }
  const bool buyQty = orders.buy.present && orders.buy.ticket.quantity.has_value();
  const bool sellQty = orders.sell.present && orders.sell.ticket.quantity.has_value();
  if ((buyQty || sellQty) && sizeType != "contracts") {
    if ((orders.buy.present && !buyQty) || (orders.sell.present && !sellQty)) {
      return refuse("One entry states its quantity in contracts while the other is sized by \"" +
                    declaration.at("default_qty_type") + "\", which the import cannot translate.");
    }
    sizeType = "contracts";
  }
  for (EntrySide* side : {&orders.buy, &orders.sell}) {
    if (side->present && !side->ticket.quantity) side->ticket.quantity = defaultSize;
  }

  const double contractSize = orders.buy.present ? *orders.buy.ticket.quantity : *orders.sell.ticket.quantity;
  Json map = Json::object();
  std::string id("pinescript_");
  id += microsecondsNow();
  map["id"] = options.strategyId ? *options.strategyId : id;
  map["name"] = md.strategyName && !md.strategyName->empty() ? *md.strategyName : "PineScript Transpiled Strategy";
  map["epic"] = epic;
  map["resolutions"] = Json::array({std::string(enumName(options.resolution.value_or(Resolution::MINUTE)))});
  map["max_consecutive_loss"] = 3;
  map["contract_size"] = contractSize;
  map["author_id"] = options.userId ? *options.userId : std::string();
  map["status"] = "stopped";
  map["price_domain"] = "mid";
  Json settings = Json::array();
  for (const auto& [name, e] : kept) settings.push_back(settingMap(e));
  map["indicator_settings"] = std::move(settings);

  // One ticket per distinct side: a stop or target only where the script sets one.
  const auto ticketMap = [](const std::string& ticketId, const std::string& name, const SideTicket& t) {
    Json ticket = Json::object();
    ticket["id"] = ticketId;
    ticket["name"] = name;
    ticket["contract_size"] = *t.quantity;
    ticket["stop_loss_type"] = t.stopPips ? "fixedPips" : "none";
    ticket["fixed_stop_loss_pips"] = t.stopPips.value_or(0.0);
    ticket["take_profit_type"] = t.targetPips ? "fixedPips" : "none";
    ticket["fixed_take_profit_pips"] = t.targetPips.value_or(0.0);
    return ticket;
  };
  Json tickets = Json::array();
  const EntrySide& first = orders.buy.present ? orders.buy : orders.sell;
  tickets.push_back(ticketMap("default", "Default Ticket", first.ticket));
  std::string sellTicket = "default";
  if (orders.buy.present && orders.sell.present && !(orders.buy.ticket == orders.sell.ticket)) {
    sellTicket = "short";
    tickets.push_back(ticketMap("short", "Short Ticket", orders.sell.ticket));
  }

  Json properties = Json::object();
  double capital = 1000000.0;  // Pine's default
  if (const auto it = declaration.find("initial_capital"); it != declaration.end()) {
    const auto v = names.number(it->second);
    if (!v || !(v->get<double>() > 0)) {
      return refuse("The initial capital \"" + it->second + "\" is not a number the import can resolve.");
    }
    capital = v->get<double>();
  }
  properties["initial_capital"] = capital;
  properties["pyramiding"] = 0;
  properties["commission"] = costs.commission;
  properties["commission_type"] = costs.commissionType;
  properties["slippage"] = costs.slippage;
  properties["order_size_type"] = sizeType;
  properties["default_deal_ticket_id"] = "default";
  properties["deal_tickets"] = std::move(tickets);
  map["properties"] = std::move(properties);

  Json reasons = Json::array();
  if (!orders.buy.conditions.empty()) reasons.push_back(entryReason(true, orders.buy.conditions, "default"));
  if (!orders.sell.conditions.empty()) reasons.push_back(entryReason(false, orders.sell.conditions, sellTicket));
  for (const Json& close : orders.closes) reasons.push_back(close);
  map["strategy_reasons"] = std::move(reasons);
  return {std::move(map), {}, std::move(untranslated)};
}

}  // namespace

PineScriptTranspileResult PineScriptTranspileResult::success(StrategyByMarket strategy,
                                                            std::vector<std::string> untranslated) {
  PineScriptTranspileResult r;
  r.strategy_ = std::move(strategy);
  r.untranslated_ = std::move(untranslated);
  return r;
}

PineScriptTranspileResult PineScriptTranspileResult::fallback(std::string reason) {
  PineScriptTranspileResult r;
  r.reason_ = std::move(reason);
  return r;
}

PineScriptTranspiler::MapOutcome PineScriptTranspiler::buildStrategyMap(std::string_view script,
                                                                        const PineScriptTranspileOptions& options) {
  try {
    return buildMapOrRefuse(script, options);
  } catch (Refusal& r) {
    return {std::nullopt, std::move(r.reason), {}};
  }
}

PineScriptTranspileResult PineScriptTranspiler::tryTranspile(std::string_view script,
                                                            const PineScriptTranspileOptions& options) {
  try {
    MapOutcome built = buildStrategyMap(script, options);
    if (!built.map) return PineScriptTranspileResult::fallback(std::move(built.reason));
    const StrategyValidationResult checked = StrategyValidator::validate(*built.map);
    if (!checked.isValid) {
      return PineScriptTranspileResult::fallback("The translated strategy did not pass validation: " +
                                                 checked.errors.front());
    }
    requireEvaluable(checked.correctedStrategy);
    return PineScriptTranspileResult::success(StrategyByMarket::fromMap(checked.correctedStrategy),
                                              std::move(built.untranslated));
  } catch (Refusal& r) {
    return PineScriptTranspileResult::fallback(std::move(r.reason));
  } catch (const InputLimitError& e) {
    return PineScriptTranspileResult::fallback(e.what());
  } catch (const RegexLimitError&) {
    return PineScriptTranspileResult::fallback("The script is too tangled to scan for a translation.");
  } catch (const std::exception& e) {
    return PineScriptTranspileResult::fallback(std::string("The translated strategy could not be read: ") + e.what());
  }
}

}  // namespace zedevid
