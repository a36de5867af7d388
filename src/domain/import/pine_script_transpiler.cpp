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
const Regex& qtyTypeRegex() {
  static const Regex r("default_qty_type\\s*+=\\s*+([a-zA-Z_][a-zA-Z0-9_\\.]*+)");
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
class Names {
 public:
  Names(const std::vector<CodeLine>& lines, const Json& inputs) : inputs_(inputs) {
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
    text = trim(text);
    if (auto i = tryParseInt(text)) return Json(*i);
    if (!text.empty()) {
      if (auto d = tryParseDouble(text)) {
        if (std::isfinite(*d)) return Json(*d);
      }
    }
    if (equalsIgnoreCaseAscii(text, "true")) return Json(true);
    if (equalsIgnoreCaseAscii(text, "false")) return Json(false);
    if (depth > 8) return std::nullopt;
    const auto it = inputs_.find(text);
    if (it != inputs_.end()) {
      // input.int(defval = 20, ...) keeps the argument name in the raw default.
      if (it->is_string()) {
        static const Regex defval("^defval\\s*+=\\s*+(.*)$");
        if (auto m = defval.firstMatch(it->get<std::string>())) return value(m->group(1), depth + 1);
      }
      return *it;
    }
    if (auto d = definition(text)) return value(*d, depth + 1);
    return std::nullopt;
  }

  std::optional<Json> number(std::string_view text) const {
    auto v = value(text);
    if (v && v->is_number()) return v;
    return std::nullopt;
  }

  // The candle source a word or an alias of one stands for.
  std::optional<std::string> source(std::string_view text, int depth = 0) const {
    text = trim(text);
    if (isCandleSourceWord(text)) return std::string(text);
    if (depth > 8) return std::nullopt;
    const auto it = inputs_.find(text);
    if (it != inputs_.end()) {
      if (!it->is_string()) return std::nullopt;
      std::string raw = it->get<std::string>();
      static const Regex defval("^defval\\s*+=\\s*+(.*)$");
      if (auto m = defval.firstMatch(raw)) raw = std::string(m->group(1));
      return source(raw, depth + 1);
    }
    if (auto d = definition(text)) return source(*d, depth + 1);
    return std::nullopt;
  }

 private:
  const Json& inputs_;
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

Json cutToInteger(const Json& v) {
  if (v.is_number_float()) return static_cast<std::int64_t>(v.get<double>());
  return v;
}

// The definition line's indicators. Each call must be the whole expression: a call inside a larger
// expression (a difference of two averages, a "tema") is a different value. Lengths and sources
// must resolve; a default in their place would be a different strategy.
std::vector<Extracted> parseIndicatorDefinition(std::string_view line, std::int64_t id, const Names& names) {
  const auto m = definitionRegex().firstMatch(line);
  if (!m) return {};
  const bool tuple = m->matched(1);
  const std::vector<std::string> targets = tuple ? tupleNames(m->group(1)) : std::vector<std::string>{};
  const std::string single = tuple ? std::string() : std::string(trim(m->group(2)));
  const std::string_view expr = trim(m->group(3));

  struct Pattern {
    std::string_view kind;
    Regex regex;
  };
  static const std::vector<Pattern> kPatterns = [] {
    std::vector<Pattern> p;
    p.push_back({"ema", Regex("^(?:ta\\.)?ema\\s*+\\(([^,()]++),([^,()]++)\\)$")});
    p.push_back({"sma", Regex("^(?:ta\\.)?sma\\s*+\\(([^,()]++),([^,()]++)\\)$")});
    p.push_back({"rsi", Regex("^(?:ta\\.)?rsi\\s*+\\(([^,()]++),([^,()]++)\\)$")});
    p.push_back({"atr", Regex("^(?:ta\\.)?atr\\s*+\\(([^,()]++)\\)$")});
    p.push_back({"macd", Regex("^(?:ta\\.)?macd\\s*+\\(([^,()]++),([^,()]++),([^,()]++),([^,()]++)\\)$")});
    p.push_back({"supertrend", Regex("^(?:ta\\.)?supertrend\\s*+\\(([^,()]++),([^,()]++)\\)$")});
    p.push_back({"bb", Regex("^(?:ta\\.)?bb\\s*+\\(([^,()]++),([^,()]++),([^,()]++)\\)$")});
    p.push_back({"vwap", Regex("^(?:ta\\.)?vwap(?:\\s*+\\(\\s*+[^)]*+\\))?$")});
    return p;
  }();

  for (const Pattern& p : kPatterns) {
    const bool needsSingle = p.kind == "ema" || p.kind == "sma" || p.kind == "rsi" || p.kind == "atr" || p.kind == "vwap";
    const bool needsTuple = p.kind == "macd" || p.kind == "bb";
    if (needsSingle && tuple) continue;
    if (needsTuple && !tuple) continue;
    const auto g = p.regex.firstMatch(expr);
    if (!g) continue;
    const auto number = [&](std::size_t group) {
      const std::string_view text = trim(g->group(group));
      auto v = names.number(text);
      if (!v) {
        refuseWith("The value \"" + std::string(text) + "\" in \"" + std::string(line) +
                   "\" is not a number the import can resolve.");
      }
      return *v;
    };
    const auto source = [&](std::size_t group) {
      const std::string_view text = trim(g->group(group));
      auto v = names.source(text);
      if (!v) {
        refuseWith("The source \"" + std::string(text) + "\" in \"" + std::string(line) + "\" is not a candle source.");
      }
      return *v;
    };
    const auto closeOnly = [&](std::size_t group, std::string_view what) {
      if (source(group) != "close") {
        refuseWith(std::string("The ") + std::string(what) + " in \"" + std::string(line) +
                   "\" reads a source other than close, which the import cannot carry over.");
      }
    };
    auto one = [&](std::string variable, std::string indicator, std::string curve, std::vector<Extracted::Input> in) {
      return Extracted{id, std::move(variable), std::move(indicator), std::move(in), std::move(curve)};
    };
    if (p.kind == "ema" || p.kind == "sma") {
      const std::string src = source(1);
      const Json period = number(2);
      // "length" and a typed "source" are the titles the average itself reads.
      return {one(single, p.kind == "ema" ? "exponentialMovingAverage" : "simpleMovingAverage",
                  p.kind == "ema" ? "EMA" : "SMA", {{"period", period}, {"source", src}, {"length", period}})};
    }
    if (p.kind == "rsi") {
      const std::string src = source(1);
      const Json length = number(2);
      return {one(single, "relativeStrengthIndex", "RSI", {{"rsiLength", length}, {"source", src}, {"candleSource", src}})};
    }
    if (p.kind == "atr") {
      const Json period = number(1);
      return {one(single, "atr", "ATR", {{"period", period}, {"length", period}})};
    }
    if (p.kind == "macd") {
      closeOnly(1, "MACD");
      const std::vector<Extracted::Input> in{
          {"fastLength", number(2)}, {"slowLength", number(3)}, {"signalSmoothing", number(4)}};
      const std::string first = targets.empty() ? std::string() : targets[0];
      const std::string second = targets.size() >= 2 ? targets[1] : std::string("signalLine");
      return {one(first, "macd", "MACD", in), one(second, "macd", "Signal", in)};
    }
    if (p.kind == "supertrend") {
      const std::string variable = !tuple ? single : (!targets.empty() ? targets[0] : std::string("supertrend"));
      return {one(variable, "superTrend", "Up Trend", {{"factor", number(1)}, {"atrPeriod", number(2)}})};
    }
    if (p.kind == "bb") {
      closeOnly(1, "Bollinger Bands");
      const std::vector<Extracted::Input> in{{"length", cutToInteger(number(2))}, {"stdDev", cutToInteger(number(3))}};
      const std::string basis = targets.empty() ? std::string() : targets[0];
      const std::string upper = targets.size() >= 2 ? targets[1] : std::string("upper");
      const std::string lower = targets.size() >= 3 ? targets[2] : std::string("lower");
      return {one(basis, "bollingerBands", "basis", in), one(upper, "bollingerBands", "upper", in),
              one(lower, "bollingerBands", "lower", in)};
    }
    return {one(single, "rollingVwap", "VWAP", {{"rvwapLength", Json(std::int64_t{60})}})};
  }
  return {};
}

using IndicatorMap = std::vector<std::pair<std::string, Extracted>>;

const Extracted* findIndicator(const IndicatorMap& indicators, std::string_view name) {
  for (const auto& [n, e] : indicators) {
    if (n == name) return &e;
  }
  return nullptr;
}

// ---- Conditions ----

// The index of the ")" that closes the "(" at `open`, or npos.
std::size_t closingParen(std::string_view text, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) return i;
  }
  return std::string_view::npos;
}

