/*
 * Links an indicator's style inputs to the curves, levels and fills they style, using nothing but
 * their titles. Titles are reduced to core names, which are compared strictly first and loosely
 * only when no strict match exists. Injection adds an input for each style that no present input
 * covers, under a key built from the target's title. Resolving looks for that exact key first and
 * then falls back on the name matching. Plots go through an index over the inputs and a cache of
 * resolved overrides, while levels and fills are styled as whole lists that are built once and
 * kept until reset.
 */
#include "domain/indicators/style_overrides.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "domain/core/text.h"
#include "domain/indicators/indicator.h"

namespace zedevid {

namespace {

// Plain ASCII ranges, independent of the locale: the bytes of accented or other non-ASCII letters
// fail the test and are dropped from names and keys.
bool isAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

std::string onlyAlnum(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (isAlnum(c)) out += c;
  }
  return out;
}

void removeAll(std::string& text, std::string_view word) { text = replaceAll(text, word, ""); }

// Brings long and short spellings to one form, so that an input titled with "ob" meets a target
// titled "Overbought". The text must already be lower case.
void replaceWords(std::string& text) {
  text = replaceAll(text, "background", "bg");
  text = replaceAll(text, "overbought", "ob");
  text = replaceAll(text, "oversold", "os");
}

// Removes the words wherever they occur, also inside a longer word: "baseline" becomes "base".
// Both sides of a comparison lose them, so the results still agree.
void removePlotWords(std::string& text) {
  for (std::string_view w : {"gradient", "fill", "band", "line", "plot", "curve"}) removeAll(text, w);
}

// Has to run before `onlyAlnum`, which drops signs: "+DI" and "-DI" would otherwise both end as
// "di" instead of "plusdi" and "minusdi".
void spellSigns(std::string& text) {
  text = replaceAll(text, "+", "plus");
  text = replaceAll(text, "-", "minus");
}

bool styleOverridesContainsAny(std::string_view text, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words) {
    if (contains(text, w)) return true;
  }
  return false;
}

// Takes the whole lower-case title, not the core name, because the core has already lost words
// such as "fill" that this looks for.
bool mentionsAreaOrZone(std::string_view lowerTitle) {
  return styleOverridesContainsAny(lowerTitle, {"fill", "filling", "highligter", "highlighter", "bg", "background", "ob", "os",
                                  "overbought", "oversold"});
}

}  // namespace

// Builds the leading text that titles may share with the indicator's name. A name "Moving Average"
// gives the abbreviation "ma" and the words "moving" and "average". Empty pieces from repeated
// spaces are skipped, which also keeps `word[0]` valid.
InputMatchPrefix InputMatchPrefix::of(IndicatorName name) {
  InputMatchPrefix p;
  const std::string lower = toLowerAscii(enumName(name));
  for (const std::string& word : split(enumName(name), " ")) {
    if (!word.empty()) p.abbreviation += static_cast<char>(std::tolower(static_cast<unsigned char>(word[0])));
  }
  for (std::string& word : split(lower, " ")) {
    if (!word.empty()) p.words.push_back(std::move(word));
  }
  return p;
}

// Leaves the part of an input title that names its target. Longer words go before the words they
// contain: taking "visible" out before "isvisible" would leave a stray "is", and "width" before
// "strokewidth" a stray "stroke". Position words go too, unlike in `coreTargetName`:
// "rSIUpperBandLevel" becomes "rsi", while the target "RSI Upper Band" becomes "rsiupper". The
// result may be empty, as for a title that is just "Color".
std::string coreInputName(std::string_view inputTitle) {
  std::string s = toLowerAscii(inputTitle);
  for (std::string_view w : {"isvisible", "visible", "color", "strokewidth", "width", "thickness", "style"}) {
    removeAll(s, w);
  }
  removeAll(s, "level");
  removeAll(s, "price");
  replaceWords(s);
  for (std::string_view w : {"gradient", "fill", "top", "bottom", "upper", "lower", "band", "line", "plot", "curve"}) {
    removeAll(s, w);
  }
  spellSigns(s);
  return onlyAlnum(s);
}

// Keeps "upper", "lower", "top" and "bottom", so that targets which differ only by position keep
// different names.
std::string coreTargetName(std::string_view targetTitle) {
  std::string s = toLowerAscii(targetTitle);
  replaceWords(s);
  removePlotWords(s);
  spellSigns(s);
  return onlyAlnum(s);
}

// Takes off the abbreviation, then the name's words in their order, each only where it leads what
// is left. With "ma", "moving" and "average", both "mafast" and "movingaveragefast" end as "fast".
// Words under three letters stay, since such a short start could belong to another word. The
// result is a tail of `coreName`, possibly empty, and the digit test in `StyleInputIndex` relies
// on that.
std::string stripMatchPrefix(std::string_view coreName, const InputMatchPrefix& prefix) {
  std::string_view s = coreName;
  if (!prefix.abbreviation.empty() && startsWith(s, prefix.abbreviation)) s.remove_prefix(prefix.abbreviation.size());
  for (const std::string& word : prefix.words) {
    if (word.size() >= 3 && startsWith(s, word)) s.remove_prefix(word.size());
  }
  return std::string(s);
}

