#include "domain/models/record_text.h"

#include "domain/models/record_codec.h"

namespace zedevid {

std::string durationText(Duration duration) {
  std::int64_t us = duration.count();
  std::string sign;
  if (us < 0) {
    sign = "-";
    us = -us;
  }
  const std::int64_t hours = us / 3'600'000'000LL;
  const std::int64_t minutes = (us / 60'000'000LL) % 60;
  const std::int64_t secs = (us / 1'000'000LL) % 60;
  const std::int64_t micros = us % 1'000'000LL;
  auto pad = [](std::int64_t v, int width) {
    std::string s = std::to_string(v);
    return std::string(static_cast<std::size_t>(width > static_cast<int>(s.size()) ? width - static_cast<int>(s.size()) : 0), '0') + s;
  };
  return sign + std::to_string(hours) + ":" + pad(minutes, 2) + ":" + pad(secs, 2) + "." + pad(micros, 6);
}

std::string jsonValueText(const Json& value) { return jsonTextForm(value); }

std::string withSign(double value, std::string text) {
  if (value >= 0) text.insert(text.begin(), '+');
  return text;
}

}  // namespace zedevid
