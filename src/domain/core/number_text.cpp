/*
 * Converts between numbers and text without depending on a stream or its settings. Going out, a
 * double becomes digits through std::to_chars, and the code then places the point, the zeros and
 * the exponent itself. One path uses the shortest digits that read back to the same value, the
 * other the full decimal expansion, which it rounds by hand; the second hands very large values to
 * the first. Coming in, text is checked character by character and an empty optional reports
 * failure.
 */
#include "domain/core/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace zedevid {

std::string formatDouble(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";

  // Shortest digits and the decimal exponent, from the scientific form "d.ddde[+-]x".
  std::array<char, 64> buf{};
  // With no precision given, to_chars yields the fewest digits that still read back as this value;
  // 0.1 gives "1e-01". 64 characters are ample for that.
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific);
  std::string_view sci(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
  const bool negative = sci.front() == '-';
  if (negative) sci.remove_prefix(1);
  const std::size_t ePos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, ePos)) {
    if (c != '.') digits.push_back(c);
  }
  const int exponent = std::atoi(std::string(sci.substr(ePos + 1)).c_str());
  const int n = static_cast<int>(digits.size());

  std::string out;
  if (negative) out.push_back('-');
  // Here 1e21 gives the single digit "1" and exponent 21, so the result is "1e+21" with no point.
  // to_string also drops the zero padding that to_chars puts in the exponent.
  if (exponent >= 21 || exponent < -6) {
    out.push_back(digits[0]);
    if (n > 1) {
      out.push_back('.');
      out.append(digits, 1, std::string::npos);
    }
    out.push_back('e');
    out.push_back(exponent < 0 ? '-' : '+');
    out += std::to_string(exponent < 0 ? -exponent : exponent);
    return out;
  }
  // For 0.00012 the digits are "12" and the exponent is -4, so three zeros go between the point
  // and the digits.
  if (exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
    return out;
  }
  const int intDigits = exponent + 1;
  // For 1500 the digits are "15" and the exponent is 3: four integer places, two of them filled
  // with zeros, then ".0". With 12.5 there are three digits for two places, so the point falls
  // inside them.
  if (n <= intDigits) {
    out += digits;
    out.append(static_cast<std::size_t>(intDigits - n), '0');
    out += ".0";
  } else {
    out.append(digits, 0, static_cast<std::size_t>(intDigits));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(intDigits), std::string::npos);
  }
  return out;
}

// `fractionDigits` must stay below kExact, because the digit just after the kept ones is read to
// decide the rounding. Negative counts are taken as 0.
std::string toStringAsFixed(double value, int fractionDigits) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  if (fractionDigits < 0) fractionDigits = 0;
  if (std::fabs(value) >= 1e21) return formatDouble(value);

  // The exact decimal expansion of a double ends within 1074 fraction digits, so this is exact.
  static constexpr int kExact = 1100;
  std::vector<char> buf(1200);
  // Values here are below 1e21, so 21 integer digits, the point and 1100 decimals fit the buffer.
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value), std::chars_format::fixed, kExact);
  std::string exact(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
  const std::size_t dot = exact.find('.');
  std::string intPart = exact.substr(0, dot);
  std::string frac = exact.substr(dot + 1);

  std::string kept = intPart + frac.substr(0, static_cast<std::size_t>(fractionDigits));
  // One digit settles the rounding because the expansion is exact. The double written 1.005 is
  // really slightly less, 1.00499..., so two decimals give "1.00".
  const bool roundUp = frac[static_cast<std::size_t>(fractionDigits)] >= '5';
  if (roundUp) {
    // Carries through trailing nines. 9.96875 with one decimal keeps "99" and sees a 6; both nines
    // turn to 0, `i` falls below 0 and a 1 goes in front, giving "100". intLen is computed
    // afterwards, so the point lands at "10.0".
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0) {
      if (kept[static_cast<std::size_t>(i)] == '9') {
        kept[static_cast<std::size_t>(i)] = '0';
        --i;
      } else {
        ++kept[static_cast<std::size_t>(i)];
        break;
      }
    }
    if (i < 0) kept.insert(kept.begin(), '1');
  }
  const std::size_t intLen = kept.size() - static_cast<std::size_t>(fractionDigits);
  std::string out;
  if (std::signbit(value)) out.push_back('-');
  out.append(kept, 0, intLen);
  if (fractionDigits > 0) {
    out.push_back('.');
    out.append(kept, intLen, std::string::npos);
  }
  return out;
}

std::optional<std::int64_t> tryParseInt(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::size_t pos = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    pos = 1;
  }
  if (pos == text.size()) return std::nullopt;
  std::uint64_t v = 0;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    // Tests v * 10 + d against the 64-bit maximum before computing it, since unsigned arithmetic
    // would wrap silently.
    if (v > (UINT64_MAX - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  if (negative) {
    // The negative range reaches one further than the positive one. Negating while still unsigned
    // lets INT64_MIN through without signed overflow.
    if (v > static_cast<std::uint64_t>(INT64_MAX) + 1) return std::nullopt;
    return static_cast<std::int64_t>(0 - v);
  }
  if (v > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<std::int64_t>(v);
}

std::optional<double> tryParseDouble(std::string_view text) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  bool negative = false;
  std::string_view body = text;
  if (body[0] == '+' || body[0] == '-') {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (body == "NaN") return std::nan("");
  if (body == "Infinity") return negative ? -HUGE_VAL : HUGE_VAL;
  // The sign was removed above because from_chars takes no leading plus. A second sign must fail
  // here, or "--5" would be read as 5.
  if (body.empty() || body[0] == '+' || body[0] == '-') return std::nullopt;
  // from_chars rejects hex and inf spellings in general format, which is what we want.
  for (char c : body) {
    // This also stops lower-case "inf" and "nan" before they reach from_chars.
    const bool ok = (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
    if (!ok) return std::nullopt;
  }
  double v = 0;
  auto res = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // Overflow reads as infinity and underflow as zero, as a decimal reader would give.
    const std::string copy(body);
    // strtod needs a terminating NUL, which a view does not promise.
    v = std::strtod(copy.c_str(), nullptr);
  } else if (res.ec != std::errc() || res.ptr != body.data() + body.size()) {
    // from_chars stops quietly at the first character it cannot use: "1.2.3" ends after "1.2", and
    // the pointer test turns that into a failure.
    return std::nullopt;
  }
  return negative ? -v : v;
}

}  // namespace zedevid