namespace {

// What the matching compares of one title, worked out once per title rather than once per pair.
using MatchNames = StyleInputIndex::Names;

// The position in this array is the word's bit in the mask, so the array may hold at most 32
// words.
constexpr std::array<std::string_view, 12> kStyleSideWords{"bg",    "ob",    "os",     "upper", "lower", "middle",
                                                     "basis", "begins", "start", "buy",   "sell",  "based"};

// Sets one bit per word found anywhere in the name: "upper" sets bit 3 alone and gives 8.
// Comparing two masks then checks all the words at once.
std::uint32_t styleSideWordsOf(std::string_view stripped) {
  std::uint32_t mask = 0;
  for (std::size_t i = 0; i < kStyleSideWords.size(); ++i) {
    if (contains(stripped, kStyleSideWords[i])) mask |= 1U << i;
  }
  return mask;
}

// The area flag is read from the raw title and the side words from the stripped name. The order of
// the steps matters, as each field is made from the one before it.
MatchNames inputNames(std::string_view inputTitle, const InputMatchPrefix& prefix) {
  MatchNames n{mentionsAreaOrZone(toLowerAscii(inputTitle)), coreInputName(inputTitle), {}, 0};
  n.stripped = stripMatchPrefix(n.core, prefix);
  n.sideWords = styleSideWordsOf(n.stripped);
  return n;
}

MatchNames targetNames(std::string_view targetTitle, const InputMatchPrefix& prefix) {
  MatchNames n{mentionsAreaOrZone(toLowerAscii(targetTitle)), coreTargetName(targetTitle), {}, 0};
  n.stripped = stripMatchPrefix(n.core, prefix);
  n.sideWords = styleSideWordsOf(n.stripped);
  return n;
}

// Equal stripped names are enough, also when both are empty. With the abbreviation "rsi", an input
// titled "Color" strips to nothing and so does the target "RSI", so a general colour input serves
// the indicator's main line. The area flag is not consulted here.
bool strictMatch(const MatchNames& in, const MatchNames& target) {
  return in.core == target.core || in.stripped == target.stripped;
}

// Accepts names where one contains the other, provided that both agree on the area flag and the
// side words. It is not simply a wider `strictMatch`: the input "RSI Fill Color" and the target
// "RSI" share the core "rsi" and match strictly, yet fail here because only one of them mentions a
// fill.
bool looseMatch(const MatchNames& in, const MatchNames& target) {
  if (in.areaOrZone != target.areaOrZone) return false;
  if (in.core == target.core) return true;
  const std::string& si = in.stripped;
  const std::string& st = target.stripped;
  if (si == st) return true;
  // Every string contains the empty one, so without this line a title with nothing left after
  // stripping would pass the containment test below.
  if (si.empty() || st.empty()) return false;
  // Each side word in both or in neither.
  if (in.sideWords != target.sideWords) return false;
  if (!contains(si, st) && !contains(st, si)) return false;
  // The input name "ma" is too short to count as part of a longer target name, so it needs
  // equality. The reverse holds no such limit: the input "mafast" may still match the target "ma".
  if (si == "ma" && st != "ma") return false;
  return true;
}

}  // namespace

bool isStrictInputMatch(std::string_view inputTitle, std::string_view targetTitle, const InputMatchPrefix& prefix) {
  return strictMatch(inputNames(inputTitle, prefix), targetNames(targetTitle, prefix));
}

bool isInputMatch(std::string_view inputTitle, std::string_view targetTitle, const InputMatchPrefix& prefix) {
  return looseMatch(inputNames(inputTitle, prefix), targetNames(targetTitle, prefix));
}

// Separates inputs that share a value type: widths and levels are both numbers, and only the title
// tells them apart. Words are sought as substrings regardless of case, so
// "rSIUpperBandStrokeWidth" passes for width and "rSIUpperBandLevel" for level.
bool meetsTitleCondition(std::string_view inputTitle, InputTitleCondition condition) {
  if (condition == InputTitleCondition::none) return true;
  const std::string lower = toLowerAscii(inputTitle);
  switch (condition) {
    case InputTitleCondition::visibility: return styleOverridesContainsAny(lower, {"visible", "show"});
    case InputTitleCondition::width: return styleOverridesContainsAny(lower, {"width", "thickness", "stroke"});
    case InputTitleCondition::level: return styleOverridesContainsAny(lower, {"level", "price"});
    case InputTitleCondition::none: break;
  }
  return true;
}

// Returns all strict matches, or all loose ones when there is no strict match, but never a mix.
// The order is that of `inputs`. The pointers lead into that vector and stay valid only until it
// grows or is otherwise rearranged.
std::vector<const InputIndicator*> findMatchingInputs(const std::vector<InputIndicator>& inputs, InputType type,
                                                      std::string_view title, InputTitleCondition condition,
                                                      const InputMatchPrefix& prefix) {
  std::vector<const InputIndicator*> candidates;
  std::vector<MatchNames> names;
  for (const InputIndicator& in : inputs) {
    if (in.type() == type && meetsTitleCondition(in.title(), condition)) {
      candidates.push_back(&in);
      names.push_back(inputNames(in.title(), prefix));
    }
  }
  // The target's names are worked out only once some input has the right type and title condition.
  if (candidates.empty()) return candidates;
  const MatchNames target = targetNames(title, prefix);
  std::vector<const InputIndicator*> strict;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (strictMatch(names[i], target)) strict.push_back(candidates[i]);
  }
  if (!strict.empty()) return strict;
  std::vector<const InputIndicator*> loose;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (looseMatch(names[i], target)) loose.push_back(candidates[i]);
  }
  return loose;
}

