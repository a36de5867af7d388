#pragma once

// The three languages of the program, how the language of a locale is found, the plural rules and
// the compact number format of each, and a text given in all three languages.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/core/local_text.h"

namespace zedevid {

enum class Language { en, fr, ru };

std::string_view languageCode(Language language);
// For "en", "fr" and "ru" only (see `normalizeLanguageCode`).
Language languageFromCode(std::string_view code);

// The language code of a locale name ("fr_CA.UTF-8", "ru-RU", "C"), lower-cased, with retired codes
// replaced by their current ones ("iw" is "he", "in" is "id", "mo" is "ro" ...).
std::string localeLanguageCode(std::string_view localeName);

// Without a stored choice: the system's language when it is French or Russian, else English.
Language initialLanguage(const std::optional<std::string>& systemLocaleName);

// A stored or chosen code: "fr" and "ru" in any letter case stay, anything else is "en".
std::string normalizeLanguageCode(std::string_view code);

enum class PluralCategory { one, few, many, other };
// English and French: one for exactly 1. Russian: one (1, 21, 101), few (2-4, 22-24, 104), many.
PluralCategory pluralCategory(Language language, std::int64_t count);

// The short compact form of a number in the language: 1500 is "1.5K", "1,5 k" or "1,5 тыс.";
// below a thousand the plain integer. At most three significant digits.
std::string formatCompact(Language language, std::int64_t value);

// A text in each language.
struct Tr {
  std::string_view en;
  std::string_view fr;
  std::string_view ru;
  std::string_view in(Language language) const {
    switch (language) {
      case Language::fr:
        return fr;
      case Language::ru:
        return ru;
      case Language::en:
        break;
    }
    return en;
  }
  std::string str(Language language) const { return std::string(in(language)); }
};

// A domain text in the language.
inline std::string textIn(const LocalText& text, Language language) {
  return Tr{text.en, text.fr, text.ru}.str(language);
}

// A counting text: the singular text for one (English and French), the count followed by the
// plural text otherwise; Russian writes the count before its one, few or many form.
struct CountingTr {
  std::string_view enOne, enOther;
  std::string_view frOne, frOther;
  std::string_view ruOne, ruFew, ruMany;
  // `countText` is how the count is written (plain or compact).
  std::string format(Language language, std::int64_t count, const std::string& countText) const;
};

}  // namespace zedevid