// Removes parentheses that enclose the whole clause, one pair at a time: only a "(" whose own ")"
// is the clause's last character encloses it ("(a) > (b)" and "(f(a) and b" stay whole).
std::string_view stripEnclosing(std::string_view clause) {
  clause = trim(clause);
  while (clause.size() >= 2 && clause.front() == '(' && closingParen(clause, 0) == clause.size() - 1) {
    clause = trim(clause.substr(1, clause.size() - 2));
  }
  return clause;
}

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

 private:
  void clause(std::string_view c, std::vector<Json>& out, int depth) const {
    if (identifierRegex().hasMatch(c)) {
      if (names_.isUnstable(c)) {
        refuseWith("The condition \"" + std::string(c) + "\" is assigned more than once or inside a block.");
      }
      const auto definition = names_.definition(c);
      if (!definition || depth > 8) refuseWith("The condition \"" + std::string(c) + "\" cannot be translated.");
      translate(*definition, out, depth + 1);
      return;
    }
    // Entries are only taken without an open deal: the "NO Deal" block says so already.
    static const Regex flat("^strategy\\.position_size\\s*+==\\s*+0(?:\\.0*+)?$");
    if (flat.hasMatch(c)) return;
    static const Regex open("^strategy\\.position_size\\s*+(>|<|!=)\\s*+0(?:\\.0*+)?$");
    if (auto m = open.firstMatch(c); m && closing) {
      const std::string_view op = m->group(1);
      if (op == "!=" || (op == ">" && *closing == "BUY") || (op == "<" && *closing == "SELL")) return;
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
    refuseWith("The condition \"" + std::string(c) + "\" cannot be translated.");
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

std::vector<std::string> splitArguments(std::string_view args) {
  std::vector<std::string> out;
  int depth = 0;
  char quote = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const char c = args[i];
    if (quote != 0) {
      if (c == '\\') {
        ++i;
      } else if (c == quote) {
        quote = 0;
      }
      continue;
    }
    if (c == '"' || c == '\'') quote = c;
    if (c == '(' || c == '[') ++depth;
    if (c == ')' || c == ']') --depth;
    if (c == ',' && depth == 0) {
      out.emplace_back(trim(args.substr(start, i - start)));
      start = i + 1;
    }
  }
  const std::string_view last = trim(args.substr(start));
  if (!last.empty() || !out.empty()) out.emplace_back(last);
  return out;
}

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

Json entryReason(bool buy, const std::vector<Json>& conditions) {
  const std::string side = buy ? "buy" : "sell";
  Json value = Json::array();
  value.push_back(logicComposite(side, conditions));
  value.push_back(fullTimeComposite(side));
  value.push_back(directionComposite(side + "_nodeal_comp", "NO Deal", "NO_DEAL"));
  Json entry = Json::object();
  entry["key"] = reasonKey(side + "_reason", buy ? "PineScript Buy Signal" : "PineScript Sell Signal", side);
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

// Pine sizes orders in contracts unless the declaration says otherwise.
std::string orderSizeType(const std::vector<CodeLine>& lines) {
  for (const CodeLine& l : lines) {
    const auto m = qtyTypeRegex().firstMatch(l.code);
    if (!m) continue;
    const std::string_view t = m->group(1);
    if (t == "strategy.fixed") return "contracts";
    if (t == "strategy.percent_of_equity") return "percentOfEquity";
    if (t == "strategy.cash") return "usd";
    refuseWith("The order size type \"" + std::string(t) + "\" cannot be translated.");
  }
  return "contracts";
}

// The conditions and close reasons the orders of the script give.
struct Orders {
  std::vector<Json> buy;
  std::vector<Json> sell;
  Json closes = Json::array();
};

Orders translateOrders(const std::vector<CodeLine>& lines, const ConditionTranslator& translator,
                       std::vector<std::string>& untranslated) {
  Orders o;
  bool hasLong = false;
  bool hasShort = false;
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
  for (const OrderCall& call : calls) {
    if (call.kind != "entry" && call.kind != "order") continue;
    const std::string direction = argument(call, 1, "direction");
    if (direction != "strategy.long" && direction != "strategy.short") {
      refuseWith("The order \"" + call.text + "\" has a direction the import cannot read.");
    }
    for (const char* key : {"qty", "stop", "limit", "oca_name"}) {
      if (call.named.count(key) > 0) {
        refuseWith("The order \"" + call.text + "\" sets \"" + key + "\", which the import cannot translate.");
      }
    }
    const bool isLong = direction == "strategy.long";
    std::vector<Json>& side = isLong ? o.buy : o.sell;
    if (!side.empty()) refuseWith("The script has several entry orders for one direction.");
    side = conditionsOf(call, "enter");
    (isLong ? hasLong : hasShort) = true;
    if (call.kind == "order") reverses = false;
    entrySide[unquote(argument(call, 0, "id"))] = isLong;
  }

  int closeCount = 0;
  for (const OrderCall& call : calls) {
    if (call.kind == "close" || call.kind == "close_all") {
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
      ++closeCount;
      const std::string id = "close_reason_" + std::to_string(closeCount);
      o.closes.push_back(closeReason(id, "PineScript Close " + std::to_string(closeCount),
                                     conditionsOf(call, "close", direction), direction));
    } else if (call.kind == "exit") {
      if (call.named.count("loss") > 0 || call.named.count("profit") > 0 || call.named.count("trail_points") > 0 ||
          call.named.count("trail_offset") > 0) {
        refuseWith("The order \"" + call.text +
                   "\" measures its exits in ticks of the chart's symbol, whose size the import does not know.");
      }
      untranslated.push_back("\"" + call.text +
                             "\": its price levels are not translated; the trades keep the default ticket's stop "
                             "and target.");
    } else if (call.kind == "cancel" || call.kind == "cancel_all") {
      untranslated.push_back("\"" + call.text + "\": cancelling orders is not translated.");
    }
  }
  // An entry against an open position first closes it.
  if (hasLong && hasShort && reverses) {
    o.closes.push_back(closeReason("reverse_long_reason", "PineScript Reverse Long", o.sell, "BUY"));
    o.closes.push_back(closeReason("reverse_short_reason", "PineScript Reverse Short", o.buy, "SELL"));
  }
  return o;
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
  for (const CodeLine& line : lines) {
    if (functionDefRegex().hasMatch(line.bare)) return refuse("The script defines its own functions.");
  }
  const std::string lower = toLowerAscii(bare);
  if (!contains(lower, "strategy.entry") && !contains(lower, "strategy.order")) {
    return refuse("The script places no orders (no strategy.entry or strategy.order call).");
  }

  const Names names(lines, md.inputs);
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
  if (indicators.empty()) return refuse("The script defines none of the indicators that can be translated.");

  std::vector<std::string> untranslated;
  ConditionTranslator translator(indicators, names);
  const Orders orders = translateOrders(lines, translator, untranslated);
  if (orders.buy.empty() && orders.sell.empty()) return refuse("No entry condition could be translated.");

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

  const std::string sizeType = orderSizeType(lines);
  const double contractSize = md.defaultQtyValue.value_or(1.0);
  Json map = Json::object();
  std::string id("pinescript_");
  id += microsecondsNow();
  map["id"] = options.strategyId ? *options.strategyId : id;
  map["name"] = md.strategyName && !md.strategyName->empty() ? *md.strategyName : "PineScript Transpiled Strategy";
  map["epic"] = options.epic ? *options.epic : std::string("EURUSD");
  map["resolutions"] = Json::array({std::string(enumName(options.resolution.value_or(Resolution::MINUTE)))});
  map["max_consecutive_loss"] = 3;
  map["contract_size"] = contractSize;
  map["author_id"] = options.userId ? *options.userId : std::string();
  map["status"] = "stopped";
  map["price_domain"] = "mid";
  Json settings = Json::array();
  for (const auto& [name, e] : kept) settings.push_back(settingMap(e));
  map["indicator_settings"] = std::move(settings);

  Json ticket = Json::object();
  ticket["id"] = "default";
  ticket["name"] = "Default Ticket";
  ticket["contract_size"] = contractSize;
  ticket["stop_loss_type"] = "atrBands";
  ticket["fixed_stop_loss_pips"] = 50.0;
  ticket["take_profit_type"] = "atrBands";
  ticket["fixed_take_profit_pips"] = 75.0;
  Json properties = Json::object();
  properties["initial_capital"] = md.initialCapital.value_or(10000.0);
  properties["pyramiding"] = md.pyramiding.value_or(0);
  properties["commission"] = md.commissionValue.value_or(0.04);
  properties["commission_type"] = "percent";
  properties["slippage"] = md.slippage.value_or(2);
  properties["order_size_type"] = sizeType;
  properties["default_deal_ticket_id"] = "default";
  properties["deal_tickets"] = Json::array({std::move(ticket)});
  map["properties"] = std::move(properties);

  Json reasons = Json::array();
  if (!orders.buy.empty()) reasons.push_back(entryReason(true, orders.buy));
  if (!orders.sell.empty()) reasons.push_back(entryReason(false, orders.sell));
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