// Several matches are settled by input order: the first one wins, so the order in which inputs are
// declared matters.
const InputIndicator* findMatchingInput(const std::vector<InputIndicator>& inputs, InputType type,
                                        std::string_view title, InputTitleCondition condition,
                                        const InputMatchPrefix& prefix) {
  const auto all = findMatchingInputs(inputs, type, title, condition, prefix);
  return all.empty() ? nullptr : all.front();
}

// Turns a title into the start of an input title: "RSI Upper Band" gives "rSIUpperBand", and "+DI"
// gives "plusDI" when signs are spelled out. Code that adds an input and code that looks it up
// must pass the same flag and fallback, or the exact lookup misses. The fallback is returned as it
// is when no letter or digit remains.
std::string styleInputKey(std::string_view title, bool spellSignsAsWords, std::string_view fallback) {
  std::string s(title);
  if (spellSignsAsWords) {
    s = replaceAll(s, "+", "Plus");
    s = replaceAll(s, "-", "Minus");
  }
  s = onlyAlnum(s);
  if (s.empty()) return std::string(fallback);
  s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
  return s;
}

// ---- Resolving many titles ----

namespace {

// Ties one kind of style lookup to the input type it accepts, the title condition for matching by
// name, and the ending of an injected title.
struct StyleLookupSpec {
  InputType type;
  InputTitleCondition condition;
  std::string_view suffix;
};

// Indexed by the numeric value of `StyleLookup`, so the rows must stay in the enumerator order.
// The suffixes must equal those that `injectDynamicStyleInputs` puts behind a curve's key.
constexpr std::array<StyleLookupSpec, kStyleLookupCount> kStyleLookupSpecs{{
    {InputType::boolean, InputTitleCondition::visibility, "IsVisible"},
    {InputType::color, InputTitleCondition::none, "Color"},
    {InputType::double_, InputTitleCondition::width, "StrokeWidth"},
    {InputType::curveType, InputTitleCondition::none, "Style"},
    {InputType::lineStyle, InputTitleCondition::none, "LineStyle"},
}};

bool styleIsDigit(char c) { return c >= '0' && c <= '9'; }

bool styleHasDigit(std::string_view text) { return std::any_of(text.begin(), text.end(), styleIsDigit); }

// Whether `name` is `base` followed by one digit or more and nothing else.
bool styleNumberedFrom(std::string_view name, std::string_view base) {
  // The length test is what demands at least one digit, because `all_of` is true for an empty
  // rest. For the base "ema", "ema20" passes while "ema" and "ema20x" do not.
  if (name.size() <= base.size() || !startsWith(name, base)) return false;
  const std::string_view rest = name.substr(base.size());
  return std::all_of(rest.begin(), rest.end(), styleIsDigit);
}

}  // namespace

// Why a numbered title can be answered from its shared part P: every word the names drop, replace
// or look for is letters or signs, and so are the prefix's (else no family is made), so the names
// of P followed by a number N are those of P with N appended to the core and the stripped name,
// the same area flag and the same side words. An input whose names have no digit then never equals
// them (no strict match), and whether it matches loosely does not depend on N. Only inputs with
// digits are compared title by title, and only those that may match some N at all.
StyleInputIndex::StyleInputIndex(const std::vector<InputIndicator>& inputs, const InputMatchPrefix& prefix)
    : inputs_(inputs.data()), count_(inputs.size()), prefix_(prefix) {
  // A digit in the prefix could eat into a title's number while stripping, so `find` then handles
  // each title on its own.
  prefixHasDigit_ = styleHasDigit(prefix.abbreviation);
  for (const std::string& word : prefix.words) prefixHasDigit_ = prefixHasDigit_ || styleHasDigit(word);
  names_.resize(count_);
  hasDigit_.assign(count_, false);
  std::vector<bool> named(count_, false);
  for (std::uint32_t i = 0; i < count_; ++i) {
    const InputIndicator& in = inputs[i];
    // Lists each input under its title whatever its type. Titles may repeat, and the ascending
    // positions keep the first input ahead.
    byTitle_[in.title()].push_back(i);
    for (std::size_t l = 0; l < kStyleLookupCount; ++l) {
      if (in.type() != kStyleLookupSpecs[l].type || !meetsTitleCondition(in.title(), kStyleLookupSpecs[l].condition)) {
        continue;
      }
      // Positions are appended in input order, which the searches need in order to return the
      // first match. Names are worked out just for inputs that are a candidate for some lookup.
      candidates_[l].push_back(i);
      if (!named[i]) {
        names_[i] = inputNames(in.title(), prefix);
        // The stripped name is the end of the core.
        hasDigit_[i] = styleHasDigit(names_[i].core);
        named[i] = true;
      }
    }
  }
}

// Exact title and type only. A repeated title yields the first input of the right type.
const InputIndicator* StyleInputIndex::injected(std::string_view title, StyleLookup lookup) const {
  const auto it = byTitle_.find(std::string(title));
  if (it == byTitle_.end()) return nullptr;
  for (const std::uint32_t i : it->second) {
    if (inputs_[i].type() == kStyleLookupSpecs[static_cast<std::size_t>(lookup)].type) return &inputs_[i];
  }
  return nullptr;
}

