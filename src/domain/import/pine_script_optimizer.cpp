/*
 * Shrinks a Pine Script listing to its trading logic and writes a prompt around the result. The
 * listing is cut out of the surrounding text, its line breaks are made uniform, and its metadata
 * is read before anything is removed, so titles and inputs are still reported when their lines go.
 * Visual calls, banners and repeated blank lines are then dropped line by line, and pruneDeadCode
 * removes assignments that no order or branch depends on. The prompt is built from the stored
 * metadata and shortened script alone. The optimizer keeps no state between calls apart from its
 * compiled patterns.
 */
#include "domain/import/pine_script_optimizer.h"

#include <cstdlib>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "domain/core/number_text.h"
#include "domain/core/regex.h"
#include "domain/core/text.h"
#include "domain/import/pine_text.h"
#include "domain/validation/input_limits.h"

namespace zedevid {
namespace {

using Opts = Regex::Options;
constexpr Opts kCi{true, false, false};

// Patterns are compiled once and shared; each is written so that one attempt never rescans what it
// has passed (possessive runs where the original gave back characters that the next item refuses).
const Regex& headerTail() {
  // The "(" belongs to the match, so prose such as "strategy for gold" is not taken for a
  // declaration.
  static const Regex r("^(?:strategy|indicator|study)\\s*\\(", kCi);
  return r;
}
const Regex& versionRegex() {
  static const Regex r("//\\s*@version\\s*=\\s*(\\d+)", kCi);
  return r;
}
const Regex& orderCallRegex() {
  static const Regex r("\\bstrategy\\.(?:entry|exit|close|order)\\s*\\(", kCi);
  return r;
}
const Regex& indicatorCallRegex() {
  // Names after "ta." match without a bracket, while a bare crossover or crossunder counts only as
  // a call.
  static const Regex r(
      "\\b(?:ta\\.(?:crossover|crossunder|ema|sma|rsi|macd|supertrend|atr|bb|stoch|vwap)|(?:crossover|crossunder)\\s*\\()",
      kCi);
  return r;
}
const Regex& visualCallRegex() {
  // The call must open the line. "p = plot(close)" is no match here; it is an assignment, which
  // pruneDeadCode drops when p is not used.
  static const Regex r(
      "^\\s*+(?:plot|plotshape|plotchar|plotcandle|plotbar|plotarrow|bgcolor|barcolor|fill|hline|alert|alertcondition|"
      "table\\.[a-zA-Z0-9_]+|label\\.new|line\\.new|box\\.new)\\s*\\(",
      kCi);
  return r;
}
const Regex& bannerRegex() {
  // Needs a comment made of four or more rule characters and nothing else: "// =====" matches, "//
  // ---- Entry ----" has words and stays.
  static const Regex r("^\\s*+//\\s*+[-=*~#]{4,}+\\s*$");
  return r;
}
const Regex& titleRegex() {
  // Reads a title given as the first argument: group 1 when it is in double quotes, group 2 when
  // in single quotes. An escaped quote does not end it, and its backslash stays in the name.
  static const Regex r(
      "(?:strategy|indicator)\\s*\\(\\s*(?:\"([^\"\\\\]*+(?:\\\\.[^\"\\\\]*+)*+)\"|'([^'\\\\]*+(?:\\\\.[^'\\\\]*+)*+)')",
      kCi);
  return r;
}
const Regex& declarationTitleRegex() {
  // The word boundary keeps "shorttitle" from matching: strategy(shorttitle="A", title="Trend")
  // gives Trend. The search cannot pass a bracket, so it stays within the declaration's own
  // arguments.
  static const Regex r(
      "(?:strategy|indicator)\\s*+\\([^()]*?\\btitle\\s*+=\\s*+(?:\"([^\"\\\\]*+(?:\\\\.[^\"\\\\]*+)*+)\"|'([^'\\\\]*+(?:\\\\.[^'\\\\]*+)*+)')",
      kCi);
  return r;
}
const Regex& capitalRegex() {
  static const Regex r("initial_capital\\s*=\\s*([0-9]+(?:\\.[0-9]+)?)", kCi);
  return r;
}
const Regex& pyramidingRegex() {
  static const Regex r("pyramiding\\s*=\\s*([0-9]+)", kCi);
  return r;
}
const Regex& commissionRegex() {
  static const Regex r("commission_value\\s*=\\s*([0-9]+(?:\\.[0-9]+)?)", kCi);
  return r;
}
const Regex& slippageRegex() {
  static const Regex r("slippage\\s*=\\s*([0-9]+)", kCi);
  return r;
}
const Regex& defaultQtyRegex() {
  static const Regex r("default_qty_value\\s*=\\s*([0-9]+(?:\\.[0-9]+)?)", kCi);
  return r;
}
// An input's declaration up to its "(": an optional "var" and type keyword, the name and the call.
const Regex& inputRegex() {
  // The match ends on the "(", and extractMetadata relies on this when it takes end() - 1 as the
  // bracket's place. In 'int len = input.int(14, "Length")' group 1 is "len".
  static const Regex r(
      "^\\s*+(?:(?:var|varip)\\s++)?(?:(?:int|float|bool|string|color)\\s++)?([a-zA-Z_][a-zA-Z0-9_]*+)\\s*+=\\s*+"
      "input(?:\\.[a-zA-Z]++)?\\s*+\\(",
      kCi);
  return r;
}

// The default an input call states: its "defval" argument wherever it stands, else its first
// argument given by position ("input(title=..., defval=9)" defaults to 9, not to the title).
std::optional<std::string> inputDefaultText(std::string_view line, std::size_t open) {
  const std::size_t close = pine_text::closingParen(line, open);
  if (close == std::string_view::npos) {
    // An unclosed call (a stray quote): its text up to the first "," or ")".
    // A call continued on the next lines: its defval on this line, else its first argument when
    // that is no named one; else nothing is known of it here.
    const std::string_view rest = line.substr(open + 1);
    for (const std::string& a : pine_text::splitArguments(rest)) {
      if (auto named = pine_text::namedArgument(a); named && named->name == "defval") return named->value;
    }
    // When neither "," nor ")" follows, the whole rest of the line is taken: "len = input.int(14,"
    // and "len = input.int(14" both give "14".
    const std::string_view first = trim(rest.substr(0, rest.find_first_of(",)")));
    if (first.empty() || pine_text::namedArgument(first)) return std::nullopt;
    return std::string(first);
  }
  const std::string_view args = line.substr(open + 1, close - open - 1);
  std::optional<std::string> positional;
  for (const std::string& a : pine_text::splitArguments(args)) {
    if (auto named = pine_text::namedArgument(a)) {
      // A named defval wins even after an argument by position, so the loop cannot stop at the
      // first of those.
      if (named->name == "defval") return named->value;
      continue;
    }
    if (!positional && !a.empty()) positional = a;
  }
  return positional;
}

// One line's assignment: its target names and the expression.
struct Assignment {
  // Several names when a tuple is unpacked, as in "[m, s, h] = ta.macd(...)", otherwise one.
  std::vector<std::string> targets;
  std::string expression;
};

std::optional<Assignment> parseAssignment(std::string_view line) {
  // Group 1 keeps the blanks inside the brackets; the names are trimmed below, as they would be.
  static const Regex r(
      "^\\s*+(?:var\\s++|varip\\s++)?(?:\\[([a-zA-Z0-9_,\\s]++)\\]|([a-zA-Z_][a-zA-Z0-9_]*+))\\s*+[:=]++\\s*+(.*)$");
  const auto m = r.firstMatch(line);
  if (!m) return std::nullopt;
  Assignment a;
  if (m->matched(1)) {
    for (const std::string& name : split(m->group(1), ",")) a.targets.emplace_back(trim(name));
  } else {
    a.targets.emplace_back(trim(m->group(2)));
  }
  a.expression = std::string(m->group(3));
  return a;
}

std::size_t countChar(std::string_view text, char c) {
  std::size_t n = 0;
  for (const char x : text) n += x == c ? 1 : 0;
  return n;
}

std::string normalisedBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both "\r\n" and a lone "\r" become one "\n", so "a\r\nb\rc" gives three lines. Later steps
    // split at "\n" only.
    if (text[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

Json inputDefault(std::string_view raw) {
  // Whole numbers are tried before reals, so "14" stays the integer 14 and "1.5" becomes a real.
  // Quoted text loses its quotes, and an expression such as "close" is kept as text.
  if (auto i = tryParseInt(raw)) return *i;
  if (auto d = tryParseDouble(raw)) return *d;
  if (equalsIgnoreCaseAscii(raw, "true")) return true;
  if (equalsIgnoreCaseAscii(raw, "false")) return false;
  // The length test keeps a single quote character from counting as both the opening and the
  // closing one.
  if (raw.size() >= 2 && ((raw.front() == '"' && raw.back() == '"') || (raw.front() == '\'' && raw.back() == '\''))) {
    return std::string(raw.substr(1, raw.size() - 2));
  }
  return std::string(raw);
}

void checkListing(std::string_view text) {
  // Called by the public entries that take free text, before trimming or pattern matching.
  // extractMetadata and pruneDeadCode do not check the size themselves.
  input_limits::checkSize("The Pine Script listing", text.size(), input_limits::kPineScriptBytes);
}

std::string extractRaw(std::string_view text) {
  const std::string_view t = trim(text);
  if (t.empty()) return std::string(t);
  // A fenced block comes first, then the version comment, then a declaration at a line start;
  // without any of them the whole trimmed text is the script. For the last two, prose before the
  // start is cut off but text after the script stays.
  if (auto fenced = pine_text::pineFence(t)) return std::string(trim(*fenced));
  std::size_t start = t.find("//@version");
  if (start == std::string_view::npos) {
    const auto header = pine_text::findAtLineStart(t, headerTail());
    if (!header) return std::string(t);
    start = header->lineStart;
  }
  return std::string(trim(t.substr(start)));
}

}  // namespace

std::string PineScriptOptimizer::extractRawScript(std::string_view text) {
  checkListing(text);
  return extractRaw(text);
}

bool PineScriptOptimizer::isPineScript(std::string_view text) {
  checkListing(text);
  const std::string script = extractRaw(text);
  // Very short text is refused before any pattern is tried; the length is in UTF-16 units, not
  // bytes.
  if (utf16Length(script) < 15) return false;
  if (versionRegex().hasMatch(script)) return true;
  if (pine_text::findAtLineStart(script, headerTail())) return true;
  // Without a version or declaration the evidence must be stronger: an order call alone is enough,
  // an indicator call needs a ":" or "=" somewhere as well.
  const bool order = orderCallRegex().hasMatch(script);
  const bool indicator = indicatorCallRegex().hasMatch(script);
  const bool assign = script.find_first_of(":=") != std::string::npos;
  if (!order && !(indicator && assign)) return false;
  // A one-line question that quotes code is no script: 'How does strategy.entry("L",
  // strategy.long) work?' has an order call but ends in "?" and has no line break.
  if (script.find('\n') == std::string::npos && endsWith(script, "?")) return false;
  return true;
}

PineScriptMetadata PineScriptOptimizer::extractMetadata(std::string_view script) {
  PineScriptMetadata md;
  if (auto m = versionRegex().firstMatch(script)) {
    if (auto v = tryParseInt(m->group(1))) md.version = *v;
  }
  // A title given by position is preferred; the named form is searched only when there is none.
  if (auto m = titleRegex().firstMatch(script)) {
    md.strategyName = std::string(m->matched(1) ? m->group(1) : m->group(2));
  } else if (auto d = declarationTitleRegex().firstMatch(script)) {
    // The title may also be given by name anywhere in the declaration ("shorttitle" is another one).
    md.strategyName = std::string(d->matched(1) ? d->group(1) : d->group(2));
  }
  // A setting that is not stated stays absent rather than 0, and buildPrompt then leaves its line
  // out.
  auto real = [&](const Regex& r) -> std::optional<double> {
    if (auto m = r.firstMatch(script)) return tryParseDouble(m->group(1));
    return std::nullopt;
  };
  auto integer = [&](const Regex& r) -> std::optional<std::int64_t> {
    if (auto m = r.firstMatch(script)) return tryParseInt(m->group(1));
    return std::nullopt;
  };
  md.initialCapital = real(capitalRegex());
  md.commissionValue = real(commissionRegex());
  md.defaultQtyValue = real(defaultQtyRegex());
  md.pyramiding = integer(pyramidingRegex());
  md.slippage = integer(slippageRegex());

  const std::string lower = toLowerAscii(script);
  // Either pattern is enough. Both must be written in lower case, because they are looked for in
  // the lower-cased listing.
  struct Detection {
    std::string_view first;
    std::string_view second;
    std::string_view name;
  };
  static constexpr Detection kIndicators[] = {
      {"ta.ema(", "ema(", "EMA"},
      {"ta.sma(", "sma(", "SMA"},
      {"ta.rsi(", "rsi(", "RSI"},
      {"ta.macd(", "macd(", "MACD"},
      {"ta.bb(", "bb(", "Bollinger Bands"},
      {"ta.supertrend", "supertrend(", "SuperTrend"},
      {"ta.atr(", "atr(", "ATR"},
      {"ta.stoch(", "stoch(", "Stochastic"},
      {"ta.vwap", "vwap(", "VWAP"},
      {"ta.hma(", "hma(", "Hull Moving Average"},
      {"ta.kc(", "keltner", "Keltner Channels"},
      {"donchian", "", "Donchian Channels"},
      {"ta.wpr(", "wpr(", "Williams %R"},
      {"ta.mfi(", "mfi(", "MFI"},
      {"ta.obv", "obv(", "OBV"},
      {"ta.cci(", "cci(", "CCI"},
      {"halftrend", "", "HalfTrend"},
      {"rangefilter", "", "Range Filter"},
      {"utbot", "", "UT Bot Alerts"},
      {"wavetrend", "", "WaveTrend"},
  };
  // Results follow the order of the table, not of the script, and a name is added once however
  // often it occurs.
  for (const Detection& d : kIndicators) {
    if (contains(lower, d.first) || (!d.second.empty() && contains(lower, d.second))) {
      md.indicators.emplace_back(d.name);
    }
  }
  // A direction counts only when the script also places orders.
  if (contains(lower, "strategy.entry") || contains(lower, "strategy.order")) {
    if (contains(lower, "strategy.long")) md.signals.emplace_back("Long Entry");
    if (contains(lower, "strategy.short")) md.signals.emplace_back("Short Entry");
  }
  if (contains(lower, "strategy.close") || contains(lower, "strategy.exit")) {
    md.signals.emplace_back("Position Exit (SL/TP)");
  }
  if (contains(lower, "ta.crossover") || contains(lower, "crossover(")) md.signals.emplace_back("Crossover Signal");
  if (contains(lower, "ta.crossunder") || contains(lower, "crossunder(")) {
    md.signals.emplace_back("Crossunder Signal");
  }
  // A later line with the same name replaces the value in its first place; the index keeps that
  // linear for long listings.
  auto& inputs = md.inputs.get_ref<Json::object_t&>();
  std::unordered_map<std::string, std::size_t> position;
  for (const std::string& line : split(script, "\n")) {
    if (auto m = inputRegex().firstMatch(line)) {
      // end() - 1 is the index of the "(" that closes the match. An input whose default cannot be
      // told is left out.
      const std::optional<std::string> raw = inputDefaultText(line, m->end() - 1);
      if (!raw) continue;
      std::string name(m->group(1));
      Json value = inputDefault(trim(*raw));
      // The new index equals the present size, so position must be filled together with inputs.
      // With "len = input(9)" and later "len = input(21)", the second finds index 0 and len
      // becomes 21 in its first place.
      const auto [it, added] = position.emplace(name, inputs.size());
      if (added) {
        // The underlying vector's own functions append and index by place, skipping the ordered
        // map's search by key. Nothing here but position keeps keys unique.
        inputs.Container::emplace_back(std::move(name), std::move(value));
      } else {
        inputs.Container::operator[](it->second).second = std::move(value);
      }
    }
  }
  return md;
}

namespace {

// The line without its "//" comment (outside strings).
std::string_view optimizerCodeOf(std::string_view line) {
  std::string_view code = line;
  pine_text::forEachOutsideQuotes(line, [&](std::size_t i) {
    // A "//" inside a string does not count, so an address in quotes is not cut. The first one
    // outside ends the scan.
    if (line[i] != '/' || i + 1 >= line.size() || line[i + 1] != '/') return true;
    code = line.substr(0, i);
    return false;
  });
  return code;
}

bool isBranchStart(std::string_view lower) {
  for (std::string_view word : {"if", "for", "while", "else if"}) {
    // The word must be followed by a blank or "(", so a name such as "format" or "iff" is not a
    // branch. The text must already be trimmed and in lower case.
    if (startsWith(lower, word) && lower.size() > word.size() &&
        (lower[word.size()] == ' ' || lower[word.size()] == '(' || lower[word.size()] == '\t')) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Returns the kept lines in their order and the number of statements dropped, not of lines. It
// groups lines into statements, collects the names that orders and branches use, follows these
// back through assignments, and then filters.
std::pair<std::vector<std::string>, std::int64_t> PineScriptOptimizer::pruneDeadCode(
    const std::vector<std::string>& lines) {
  // A call or expression left open continues on the next lines: such a line belongs to the
  // statement it continues, is kept or dropped with it, and its names count as that statement's.
  std::vector<std::size_t> statementOf(lines.size());
  // The whole code of a statement, without comments, is gathered at the index of its first line;
  // the entries of its continuation lines stay empty.
  std::vector<std::string> statement(lines.size());
  {
    int depth = 0;
    std::optional<std::size_t> last;  // the statement the last code line belongs to
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string_view code = optimizerCodeOf(lines[i]);
      // Pine also continues a statement on a line indented by spaces that are not a multiple of four.
      std::size_t indent = 0;
      for (const char c : code) {
        if (c == ' ') {
          ++indent;
        } else if (c == '\t') {
          // A tab counts as four, so a line indented by tabs alone is a block line and not a
          // continuation.
          indent += 4;
        } else {
          break;
        }
      }
      const bool blank = trim(code).empty();
      // An indent of 2 or 6 continues the statement before it, 4 or 8 does not. A blank or comment
      // line joins only while a bracket is open.
      const bool continues = last && (depth > 0 || (!blank && indent % 4 != 0));
      // Points at the first line of the statement even from its third or fourth line, so one
      // lookup is enough later.
      const std::size_t start = continues ? *last : i;
      statementOf[i] = start;
      statement[start] += code;
      statement[start] += '\n';
      // Blank and comment lines do not move this, so a continuation after them still finds its
      // statement.
      if (!blank) last = start;
      // A new statement starts its own count, so an unbalanced bracket does not carry over once a
      // new statement has begun.
      depth = continues ? depth + pine_text::openBrackets(code) : pine_text::openBrackets(code);
    }
  }

  std::unordered_set<std::string> used;
  bool anchors = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Continuation lines are skipped, as their text is already part of the first line's entry.
    if (statementOf[i] != i) continue;
    const std::string_view t = trim(statement[i]);
    const std::string lower = toLowerAscii(t);
    if (contains(lower, "strategy.entry") || contains(lower, "strategy.exit") || contains(lower, "strategy.close") ||
        contains(lower, "strategy.order") || isBranchStart(lower)) {
      anchors = true;
      // These names are the roots: what they depend on is kept, directly or through other
      // assignments.
      for (std::string_view token : pine_text::wordTokens(t)) used.emplace(token);
    }
  }
  // With no order or branch there are no roots, and nearly all assignments would look unused, so
  // the listing is returned whole with a count of 0.
  if (!anchors) return {lines, 0};

  // The fixed point of repeated passes, reached with a work list: a name that becomes used adds the
  // names of every expression assigned to it, once.
  std::vector<std::optional<Assignment>> parsed;
  parsed.reserve(lines.size());
  std::unordered_map<std::string, std::vector<std::size_t>> assignedBy;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // One entry per line keeps parsed aligned with lines; continuation lines hold none.
    parsed.push_back(statementOf[i] == i ? parseAssignment(lines[i]) : std::nullopt);
    if (parsed.back()) {
      // The expression runs on over the continuation lines.
      const std::string_view whole = statement[i];
      const std::size_t firstBreak = whole.find('\n');
      if (firstBreak != std::string_view::npos && firstBreak + 1 < whole.size()) {
        parsed.back()->expression += ' ';
        parsed.back()->expression += whole.substr(firstBreak + 1);
      }
      // A name may be assigned on several lines, and all of them matter once it is used; a tuple
      // is listed under each of its names.
      for (const std::string& target : parsed.back()->targets) assignedBy[target].push_back(i);
    }
  }
  // With "if fast > 0", "fast = ta.ema(close, len)" and "len = 9", fast is a root, its expression
  // adds len, and both assignments are kept.
  std::deque<std::string> pending(used.begin(), used.end());
  std::vector<bool> expanded(lines.size(), false);
  while (!pending.empty()) {
    const std::string name = std::move(pending.front());
    pending.pop_front();
    const auto it = assignedBy.find(name);
    if (it == assignedBy.end()) continue;
    for (const std::size_t i : it->second) {
      // A tuple can be reached through several names, but its expression needs reading only once.
      if (expanded[i]) continue;
      expanded[i] = true;
      for (std::string_view token : pine_text::wordTokens(parsed[i]->expression)) {
        // A name enters the queue only when it is new to used, so the loop ends even for "x := x +
        // 1" or names that refer to each other.
        if (used.emplace(token).second) pending.emplace_back(token);
      }
    }
  }

  std::vector<std::string> kept;
  std::vector<bool> keptLine(lines.size(), false);
  std::int64_t dropped = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    bool keep = false;
    if (statementOf[i] != i) {
      // The first line always has a smaller index, so its decision is already made.
      keep = keptLine[statementOf[i]];
    } else {
      const std::string_view t = trim(lines[i]);
      // Blank lines, comments, annotations, the strategy declaration and whatever could not be
      // read as an assignment stay; only assignments can be dropped.
      keep = t.empty() || startsWith(t, "//") || startsWith(t, "@") || startsWith(t, "strategy(") || !parsed[i];
      if (!keep) {
        // One used target keeps the whole tuple, as it cannot be split.
        for (const std::string& target : parsed[i]->targets) {
          if (used.count(target) > 0) {
            keep = true;
            break;
          }
        }
      }
      // An assignment that mentions "strategy." on its first line is kept even if its name is
      // unused.
      if (!keep) keep = contains(toLowerAscii(t), "strategy.");
    }
    keptLine[i] = keep;
    if (keep) {
      kept.push_back(lines[i]);
    } else if (statementOf[i] == i) {
      // Counted at the first line only, so a dropped call spread over three lines adds 1.
      ++dropped;
    }
  }
  return {std::move(kept), dropped};
}

PineScriptOptimizationResult PineScriptOptimizer::optimize(std::string_view text) {
  checkListing(text);
  // Breaks are made uniform before splitting, and the same text serves the metadata, the line
  // count and the length comparison below.
  const std::string script = normalisedBreaks(extractRaw(text));
  const std::vector<std::string> lines = split(script, "\n");
  PineScriptOptimizationResult result;
  result.metadata = extractMetadata(script);

  std::vector<std::string> kept;
  bool insideVisual = false;
  std::int64_t depth = 0;
  for (const std::string& line : lines) {
    const auto opens = static_cast<std::int64_t>(countChar(line, '('));
    const auto closes = static_cast<std::int64_t>(countChar(line, ')'));
    // Skips the rest of a visual call that runs over several lines, up to and including the line
    // that balances it. "plotshape(cond," sets depth to 1, and a next line with one more \")\"
    // than \"(\" brings it to 0 and ends the skipping.
    if (insideVisual) {
      depth += opens - closes;
      if (depth < 1) {
        depth = 0;
        insideVisual = false;
      }
      continue;
    }
    if (visualCallRegex().hasMatch(line)) {
      // Only a call left open starts skipping; one closed on its own line is just dropped.
      if (closes < opens) {
        depth = opens - closes;
        insideVisual = true;
      }
      continue;
    }
    if (bannerRegex().hasMatch(line)) continue;
    if (!trim(line).empty()) {
      kept.push_back(line);
    } else if (kept.empty() || !trim(kept.back()).empty()) {
      kept.push_back(line);
    }
  }
  // Must follow the removal of visual calls: pruneDeadCode keeps statements it cannot read as
  // assignments, and a bare plot call is one.
  auto [pruned, prunedCount] = pruneDeadCode(kept);
  result.prunedVariables = prunedCount;
  result.optimizedScript = std::string(trim(join(pruned, "\n")));
  // Covers everything that went: visual calls, banners, extra blank lines and pruned lines. It can
  // therefore be larger than prunedVariables.
  const auto removed = static_cast<std::int64_t>(lines.size()) - static_cast<std::int64_t>(pruned.size());
  result.removedLines = removed > 0 ? removed : 0;
  const std::string_view original = trim(script);
  if (!original.empty()) {
    const double before = static_cast<double>(utf16Length(original));
    const double after = static_cast<double>(utf16Length(result.optimizedScript));
    double percent = (before - after) / before * 100.0;
    if (percent < 0) percent = 0;
    // Goes through text to round to one decimal, so 33.333 is stored as 33.3.
    result.tokenSavedPercent = tryParseDouble(toStringAsFixed(percent, 1)).value_or(0.0);
  }
  return result;
}

std::string PineScriptOptimizationResult::buildPrompt(std::string_view language) const {
  // The tables below are filled by position, so a new member needs its text at the same place in
  // all three languages.
  struct Texts {
    std::string_view intro, introEnd, metadata, name, capital, pyramiding, commission, slippage, slippageUnit, inputs,
        indicators, signals, logic;
  };
  static constexpr Texts kEnglish{
      "Convert the following optimized TradingView PineScript code (v",
      ") into a complete, valid Zedevid JSON configuration:",
      "### Extracted Script Metadata:",
      "- Strategy Name: ",
      "- Initial Capital: ",
      "- Pyramiding: ",
      "- Commission: ",
      "- Slippage: ",
      " pips",
      "- Extracted Input Parameters: ",
      "- Detected Indicators: ",
      "- Detected Signals: ",
      "### Pure Algorithmic Logic (Visual plotting functions & dead code stripped):"};
  static constexpr Texts kFrench{
      "Convertissez le code PineScript TradingView optimisé suivant (v",
      ") en une configuration JSON Zedevid complète et valide :",
      "### Métadonnées détectées du script :",
      "- Nom de la stratégie : ",
      "- Capital initial : ",
      "- Pyramiding : ",
      "- Commission : ",
      "- Slippage : ",
      " pips",
      "- Paramètres d'entrée extraits : ",
      "- Indicateurs identifiés : ",
      "- Signaux identifiés : ",
      "### Logique algorithmique pure (fonctions graphiques & code mort nettoyés) :"};
  static constexpr Texts kRussian{
      "Преобразуйте следующий оптимизированный код TradingView PineScript (v",
      ") в полную и корректную конфигурацию JSON Zedevid:",
      "### Обнаруженные метаданные скрипта:",
      "- Название стратегии: ",
      "- Начальный капитал: ",
      "- Пирамидинг: ",
      "- Комиссия: ",
      "- Проскальзывание: ",
      " пунктов",
      "- Извлеченные параметры: ",
      "- Обнаруженные индикаторы: ",
      "- Обнаруженные сигналы: ",
      "### Чистая торговая логика (без графических plot-функций и мертвого кода):"};
  // Any code other than "fr" and "ru" gives English.
  const Texts& t = language == "fr" ? kFrench : language == "ru" ? kRussian : kEnglish;
  const PineScriptMetadata& md = metadata;
  std::string out;
  // Copies the parts at once, which it must: views of temporaries such as the result of
  // std::to_string are valid only until the call's statement ends. An empty list writes a blank
  // line.
  auto line = [&out](std::initializer_list<std::string_view> parts) {
    for (std::string_view p : parts) out += p;
    out += '\n';
  };
  line({t.intro, std::to_string(md.version), t.introEnd});
  line({});
  line({t.metadata});
  if (md.strategyName && !md.strategyName->empty()) line({t.name, "\"", *md.strategyName, "\""});
  if (md.initialCapital) line({t.capital, formatDouble(*md.initialCapital)});
  if (md.pyramiding) line({t.pyramiding, std::to_string(*md.pyramiding)});
  if (md.commissionValue) line({t.commission, formatDouble(*md.commissionValue)});
  if (md.slippage) line({t.slippage, std::to_string(*md.slippage), t.slippageUnit});
  if (!md.inputs.empty()) {
    std::string entries;
    bool first = true;
    for (auto it = md.inputs.begin(); it != md.inputs.end(); ++it) {
      if (!first) entries += ", ";
      first = false;
      entries += it.key();
      entries += ": ";
      const Json& v = it.value();
      if (v.is_string()) {
        // Text is written without quotes, so an input default of "EMA" appears as: name: EMA.
        entries += v.get<std::string>();
      } else if (v.is_boolean()) {
        entries += v.get<bool>() ? "true" : "false";
      } else if (v.is_number_integer()) {
        entries += std::to_string(v.get<std::int64_t>());
      } else {
        // Reached for reals only, as inputDefault produces nothing but integers, reals, booleans
        // and texts; another kind would make get throw.
        entries += formatDouble(v.get<double>());
      }
    }
    line({t.inputs, entries});
  }
  if (!md.indicators.empty()) line({t.indicators, join(md.indicators, ", ")});
  if (!md.signals.empty()) line({t.signals, join(md.signals, ", ")});
  line({});
  line({t.logic});
  line({"```pinescript"});
  line({optimizedScript});
  line({"```"});
  // Removes the line break that the last call added, so the prompt ends with the closing fence.
  return std::string(trim(out));
}

}  // namespace zedevid
