#include "domain/models/engine/market_session.h"

#include <cstddef>
#include <cstdint>

namespace zedevid {
namespace {

struct SessionFacts {
  std::string_view displayName;
  std::string_view displayNameFr;
  double spreadMultiplier;
};

constexpr std::array<SessionFacts, 6> kSessions{{
    {"London / NY Overlap (Peak Liquidity)", "Overlap Londres / New York (Pic de liquidité)", 0.85},
    {"European Session (High Liquidity)", "Session Européenne (Haute liquidité)", 1.0},
    {"US Afternoon (Standard Liquidity)", "Après-midi US (Liquidité standard)", 1.1},
    {"Asian Session (Moderate Liquidity)", "Session Asiatique (Liquidité modérée)", 1.45},
    {"Daily Rollover Window (Low Liquidity)", "Fenêtre de Rollover (Basse liquidité / Spreads élargis)", 3.2},
    {"Weekend / Closed Market Hours", "Week-end / Heures hors marché", 4.0},
}};

const SessionFacts& marketSessionFacts(MarketSession session) { return kSessions[static_cast<std::size_t>(session)]; }

}  // namespace

std::string_view displayName(MarketSession session) { return marketSessionFacts(session).displayName; }
std::string_view displayNameFr(MarketSession session) { return marketSessionFacts(session).displayNameFr; }
double spreadMultiplier(MarketSession session) { return marketSessionFacts(session).spreadMultiplier; }

MarketSession detectMarketSession(const DateTime& time) {
  // Straight from the instant: the replay asks once per bar.
  constexpr std::int64_t kUsPerHour = 3'600'000'000LL;
  const std::int64_t us = time.microsecondsSinceEpoch();
  std::int64_t hoursSinceEpoch = us / kUsPerHour;
  if (us % kUsPerHour < 0) --hoursSinceEpoch;
  std::int64_t daysSinceEpoch = hoursSinceEpoch / 24;
  if (hoursSinceEpoch % 24 < 0) --daysSinceEpoch;
  const int hour = static_cast<int>(hoursSinceEpoch - daysSinceEpoch * 24);
  std::int64_t dayOfWeek = (daysSinceEpoch + 3) % 7;  // 1970-01-01 was a Thursday
  if (dayOfWeek < 0) dayOfWeek += 7;
  const int weekday = static_cast<int>(dayOfWeek) + 1;

  if ((weekday == 5 && hour >= 22) || weekday == 6 || (weekday == 7 && hour < 21)) return MarketSession::offHours;
  if (hour <= 6) return MarketSession::asianSession;
  if (hour <= 11) return MarketSession::europeanSession;
  if (hour <= 15) return MarketSession::londonNyOverlap;
  if (hour <= 20) return MarketSession::usAfternoon;
  if (hour <= 22) return MarketSession::rolloverHour;
  return MarketSession::asianSession;
}

}  // namespace zedevid
