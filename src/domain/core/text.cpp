/*
 * Measures, trims, compares, splits and replaces UTF-8 text held in string views. Length, prefix
 * and trimming all step through the text with one decoder, which advances by at least one byte
 * until the end, so malformed input cannot stall them. The case helpers change ASCII letters only,
 * and the searching helpers work on raw bytes. Functions that return a view point into the
 * caller's text, which must stay alive; those that return strings make copies.
 */
#include "domain/core/text.h"

#include <algorithm>

namespace zedevid {
namespace {

// Length of the UTF-8 sequence that starts with `lead`; 1 for a stray byte.
std::size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

// Decodes the character at `pos`; returns its length in bytes, 0 at the end.
std::size_t decodeAt(std::string_view s, std::size_t pos, char32_t& cp) {
  if (pos >= s.size()) return 0;
  const auto lead = static_cast<unsigned char>(s[pos]);
  std::size_t n = sequenceLength(lead);
  // A sequence cut off by the end of the text counts as a single byte, so nothing is read past the
  // view.
  if (pos + n > s.size()) n = 1;
  if (n == 1) {
    cp = lead;
    return 1;
  }
  // The shift keeps the payload bits of the lead byte. For 0xC3 0xA9, n is 2 and the mask 0x1F
  // leaves 3; adding six bits from the next byte gives 0xE9.
  cp = lead & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) {
    const auto c = static_cast<unsigned char>(s[pos + i]);
    // A broken sequence uses up its lead byte only, so the byte that broke it is decoded afresh
    // next time.
    if ((c & 0xC0) != 0x80) {
      cp = lead;
      return 1;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  return n;
}

bool isUnicodeSpace(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Bytes from 0x80 up are outside both letter ranges, so multi-byte characters pass through whole.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

std::size_t utf16Length(std::string_view text) {
  std::size_t units = 0;
  std::size_t pos = 0;
  char32_t cp = 0;
  while (std::size_t n = decodeAt(text, pos, cp)) {
    units += cp >= 0x10000 ? 2 : 1;
    pos += n;
  }
  return units;
}

std::string_view utf16Prefix(std::string_view text, std::size_t maxUnits) {
  std::size_t units = 0;
  std::size_t pos = 0;
  char32_t cp = 0;
  while (std::size_t n = decodeAt(text, pos, cp)) {
    const std::size_t u = cp >= 0x10000 ? 2 : 1;
    // With a limit of 2, an ASCII letter followed by a four-byte character stops after the letter,
    // as 1 + 2 exceeds it. The result may be shorter than the limit.
    if (units + u > maxUnits) break;
    units += u;
    pos += n;
  }
  return text.substr(0, pos);
}

std::string_view trimLeft(std::string_view text) {
  std::size_t pos = 0;
  char32_t cp = 0;
  while (std::size_t n = decodeAt(text, pos, cp)) {
    if (!isUnicodeSpace(cp)) break;
    pos += n;
  }
  return text.substr(pos);
}

// Works backwards: it steps over continuation bytes to a possible lead byte, then decodes forwards
// from there.
std::string_view trimRight(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    char32_t cp = 0;
    const std::size_t n = decodeAt(text, start, cp);
    // The decoded character must end exactly at `end`. If it does not, the last bytes are
    // malformed and trimming stops rather than cut into them.
    if (start + n != end || !isUnicodeSpace(cp)) break;
    end = start;
  }
  return text.substr(0, end);
}

std::string_view trim(std::string_view text) { return trimRight(trimLeft(text)); }

std::string toUpperAscii(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), upper);
  return out;
}

std::string toLowerAscii(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

// Comparing sizes first is enough, since changing ASCII case never changes the number of bytes.
bool equalsIgnoreCaseAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool containsIgnoreCaseAscii(std::string_view haystack, std::string_view needle) {
  if (needle.empty()) return true;
  if (needle.size() > haystack.size()) return false;
  for (std::size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
    if (equalsIgnoreCaseAscii(haystack.substr(i, needle.size()), needle)) return true;
  }
  return false;
}

// substr shortens the count when the text is shorter than the prefix, so that case just compares
// unequal.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool endsWith(std::string_view text, std::string_view suffix) {
  // The size test must come first; otherwise the subtraction would wrap and substr would throw.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool contains(std::string_view text, std::string_view needle) { return text.find(needle) != std::string_view::npos; }

// Empty pieces are kept: "a,,b" gives "a", "" and "b", and empty text gives one empty piece. An
// empty separator returns the text whole, because find would match it without moving on.
std::vector<std::string> split(std::string_view text, std::string_view separator) {
  std::vector<std::string> out;
  if (separator.empty()) {
    out.emplace_back(text);
    return out;
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t pos = text.find(separator, start);
    if (pos == std::string_view::npos) {
      out.emplace_back(text.substr(start));
      return out;
    }
    out.emplace_back(text.substr(start, pos - start));
    start = pos + separator.size();
  }
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.append(separator);
    out += parts[i];
  }
  return out;
}

// Goes left to right without searching inserted text: "aaa" with "aa" replaced by "a" gives "aa".
// An empty `from` changes nothing.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t pos = text.find(from, start);
    if (pos == std::string_view::npos) break;
    out.append(text.substr(start, pos - start));
    out.append(to);
    start = pos + from.size();
  }
  out.append(text.substr(start));
  return out;
}

}  // namespace zedevid
