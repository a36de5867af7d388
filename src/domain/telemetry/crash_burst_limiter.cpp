/*
 * Decides on each report by two tests in turn: the send times shared by all fingerprints, then the
 * last send of this one. Only a granted report is recorded in either, so refusals never lengthen a
 * wait.
 */
#include "domain/telemetry/crash_burst_limiter.h"

namespace zedevid {
namespace {
constexpr std::size_t kPruneAbove = 200;
constexpr Duration kForgetAfter = seconds(300);
}  // namespace

CrashBurstLimiter::CrashBurstLimiter(std::function<DateTime()> clock) : clock_(std::move(clock)) {}

CrashBurstLimiter::Decision CrashBurstLimiter::shouldDispatch(const std::string& fingerprint) {
  const DateTime now = clock_();
  while (!sendTimes_.empty() && now.difference(sendTimes_.front()) > kWindow) sendTimes_.pop_front();
  if (static_cast<int>(sendTimes_.size()) >= kMaxReportsPerWindow) {
    ++suppressed_;
    return {false, 0};
  }
  if (const auto it = lastSent_.find(fingerprint); it != lastSent_.end() && now.difference(it->second) < kCooldown) {
    ++suppressed_;
    return {false, 0};
  }
  sendTimes_.push_back(now);
  lastSent_.insert_or_assign(fingerprint, now);
  // Entries older than 300 seconds are far past the 15-second cooldown, so erasing them changes no
  // decision.
  if (lastSent_.size() > kPruneAbove) {
    std::erase_if(lastSent_, [&](const auto& entry) { return now.difference(entry.second) > kForgetAfter; });
  }
  const int suppressed = suppressed_;
  suppressed_ = 0;
  return {true, suppressed};
}

}  // namespace zedevid
