#include "domain/history/candle_cache_csv.h"

#include <array>
#include <charconv>
#include <cmath>

#include "domain/core/enum_traits.h"
#include "domain/core/number_text.h"

namespace zedevid {
namespace {

void appendDigits(std::string& out, std::int64_t value, int width) {
  std::array<char, 20> buffer{};
  for (int i = width - 1; i >= 0; --i) {
    buffer[static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(buffer.data(), static_cast<std::size_t>(width));
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

void appendCacheTimestamp(std::string& out, const DateTime& time) {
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
  if (year < 0 || year > 9999) {
    out += time.toUtc().toIso8601String();
    return;
  }
  appendDigits(out, year, 4);
  out.push_back('-');
  appendDigits(out, month, 2);
  out.push_back('-');
  appendDigits(out, day, 2);
  out.push_back('T');
  appendDigits(out, inDay / 3'600'000'000LL, 2);
  out.push_back(':');
  appendDigits(out, inDay / 60'000'000LL % 60, 2);
  out.push_back(':');
  appendDigits(out, inDay / 1'000'000 % 60, 2);
  out.push_back('.');
  appendDigits(out, inDay / 1000 % 1000, 3);
  if (inDay % 1000 != 0) appendDigits(out, inDay % 1000, 3);
  out.push_back('Z');
}

void appendCacheNumber(std::string& out, double value) {
  const double magnitude = std::fabs(value);
  if (!(magnitude >= 1e-6 && magnitude < 1e21)) {
    out += formatDouble(value);
    return;
  }
  // Shortest round-trip digits in fixed notation; a whole value gets ".0".
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  const std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
  out += text;
  if (text.find('.') == std::string_view::npos) out += ".0";
}

std::string writeCandleCacheCsv(std::span<const Candle> candles) {
  std::string out;
  out.reserve(kCandleCacheCsvHeader.size() + 1 + candles.size() * 72);
  out += kCandleCacheCsvHeader;
  out.push_back('\n');
  for (const Candle& c : candles) {
    appendCacheTimestamp(out, c.openTime());
    for (const double v : {c.open(), c.high(), c.low(), c.close(), c.volume()}) {
      out.push_back(',');
      appendCacheNumber(out, v);
    }
    out.push_back('\n');
  }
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
