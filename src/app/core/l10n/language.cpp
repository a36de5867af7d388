/*
 * Maps locale names and stored codes to one of three languages, then shapes numbers and counted
 * texts for that language. A code that matches neither French nor Russian ends as English instead
 * of failing. Letter case is folded for ASCII letters alone, so the result does not depend on the
 * C locale. The functions keep no state, and the counted texts take their Russian form from the
 * plural rule.
 */
#include "app/core/l10n/language.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace zedevid {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (auto& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Retired ISO 639 codes and their current replacements.
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kRetiredCodes{{
    {"iw", "he"},
    {"in", "id"},
    {"ji", "yi"},
    {"jw", "jv"},
    {"mo", "ro"},
    {"aju", "jrb"},
    {"gom", "kok"},
    {"mwj", "vaj"},
    {"swc", "sw"},
}};

}  // namespace

std::string_view languageCode(Language language) {
  switch (language) {
    case Language::fr:
      return "fr";
    case Language::ru:
      return "ru";
    case Language::en:
      break;
  }
  return "en";
}

Language languageFromCode(std::string_view code) {
  if (code == "fr") return Language::fr;
  if (code == "ru") return Language::ru;
  return Language::en;
}

std::string localeLanguageCode(std::string_view localeName) {
  // Cuts at the first separator, so "pt_BR.UTF-8" leaves "pt"; without one, `end` is npos and the
  // whole name is kept. An empty name gives an empty code.
  const auto end = localeName.find_first_of("_-.@");
  std::string code = lower(localeName.substr(0, end));
  for (const auto& [retired, current] : kRetiredCodes) {
    if (code == retired) return std::string(current);
  }
  return code;
}

Language initialLanguage(const std::optional<std::string>& systemLocaleName) {
  if (!systemLocaleName) return Language::en;
  const auto code = localeLanguageCode(*systemLocaleName);
  if (code == "fr") return Language::fr;
  if (code == "ru") return Language::ru;
  return Language::en;
}

std::string normalizeLanguageCode(std::string_view code) {
  const auto lowered = lower(code);
  if (lowered == "fr" || lowered == "ru") return lowered;
  return "en";
}

// The last digit picks the Russian form, and the last two digits take 11 to 14 out of it: 21 is
// one and 22 is few, but 111 and 112 are many. In English and French, 0 and -1 are `other`.
PluralCategory pluralCategory(Language language, std::int64_t count) {
  if (language != Language::ru) return count == 1 ? PluralCategory::one : PluralCategory::other;
  const std::int64_t n = count < 0 ? -count : count;
  const auto last = n % 10;
  const auto lastTwo = n % 100;
  if (last == 1 && lastTwo != 11) return PluralCategory::one;
  if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) return PluralCategory::few;
  return PluralCategory::many;
}

std::string formatCompact(Language language, std::int64_t value) {
  const bool negative = value < 0;
  const double magnitude = std::fabs(static_cast<double>(value));
  if (magnitude < 1000) return std::to_string(value);

  struct Unit {
    double size;
    std::string_view en, fr, ru;
  };
  // French and Russian put a no-break space between the figure and the unit.
  static constexpr std::array<Unit, 4> kUnits{{
      {1e3, "K", "\u00a0k", "\u00a0тыс."},
      {1e6, "M", "\u00a0M", "\u00a0млн"},
      {1e9, "B", "\u00a0Md", "\u00a0млрд"},
      {1e12, "T", "\u00a0Bn", "\u00a0трлн"},
  }};
  // Stops at the largest unit not above the figure; from 1e15 up the last unit stays, so the
  // number before it can pass 999.
  std::size_t unit = 0;
  while (unit + 1 < kUnits.size() && magnitude >= kUnits[unit + 1].size) ++unit;
  double scaled = magnitude / kUnits[unit].size;
  // Three significant digits; a figure that rounds up to 1000 moves to the next unit.
  int decimals = scaled >= 100 ? 0 : scaled >= 10 ? 1 : 2;
  double factor = std::pow(10.0, decimals);
  double rounded = std::round(scaled * factor) / factor;
  // 999950 scales to 999.95 K and rounds to 1000, so it is scaled again by the next unit and comes
  // out as 1M.
  if (rounded >= 1000 && unit + 1 < kUnits.size()) {
    ++unit;
    scaled = magnitude / kUnits[unit].size;
    decimals = 2;
    factor = 100;
    rounded = std::round(scaled * factor) / factor;
  }
  // Written with its decimals and without trailing zeros.
  const auto whole = static_cast<std::int64_t>(std::floor(rounded));
  // 1.15 minus 1 is slightly under 0.15 in binary, so a plain cast would give 14; rounding gives
  // 15.
  auto fraction = static_cast<std::int64_t>(std::llround((rounded - static_cast<double>(whole)) * factor));
  std::string text = std::to_string(whole);
  if (fraction > 0) {
    std::string digits = std::to_string(fraction);
    // The fraction is a whole number here and has lost its leading zeros: 1050000 gives 5 with two
    // decimals, which must become "05" for 1.05M, not 1.5M.
    digits.insert(0, static_cast<std::size_t>(decimals) - digits.size(), '0');
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    text += language == Language::en ? '.' : ',';
    text += digits;
  }
  const auto& u = kUnits[unit];
  text += language == Language::fr ? u.fr : language == Language::ru ? u.ru : u.en;
  return negative ? "-" + text : text;
}

// The English and French singular texts stand alone, without `countText`; the Russian one form
// also covers 21 and 101, so it needs the count. No space is added after the count, so a text that
// needs one must bring it.
std::string CountingTr::format(Language language, std::int64_t count, const std::string& countText) const {
  switch (language) {
    case Language::en:
      return count == 1 ? std::string(enOne) : countText + std::string(enOther);
    case Language::fr:
      return count == 1 ? std::string(frOne) : countText + std::string(frOther);
    case Language::ru:
      break;
  }
  switch (pluralCategory(Language::ru, count)) {
    case PluralCategory::one:
      return countText + std::string(ruOne);
    case PluralCategory::few:
      return countText + std::string(ruFew);
    default:
      return countText + std::string(ruMany);
  }
}

}  // namespace zedevid