// Gives the same choice as `findMatchingInput`, but from names prepared once. The strict pass must
// finish before the loose one begins: a strict match late in the list beats a loose one at its
// start.
std::uint32_t StyleInputIndex::fuzzy(const Names& target, StyleLookup lookup) const {
  const std::vector<std::uint32_t>& candidates = candidates_[static_cast<std::size_t>(lookup)];
  for (const std::uint32_t i : candidates) {
    if (strictMatch(names_[i], target)) return i;
  }
  for (const std::uint32_t i : candidates) {
    if (looseMatch(names_[i], target)) return i;
  }
  return kNone;
}

// Prepares what titles such as "EMA 20" and "EMA 50" share, from the part "EMA ". Returning before
// `usable` is set sends `find` down the path for single titles.
StyleInputIndex::Family StyleInputIndex::makeFamily(std::string_view part) const {
  Family f;
  // A part without letters or digits has the fallback key, which its number does not extend.
  f.key = styleInputKey(part, true, "");
  if (f.key.empty()) return f;
  // A sample number shows how a numbered title is reduced: "EMA 0" becomes "ema0", and taking the
  // digit off leaves the base "ema". If the digit is not the last character of both names, a
  // number could not simply be appended later, and the family is given up.
  std::string sample(part);
  sample += '0';
  const Names names = targetNames(sample, prefix_);
  if (names.core.empty() || names.core.back() != '0' || names.stripped.empty() || names.stripped.back() != '0') {
    return f;
  }
  f.base = names;
  f.base.core.pop_back();
  f.base.stripped.pop_back();
  // Looks for an input whose title is the key followed by a digit, such as "eMA20Color". When
  // there is none, `find` need not build and look up exact titles for this family.
  for (std::size_t i = 0; i < count_ && !f.injectable; ++i) {
    const std::string& title = inputs_[i].title();
    f.injectable = title.size() > f.key.size() && startsWith(title, f.key) && styleIsDigit(title[f.key.size()]);
  }
  for (std::size_t l = 0; l < kStyleLookupCount; ++l) {
    f.constantPick[l] = kNone;
    for (const std::uint32_t i : candidates_[l]) {
      const Names& n = names_[i];
      if (!hasDigit_[i]) {
        // The first loose match without digits holds for each number of the family, so testing
        // against the sample is enough. A strict one is impossible, as the target's names end in a
        // digit.
        if (f.constantPick[l] == kNone && looseMatch(n, names)) f.constantPick[l] = i;
        continue;
      }
      // These tests only rule out inputs that cannot match any number. The input "ema20" stays a
      // candidate for the base "ema", and `find` compares it with the actual number.
      const bool strictPossible =
          styleNumberedFrom(n.core, f.base.core) || styleNumberedFrom(n.stripped, f.base.stripped);
      const bool loosePossible =
          n.areaOrZone == f.base.areaOrZone && !n.stripped.empty() && n.sideWords == f.base.sideWords;
      if (strictPossible || loosePossible) f.digitCandidates[l].push_back(i);
    }
  }
  f.usable = true;
  return f;
}

// `lookups` holds one bit per `StyleLookup` value. Entries not asked for, and those without a
// match, stay null. The trailing digits decide the path: a title with digits after some other text
// may use a family, while one without trailing digits, or made of digits alone, is resolved by
// itself.
StyleInputIndex::Found StyleInputIndex::find(std::string_view title, std::uint32_t lookups) {
  Found out{};
  std::size_t cut = title.size();
  while (cut > 0 && styleIsDigit(title[cut - 1])) --cut;
  const Family* family = nullptr;
  if (!prefixHasDigit_ && cut > 0 && cut < title.size()) {
    std::string part(title.substr(0, cut));
    auto it = families_.find(part);
    // An unusable family is stored as well, so that its part is not examined again for the next
    // number.
    if (it == families_.end()) {
      Family made = makeFamily(part);
      it = families_.emplace(std::move(part), std::move(made)).first;
    }
    if (it->second.usable) family = &it->second;
  }

  if (family == nullptr) {
    // The fallback "curve" and the spelled-out signs repeat what injection uses for curves, so
    // both arrive at the same key.
    const std::string key = styleInputKey(title, true, "curve");
    std::optional<Names> target;
    for (std::size_t l = 0; l < kStyleLookupCount; ++l) {
      if (((lookups >> l) & 1U) == 0) continue;
      const auto lookup = static_cast<StyleLookup>(l);
      std::string injectedTitle = key;
      injectedTitle += kStyleLookupSpecs[l].suffix;
      if (const InputIndicator* in = injected(injectedTitle, lookup)) {
        out[l] = in;
        continue;
      }
      // Worked out at the first lookup that finds no exact title, then shared by the remaining
      // ones.
      if (!target) target = targetNames(title, prefix_);
      const std::uint32_t pick = fuzzy(*target, lookup);
      out[l] = pick == kNone ? nullptr : &inputs_[pick];
    }
    return out;
  }

  const std::string_view number = title.substr(cut);
  std::optional<Names> target;
  for (std::size_t l = 0; l < kStyleLookupCount; ++l) {
    if (((lookups >> l) & 1U) == 0) continue;
    const auto lookup = static_cast<StyleLookup>(l);
    // The shared key, the number and the suffix form the same title as `styleInputKey` would give
    // for the full title: "eMA", "20" and "Color" make "eMA20Color".
    if (family->injectable) {
      std::string injectedTitle = family->key;
      injectedTitle += number;
      injectedTitle += kStyleLookupSpecs[l].suffix;
      if (const InputIndicator* in = injected(injectedTitle, lookup)) {
        out[l] = in;
        continue;
      }
    }
    // Starts from the answer that holds for each number and lets the inputs with digits improve on
    // it. Suppose the constant pick is 7 and the digit candidates are 3 and 9: a loose match at 3
    // wins because it comes earlier, but a strict match at 9 beats both.
    std::uint32_t pick = family->constantPick[l];
    const std::vector<std::uint32_t>& digits = family->digitCandidates[l];
    if (!digits.empty()) {
      if (!target) {
        target = family->base;
        target->core += number;
        target->stripped += number;
      }
      std::uint32_t strict = kNone;
      for (const std::uint32_t i : digits) {
        if (strictMatch(names_[i], *target)) {
          strict = i;
          break;
        }
        // Keeps the lowest position among all loose matches, as a single pass over the inputs
        // would. `kNone` must compare greater than each position for this to work when there is no
        // constant pick.
        if (i < pick && looseMatch(names_[i], *target)) pick = i;
      }
      if (strict != kNone) pick = strict;
    }
    out[l] = pick == kNone ? nullptr : &inputs_[pick];
  }
  return out;
}

