#include "domain/history/candle_cache_csv.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "domain/core/enum_traits.h"
#include "domain/core/number_text.h"

namespace zedevid {
namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

namespace {

char* writeDigits(char* p, std::int64_t value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    p[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return p + width;
}

// Years 0 to 9999 only; answers null outside them.
char* writeTimestamp(char* p, const DateTime& time) {
  const std::int64_t us = time.microsecondsSinceEpoch();
  const std::int64_t dayCount = floorDiv(us, 86'400'000'000LL);
  const std::int64_t inDay = us - dayCount * 86'400'000'000LL;
  // Civil date from the day number (days since 1970-01-01), proleptic Gregorian.
  const std::int64_t z = dayCount + 719468;
  const std::int64_t era = floorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2);
  if (year < 0 || year > 9999) return nullptr;
  p = writeDigits(p, year, 4);
  *p++ = '-';
  p = writeDigits(p, month, 2);
  *p++ = '-';
  p = writeDigits(p, day, 2);
  *p++ = 'T';
  p = writeDigits(p, inDay / 3'600'000'000LL, 2);
  *p++ = ':';
  p = writeDigits(p, inDay / 60'000'000LL % 60, 2);
  *p++ = ':';
  p = writeDigits(p, inDay / 1'000'000 % 60, 2);
  *p++ = '.';
  p = writeDigits(p, inDay / 1000 % 1000, 3);
  if (inDay % 1000 != 0) p = writeDigits(p, inDay % 1000, 3);
  *p++ = 'Z';
  return p;
}

// Prices and volumes mostly have few decimals: the fewest fraction digits k whose rounded
// integer m reads back (m / 10^k is exactly what a reader makes of the text) are the shortest
// round-trip digits. Below 2^50 the scaled value is within 1/4 of the true product and the value's
// rounding interval spans under 1/2, so that integer is the only candidate and the closest one, as
// the shortest form requires; beyond that bound the general path decides.
char* writeFewDecimals(char* p, double magnitude) {
  static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  static constexpr std::uint64_t kPow10Int[] = {1ULL,
                                                10ULL,
                                                100ULL,
                                                1000ULL,
                                                10000ULL,
                                                100000ULL,
                                                1000000ULL,
                                                10000000ULL,
                                                100000000ULL,
                                                1000000000ULL,
                                                10000000000ULL,
                                                100000000000ULL,
                                                1000000000000ULL,
                                                10000000000000ULL,
                                                100000000000000ULL,
                                                1000000000000000ULL};
  for (int k = 0; k < 16; ++k) {
    const double scaled = magnitude * kPow10[k];
    if (!(scaled < 1125899906842624.0)) return nullptr;  // 2^50
    const auto m = static_cast<std::uint64_t>(scaled + 0.5);
    if (static_cast<double>(m) / kPow10[k] != magnitude) continue;
    const std::uint64_t whole = m / kPow10Int[k];
    p = std::to_chars(p, p + 24, whole).ptr;
    *p++ = '.';
    if (k == 0) {
      *p++ = '0';
    } else {
      std::uint64_t fraction = m % kPow10Int[k];
      for (int i = k - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
      }
      p += k;
    }
    return p;
  }
  return nullptr;
}

char* writeNumber(char* p, double value) {
  const double magnitude = std::fabs(value);
  if (!(magnitude >= 1e-6 && magnitude < 1e21)) {
    const std::string text = formatDouble(value);
    return std::copy(text.begin(), text.end(), p);
  }
  if (value < 0) *p = '-';
  if (char* end = writeFewDecimals(value < 0 ? p + 1 : p, magnitude)) return end;
  // The shortest round-trip digits come from the scientific form ("-1.2345e+04"), laid out here in
  // fixed notation: libstdc++'s fixed form of the same digits is several times slower.
  char sci[40];
  const char* end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
  const char* q = sci;
  if (*q == '-') {
    *p++ = '-';
    ++q;
  }
  char digits[24];
  int n = 0;
  for (; q < end && *q != 'e'; ++q) {
    if (*q != '.') digits[n++] = *q;
  }
  ++q;  // 'e'
  const bool negativeExponent = *q == '-';
  ++q;
  int exponent = 0;
  for (; q < end; ++q) exponent = exponent * 10 + (*q - '0');
  if (negativeExponent) exponent = -exponent;
  if (exponent >= 0) {
    const int whole = exponent + 1;
    for (int i = 0; i < whole; ++i) *p++ = i < n ? digits[i] : '0';
    *p++ = '.';
    if (n > whole) {
      for (int i = whole; i < n; ++i) *p++ = digits[i];
    } else {
      *p++ = '0';
    }
  } else {
    *p++ = '0';
    *p++ = '.';
    for (int i = 1; i < -exponent; ++i) *p++ = '0';
    for (int i = 0; i < n; ++i) *p++ = digits[i];
  }
  return p;
}

}  // namespace

void appendCacheTimestamp(std::string& out, const DateTime& time) {
  char buffer[40];
  char* end = writeTimestamp(buffer, time);
  if (end == nullptr) {
    out += time.toUtc().toIso8601String();
    return;
  }
  out.append(buffer, static_cast<std::size_t>(end - buffer));
}

void appendCacheNumber(std::string& out, double value) {
  char buffer[400];
  out.append(buffer, static_cast<std::size_t>(writeNumber(buffer, value) - buffer));
}

namespace {

// Formats one row into `buffer` (large enough for any row); returns the end.
char* writeRow(char* p, const Candle& c) {
  char* end = writeTimestamp(p, c.openTime());
  if (end == nullptr) {
    const std::string text = c.openTime().toUtc().toIso8601String();
    end = std::copy(text.begin(), text.end(), p);
  }
  p = end;
  for (const double v : {c.open(), c.high(), c.low(), c.close(), c.volume()}) {
    *p++ = ',';
    p = writeNumber(p, v);
  }
  *p++ = '\n';
  return p;
}

}  // namespace

std::size_t appendCandleCacheRows(std::string& out, std::span<const Candle> candles, std::size_t from,
                                  std::size_t blockBytes) {
  char buffer[64 + 6 * 400];
  for (; from < candles.size() && out.size() < blockBytes; ++from) {
    out.append(buffer, static_cast<std::size_t>(writeRow(buffer, candles[from]) - buffer));
  }
  return from;
}

std::string writeCandleCacheCsv(std::span<const Candle> candles) {
  std::string out;
  // Rows run to about 70 characters; reserving twice that never reallocates, and reserved pages
  // that are not written are never touched.
  out.reserve(kCandleCacheCsvHeader.size() + 1 + candles.size() * 144);
  out += kCandleCacheCsvHeader;
  out.push_back('\n');
  appendCandleCacheRows(out, candles, 0, std::string::npos);
  return out;
}

std::string cleanCacheNamePart(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    out.push_back(keep ? static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) : '_');
  }
  return out;
}

std::string candleCacheFileName(std::string_view provider, std::string_view symbol, Resolution resolution) {
  return cleanCacheNamePart(provider) + "_" + cleanCacheNamePart(symbol) + "_" + std::string(enumName(resolution)) +
         ".csv";
}

}  // namespace zedevid
