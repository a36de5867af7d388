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

char* writeNumber(char* p, double value) {
  const double magnitude = std::fabs(value);
  if (!(magnitude >= 1e-6 && magnitude < 1e21)) {
    const std::string text = formatDouble(value);
    return std::copy(text.begin(), text.end(), p);
  }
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

std::string writeCandleCacheCsv(std::span<const Candle> candles) {
  std::string out;
  // Rows run to about 70 characters; reserving twice that never reallocates, and reserved pages
  // that are not written are never touched.
  out.reserve(kCandleCacheCsvHeader.size() + 1 + candles.size() * 144);
  out += kCandleCacheCsvHeader;
  out.push_back('\n');
  char buffer[64 + 6 * 400];
  for (const Candle& c : candles) out.append(buffer, static_cast<std::size_t>(writeRow(buffer, c) - buffer));
  return out;
}

namespace {

bool readFixedDigits(const char*& p, const char* end, int width, std::int64_t& value) {
  if (end - p < width) return false;
  value = 0;
  for (int i = 0; i < width; ++i) {
    if (p[i] < '0' || p[i] > '9') return false;
    value = value * 10 + (p[i] - '0');
  }
  p += width;
  return true;
}

bool expect(const char*& p, const char* end, char c) {
  if (p == end || *p != c) return false;
  ++p;
  return true;
}

std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
  y -= m <= 2;
  const std::int64_t era = floorDiv(y, 400);
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

std::optional<std::vector<Candle>> readCandleCacheCsv(std::string_view text, Duration barLength) {
  if (text.substr(0, kCandleCacheCsvHeader.size()) != kCandleCacheCsvHeader ||
      text.size() <= kCandleCacheCsvHeader.size() || text[kCandleCacheCsvHeader.size()] != '\n') {
    return std::nullopt;
  }
  std::vector<Candle> out;
  out.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
  const char* p = text.data() + kCandleCacheCsvHeader.size() + 1;
  const char* const end = text.data() + text.size();
  std::int64_t previous = 0;
  while (p < end) {
    std::int64_t year, month, day, hour, minute, second, milli, micro = 0;
    if (!readFixedDigits(p, end, 4, year) || !expect(p, end, '-') || !readFixedDigits(p, end, 2, month) ||
        !expect(p, end, '-') || !readFixedDigits(p, end, 2, day) || !expect(p, end, 'T') ||
        !readFixedDigits(p, end, 2, hour) || !expect(p, end, ':') || !readFixedDigits(p, end, 2, minute) ||
        !expect(p, end, ':') || !readFixedDigits(p, end, 2, second) || !expect(p, end, '.') ||
        !readFixedDigits(p, end, 3, milli)) {
      return std::nullopt;
    }
    if (p < end && *p != 'Z' && !readFixedDigits(p, end, 3, micro)) return std::nullopt;
    if (!expect(p, end, 'Z')) return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    const std::int64_t us = daysFromCivil(year, month, day) * 86'400'000'000LL + hour * 3'600'000'000LL +
                            minute * 60'000'000LL + second * 1'000'000LL + milli * 1000 + micro;
    if (!out.empty() && us <= previous) return std::nullopt;
    previous = us;
    double v[5];
    for (double& value : v) {
      if (!expect(p, end, ',')) return std::nullopt;
      const auto result = std::from_chars(p, end, value);
      if (result.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
      p = result.ptr;
    }
    if (!expect(p, end, '\n')) return std::nullopt;
    const DateTime open = DateTime::fromMicrosecondsSinceEpoch(us, true);
    out.emplace_back(open, open.add(barLength), v[0], v[1], v[2], v[3], v[4]);
  }
  if (out.empty()) return std::nullopt;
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