// ---- The indicator's style layer ----

namespace {

const std::string kColorsGroup = "Colors";

std::vector<InputValue> curveStyleOptions() {
  std::vector<InputValue> out;
  for (PlotStyle s : enumValues<PlotStyle>()) out.emplace_back(s);
  return out;
}

std::vector<InputValue> lineStyleOptions() {
  std::vector<InputValue> out;
  for (HLineStyle s : enumValues<HLineStyle>()) out.emplace_back(s);
  return out;
}

// Key and suffix together form the injected title, so the suffixes used when adding and when
// looking up have to be the same strings.
std::string keyed(const std::string& key, std::string_view suffix) {
  std::string out = key;
  out += suffix;
  return out;
}

InputIndicator widthInput(const std::string& key, double width) {
  InputIndicator in(keyed(key, "StrokeWidth"), kColorsGroup, InputType::double_, width);
  in.withMin(0.5).withMax(10.0).withStep(0.5);
  return in;
}

InputIndicator curveStyleInput(const std::string& key, PlotStyle style) {
  InputIndicator in(keyed(key, "Style"), kColorsGroup, InputType::curveType, style);
  in.withOptions(curveStyleOptions());
  return in;
}

InputIndicator lineStyleInput(const std::string& key, HLineStyle style) {
  InputIndicator in(keyed(key, "LineStyle"), kColorsGroup, InputType::lineStyle, style);
  in.withOptions(lineStyleOptions());
  return in;
}

// Level widths are whole numbers, so 2.5 becomes 2. A value that is not finite or is beyond 1e15
// becomes 1, because converting a double that does not fit the integer type is undefined.
std::int64_t truncatedWidth(double width) {
  if (!std::isfinite(width) || std::fabs(width) > 1e15) return 1;
  return static_cast<std::int64_t>(width);
}

// The input the style layer added for a target, by its exact title, when it has the right type.
const InputIndicator* injectedInput(const std::vector<InputIndicator>& inputs, InputType type,
                                    const std::string& title) {
  for (const InputIndicator& in : inputs) {
    if (in.type() == type && in.title() == title) return &in;
  }
  return nullptr;
}

}  // namespace

// An input injected for a target is found by its own title first: the fuzzy rules drop position
// words (upper, lower, top, bottom) from input titles only, so "rSIUpperBandLevel" would otherwise
// never match the level "RSI Upper Band" it was made for.
const InputIndicator* Indicator::styleInput(InputType type, std::string_view title, InputTitleCondition condition,
                                            const std::string& injectedTitle) const {
  if (const InputIndicator* in = injectedInput(inputs_, type, injectedTitle)) return in;
  return findMatchingInput(inputs_, type, title, condition, matchPrefix_);
}

