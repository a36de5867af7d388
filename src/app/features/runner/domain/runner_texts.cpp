/*
 * Fills the "{}" holes of the text patterns and puts a latency or the age of a heartbeat into
 * words. The two format functions choose a pattern by thresholds and hand it to fill with the
 * number as digits; texts without a hole are returned as they are.
 */
#include "app/features/runner/domain/runner_texts.h"

namespace zedevid::runner_texts {

std::string fill(std::string_view pattern, std::initializer_list<std::string> values) {
  std::string out;
  auto next = values.begin();
  std::size_t at = 0;
  while (true) {
    const auto hole = pattern.find("{}", at);
    // The search moves on through the pattern only, so a "{}" inside a value stays plain text.
    // Holes left without a value remain as "{}", and spare values are dropped.
    if (hole == std::string_view::npos || next == values.end()) break;
    out.append(pattern.substr(at, hole - at));
    out.append(*next++);
    at = hole + 2;
  }
  out.append(pattern.substr(at));
  return out;
}

namespace {

constexpr Tr kNotMeasured{"Not measured", "Non mesurée", "Не измерено"};
constexpr Tr kUltraLow{"{} ms • Ultra-low (Ideal for Scalping)", "{} ms • Ultra-faible (Idéal pour le scalping)",
                       "{} мс • Сверхнизкая (Идеально для скальпинга)"};
constexpr Tr kVeryGood{"{} ms • Very good (Intraday & Swing)", "{} ms • Très bonne (Intraday & Swing)",
                       "{} мс • Очень хорошая (Внутридневно и свинг)"};
constexpr Tr kStandard{"{} ms • Standard", "{} ms • Standard", "{} мс • Стандартная"};
constexpr Tr kNever{"Never received", "Jamais reçu", "Не получен"};
constexpr Tr kSecondsAgo{"{}s ago (Healthy signal)", "Il y a {} s (Signal sain)", "{} с назад (Сигнал в норме)"};
constexpr Tr kMinutesAgo{"{}m ago", "Il y a {} min", "{} мин назад"};
constexpr Tr kHoursAgo{"{}h ago", "Il y a {} h", "{} ч назад"};

}  // namespace

std::string formatLatencyRating(std::int64_t latencyMs, Language l) {
  if (latencyMs <= 0) return kNotMeasured.str(l);
  const std::string ms = std::to_string(latencyMs);
  // The bounds are exclusive: 24 is still ultra-low, 25 is very good and 80 is standard.
  if (latencyMs < 25) return fill(kUltraLow, l, {ms});
  if (latencyMs < 80) return fill(kVeryGood, l, {ms});
  return fill(kStandard, l, {ms});
}

std::string formatHeartbeatAge(const std::optional<DateTime>& lastHeartbeatAt, DateTime now, Language l) {
  if (!lastHeartbeatAt) return kNever.str(l);
  std::int64_t s = now.toUtc().difference(lastHeartbeatAt->toUtc()).count() / 1'000'000;
  if (s < 0) s = 0;
  // Units are cut, not rounded: 119 s reads "1m ago" and 3599 s "59m ago". Hours have no upper
  // step, so 90000 s reads "25h ago".
  if (s < 60) return fill(kSecondsAgo, l, {std::to_string(s)});
  if (s < 3600) return fill(kMinutesAgo, l, {std::to_string(s / 60)});
  return fill(kHoursAgo, l, {std::to_string(s / 3600)});
}

}  // namespace zedevid::runner_texts
