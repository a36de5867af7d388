#include "domain/models/ig/ig_date_time.h"

#include <string>

namespace zedevid {

std::optional<DateTime> parseIgDateTime(std::optional<std::string_view> text) {
  if (!text || text->empty()) return std::nullopt;
  std::string s(*text);
  for (char& c : s) {
    if (c == '/') c = '-';
  }
  if (const auto blank = s.find(' '); blank != std::string::npos) s[blank] = 'T';
  if (s.back() != 'Z') {
    const bool shortText = s.size() <= 10;
    const bool noOffset = s.size() > 10 && s.find_first_of("+-", 10) == std::string::npos;
    if (shortText || noOffset) s.push_back('Z');
  }
  const auto time = DateTime::tryParse(s);
  if (!time) return std::nullopt;
  return time->toUtc();
}

}  // namespace zedevid