// Adds inputs for curves, then levels, then fills, each only where `has` finds none. `has`
// searches the growing `inputs_`, so an input added for one title can also cover a later one, and
// the order of these loops affects which inputs appear. `matchPrefix_` must be set beforehand.
void Indicator::injectDynamicStyleInputs() {
  using C = InputTitleCondition;
  auto has = [this](InputType type, std::string_view title, C condition) {
    return findMatchingInput(inputs_, type, title, condition, matchPrefix_) != nullptr;
  };

  for (const std::string& title : availableCurveNames()) {
    // A curve titled exactly "value" gets no style inputs of its own.
    if (title == "value") continue;
    const std::string key = styleInputKey(title, true, "curve");
    // Colour has a further condition that the other styles lack, and `resolveLineOverride` applies
    // the same one before it looks for a colour.
    if (isColorOverridden(title) && !has(InputType::color, title, C::none)) {
      inputs_.emplace_back(keyed(key, "Color"), kColorsGroup, InputType::color, getDefaultCurveColor(title));
    }
    if (!has(InputType::boolean, title, C::visibility)) {
      inputs_.emplace_back(keyed(key, "IsVisible"), kColorsGroup, InputType::boolean, true);
    }
    if (!has(InputType::double_, title, C::width)) {
      inputs_.push_back(widthInput(key, getDefaultCurveStrokeWidth(title)));
    }
    if (!has(InputType::curveType, title, C::none)) {
      inputs_.push_back(curveStyleInput(key, getDefaultCurveStyle(title)));
    }
    if (!has(InputType::lineStyle, title, C::none)) inputs_.push_back(lineStyleInput(key, HLineStyle::solid));
  }

  for (const HLine& level : hlines()) {
    const std::string_view title = level.title.view();
    // Signs are dropped here rather than spelled out, and `styledHlines` builds its keys the same
    // way.
    const std::string key = styleInputKey(title, false, "hline");
    if (!has(InputType::double_, title, C::level)) {
      inputs_.emplace_back(keyed(key, "Level"), kColorsGroup, InputType::double_, level.value);
    }
    if (!has(InputType::color, title, C::none)) {
      inputs_.emplace_back(keyed(key, "Color"), kColorsGroup, InputType::color, level.color);
    }
    if (!has(InputType::boolean, title, C::visibility)) {
      inputs_.emplace_back(keyed(key, "IsVisible"), kColorsGroup, InputType::boolean, level.isVisible);
    }
    if (!has(InputType::curveType, title, C::none)) {
      // The curve style stands in for the line style: dashed as scatter, dotted as cross, anything
      // else as a line. `styledHlines` maps these back, so an untouched default returns to the
      // level's own style.
      const PlotStyle style = level.linestyle == HLineStyle::dashed   ? PlotStyle::scatter
                              : level.linestyle == HLineStyle::dotted ? PlotStyle::cross
                                                                      : PlotStyle::line;
      inputs_.push_back(curveStyleInput(key, style));
    }
    if (!has(InputType::lineStyle, title, C::none)) inputs_.push_back(lineStyleInput(key, level.linestyle));
    if (!has(InputType::double_, title, C::width)) {
      inputs_.push_back(widthInput(key, static_cast<double>(level.linewidth)));
    }
  }

  // A changed fill input must reach the next read of the styled fills.
  const InputIndicator::OnChanged dropStyledFills = [this](const InputValue&) {
    styledFills_.reset();
    styledFillPlots_.clear();
  };
  for (const Fill& fill : fills()) {
    const std::string_view title = fill.title.view();
    const std::string key = styleInputKey(title, false, "fill");
    const bool hasVisibility = has(InputType::boolean, title, C::visibility);
    const auto colorInputs = findMatchingInputs(inputs_, InputType::color, title, C::none, matchPrefix_);
    // `add` appends to `inputs_`, which may move its elements and leave `colorInputs` dangling.
    // The single title and the count are therefore copied before the first call.
    std::string singleColorTitle;
    if (colorInputs.size() == 1) singleColorTitle = toLowerAscii(colorInputs.front()->title());
    const std::size_t colorCount = colorInputs.size();

    auto add = [&](std::string_view suffix, InputType type, InputValue value) {
      InputIndicator in(keyed(key, suffix), kColorsGroup, type, std::move(value));
      // Stores a copy that carries the callback, so that changing a fill input clears both fill
      // caches together.
      inputs_.push_back(in.copyWith(std::nullopt, dropStyledFills));
    };
    if (!hasVisibility) add("IsVisible", InputType::boolean, fill.isVisible);
    // A flat colour without any matching input needs just one, and the gradient colours are then
    // passed over.
    if (fill.color && colorCount == 0) {
      add("Color", InputType::color, *fill.color);
      continue;
    }
    if (fill.topColor && fill.bottomColor) {
      if (colorCount == 0) {
        add("TopColor", InputType::color, *fill.topColor);
        add("BottomColor", InputType::color, *fill.bottomColor);
      } else if (colorCount == 1) {
        // With one colour input present, only the opposite side is added. An input titled "Fill
        // Top Color" leads to a "BottomColor" input, and one that names the bottom leads to
        // "TopColor". A title that names neither side counts as the top. Top words are tested
        // first and so decide when both kinds occur.
        if (styleOverridesContainsAny(singleColorTitle, {"top", "ob", "up", "upper"})) {
          add("BottomColor", InputType::color, *fill.bottomColor);
        } else if (styleOverridesContainsAny(singleColorTitle, {"bottom", "os", "down", "lower"})) {
          add("TopColor", InputType::color, *fill.topColor);
        } else {
          add("BottomColor", InputType::color, *fill.bottomColor);
        }
      }
    }
  }
}

StyleInputIndex& Indicator::styleIndex() {
  // The index points into the storage of `inputs_`, so it is built anew when it no longer belongs
  // to the present inputs.
  if (!styleIndex_ || !styleIndex_->builtOn(inputs_)) {
    styleIndex_ = std::make_unique<StyleInputIndex>(inputs_, matchPrefix_);
  }
  return *styleIndex_;
}

namespace {

constexpr std::uint32_t styleLookupBit(StyleLookup lookup) { return 1U << static_cast<unsigned>(lookup); }

const InputIndicator* styleFoundFor(const StyleInputIndex::Found& found, StyleLookup lookup) {
  return found[static_cast<std::size_t>(lookup)];
}

}  // namespace

// Collects the values of the inputs that style one plot line. Fields without a matching input stay
// unset, which tells `applyLineOverride` to keep the plot's own value. When the title's colour is
// not overridden the lookup is left out, so the colour entry stays null.
ResolvedPlotLineOverride Indicator::resolveLineOverride(std::string_view title) {
  std::uint32_t lookups = styleLookupBit(StyleLookup::visibility) | styleLookupBit(StyleLookup::width) |
                          styleLookupBit(StyleLookup::curveStyle) | styleLookupBit(StyleLookup::lineStyle);
  if (isColorOverridden(title)) lookups |= styleLookupBit(StyleLookup::color);
  const StyleInputIndex::Found found = styleIndex().find(title, lookups);
  ResolvedPlotLineOverride o;
  if (const auto* in = styleFoundFor(found, StyleLookup::visibility)) o.isVisible = in->boolValue();
  if (const auto* in = styleFoundFor(found, StyleLookup::color)) o.color = in->colorValue();
  if (const auto* in = styleFoundFor(found, StyleLookup::width)) o.strokeWidth = in->numberValue();
  if (const auto* in = styleFoundFor(found, StyleLookup::curveStyle)) o.style = in->valueAs<PlotStyle>();
  if (const auto* in = styleFoundFor(found, StyleLookup::lineStyle)) {
    // Solid sets a flag instead of a pattern, while dashed and dotted store patterns of equal
    // strokes and gaps, 4 and 2 units long.
    switch (in->valueAs<HLineStyle>()) {
      case HLineStyle::solid: o.resetDashArray = true; break;
      case HLineStyle::dashed: o.dashArray = makeDashPattern({4.0, 4.0}); break;
      case HLineStyle::dotted: o.dashArray = makeDashPattern({2.0, 2.0}); break;
    }
  }
  return o;
}

// Shapes take only visibility and colour, and the colour is looked up without asking
// `isColorOverridden`.
ResolvedPlotShapeOverride Indicator::resolveShapeOverride(std::string_view title) {
  const StyleInputIndex::Found found =
      styleIndex().find(title, styleLookupBit(StyleLookup::visibility) | styleLookupBit(StyleLookup::color));
  ResolvedPlotShapeOverride o;
  if (const auto* in = styleFoundFor(found, StyleLookup::visibility)) o.isVisible = in->boolValue();
  if (const auto* in = styleFoundFor(found, StyleLookup::color)) o.color = in->colorValue();
  return o;
}

namespace {

// Finds a title's override in three steps: the slot remembered for the plot's position, the map
// from titles, and finally `resolve`. Plots with equal titles share one entry. `index` holds
// positions in `entries`, so the two must be emptied together. The returned reference lives in a
// vector that a later call may enlarge, so it must be used before that call.
template <typename Override, typename Resolve>
const Override& cachedOverride(std::vector<std::pair<SharedText, Override>>& entries,
                               std::unordered_map<SharedText, std::size_t>& index, std::vector<std::size_t>& slots,
                               std::size_t position, const SharedText& title, Resolve resolve) {
  constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
  // The plot at a position can change between calls, so the slot counts only if its entry still
  // has the same title. `kNoSlot` fails the range test and goes on to the map.
  if (position < slots.size()) {
    const std::size_t s = slots[position];
    if (s < entries.size() && entries[s].first == title) return entries[s].second;
  }
  std::size_t found;
  if (const auto it = index.find(title); it != index.end()) {
    found = it->second;
  } else {
    // Resolved once per title. Later changes of an input value are not seen through this entry
    // while it is kept.
    entries.emplace_back(title, resolve(title.view()));
    found = entries.size() - 1;
    index.emplace(title, found);
  }
  if (position >= slots.size()) slots.resize(position + 1, kNoSlot);
  slots[position] = found;
  return entries[found].second;
}

}  // namespace

const ResolvedPlotLineOverride& Indicator::lineOverrideFor(std::size_t position, const SharedText& title) {
  return cachedOverride(lineOverrides_, lineOverrideIndex_, lineOverrideSlots_, position, title,
                        [this](std::string_view t) { return resolveLineOverride(t); });
}

// Uses its own entries and slots, because lines and shapes share the positions of one plot list
// but hold different override types.
const ResolvedPlotShapeOverride& Indicator::shapeOverrideFor(std::size_t position, const SharedText& title) {
  return cachedOverride(shapeOverrides_, shapeOverrideIndex_, shapeOverrideSlots_, position, title,
                        [this](std::string_view t) { return resolveShapeOverride(t); });
}

namespace {

// Overwrites only the fields that were resolved and leaves the others as the plot was made.
void applyLineOverride(PlotLine& line, const ResolvedPlotLineOverride& o) {
  if (o.isVisible) line.isVisible = *o.isVisible;
  if (o.color) line.color = *o.color;
  if (o.strokeWidth) line.strokeWidth = *o.strokeWidth;
  if (o.style) line.style = *o.style;
  // A solid line-style input keeps a pattern that the kind set itself.
  if (o.dashArray) line.dashArray = o.dashArray;
}

}  // namespace

// Resolves afresh and bypasses the cache, so it needs no position and sees the current input
// values.
void Indicator::applyDynamicStylesOnce(PlotLine& line) {
  applyLineOverride(line, resolveLineOverride(line.title.view()));
}

// Edits lines and shapes in place; plots of other kinds pass through unchanged. Each override is
// applied before the next one is requested, as its reference may not survive another lookup.
void Indicator::applyDynamicStyles(PlotList& plots) {
  for (std::size_t i = 0; i < plots.size(); ++i) {
    if (PlotLine* line = plots[i].editAs<PlotLine>()) {
      applyLineOverride(*line, lineOverrideFor(i, line->title));
    } else if (PlotShape* shape = plots[i].editAs<PlotShape>()) {
      const ResolvedPlotShapeOverride& o = shapeOverrideFor(i, shape->title);
      if (o.isVisible) shape->isVisible = *o.isVisible;
      if (o.color) shape->color = *o.color;
    }
  }
}

// Builds the list at the first call and returns the stored one until `styledHlines_` is reset. A
// level keeps its own value for each style that no input supplies.
const std::vector<HLine>& Indicator::styledHlines() const {
  if (styledHlines_) return *styledHlines_;
  using C = InputTitleCondition;
  std::vector<HLine> out;
  for (const HLine& level : hlines()) {
    const std::string_view title = level.title.view();
    const std::string key = styleInputKey(title, false, "hline");
    const auto* levelIn = styleInput(InputType::double_, title, C::level, keyed(key, "Level"));
    const auto* colorIn = styleInput(InputType::color, title, C::none, keyed(key, "Color"));
    const auto* visibleIn = styleInput(InputType::boolean, title, C::visibility, keyed(key, "IsVisible"));
    const auto* curveStyleIn = styleInput(InputType::curveType, title, C::none, keyed(key, "Style"));
    const auto* lineStyleIn = styleInput(InputType::lineStyle, title, C::none, keyed(key, "LineStyle"));
    const auto* widthIn = styleInput(InputType::double_, title, C::width, keyed(key, "StrokeWidth"));

    HLineStyle linestyle = level.linestyle;
    // A line style input takes precedence. The curve style counts only without one, with scatter
    // read as dashed, cross as dotted and each other style as solid.
    if (lineStyleIn) {
      linestyle = lineStyleIn->valueAs<HLineStyle>();
    } else if (curveStyleIn) {
      const PlotStyle s = curveStyleIn->valueAs<PlotStyle>();
      linestyle = s == PlotStyle::scatter ? HLineStyle::dashed
                  : s == PlotStyle::cross ? HLineStyle::dotted
                                          : HLineStyle::solid;
    }
    out.emplace_back(colorIn ? colorIn->colorValue() : level.color, level.title,
                     levelIn ? levelIn->numberValue() : level.value,
                     visibleIn ? visibleIn->boolValue() : level.isVisible, linestyle,
                     widthIn ? truncatedWidth(widthIn->numberValue()) : level.linewidth);
  }
  styledHlines_ = std::move(out);
  return *styledHlines_;
}

// Works like `styledHlines`, but also prepares the plot form of each fill, and its result is
// dropped when an injected fill input changes.
const std::vector<Fill>& Indicator::styledFills() const {
  if (styledFills_) return *styledFills_;
  std::vector<Fill> out;
  for (const Fill& fill : fills()) {
    const std::string_view title = fill.title.view();
    const std::string key = styleInputKey(title, false, "fill");
    const auto* visibleIn = styleInput(InputType::boolean, title, InputTitleCondition::visibility, keyed(key, "IsVisible"));
    auto colorIns = findMatchingInputs(inputs_, InputType::color, title, InputTitleCondition::none, matchPrefix_);
    for (std::string_view suffix : {"Color", "TopColor", "BottomColor"}) {
      const InputIndicator* injected = injectedInput(inputs_, InputType::color, keyed(key, suffix));
      // Adds injected colours that the name matching missed. For the fill "Upper Fill", the input
      // "upperFillColor" is reduced to an empty core while the target keeps "upper". The search
      // prevents a colour from being listed twice, which would distort the count below.
      if (injected && std::find(colorIns.begin(), colorIns.end(), injected) == colorIns.end()) {
        colorIns.push_back(injected);
      }
    }
    std::optional<SharedColor> flat = fill.color;
    std::optional<SharedColor> top = fill.topColor;
    std::optional<SharedColor> bottom = fill.bottomColor;
    // One input sets the flat colour and leaves top and bottom as the fill has them. Two or more
    // set top and bottom and leave the flat colour alone. With none, the fill keeps all three.
    if (colorIns.size() == 1) {
      flat = colorIns.front()->colorValue();
    } else if (colorIns.size() >= 2) {
      const InputIndicator* topIn = nullptr;
      const InputIndicator* bottomIn = nullptr;
      for (const InputIndicator* in : colorIns) {
        const std::string lower = toLowerAscii(in->title());
        if (!topIn && styleOverridesContainsAny(lower, {"top", "upper", "up", "ob"})) topIn = in;
        if (!bottomIn && styleOverridesContainsAny(lower, {"bottom", "lower", "down", "os"})) bottomIn = in;
      }
      // Falls back on list order when a side is missing or one input claims both: "Fill Color 1"
      // and "Fill Color 2" name no side, so the first becomes the top and the second the bottom.
      if (!topIn || !bottomIn || topIn == bottomIn) {
        topIn = colorIns[0];
        bottomIn = colorIns[1];
      }
      top = topIn->colorValue();
      bottom = bottomIn->colorValue();
    }
    out.emplace_back(fill.plot1, fill.plot2, flat, top, bottom, fill.isGradient,
                     visibleIn ? visibleIn->boolValue() : fill.isVisible, fill.title);
  }
  // The plots are made from `out` before it is moved away, and old ones are cleared first so that
  // both lists describe the same fills.
  styledFillPlots_.clear();
  for (const Fill& f : out) styledFillPlots_.emplace_back(f);
  styledFills_ = std::move(out);
  return *styledFills_;
}

}  // namespace zedevid
