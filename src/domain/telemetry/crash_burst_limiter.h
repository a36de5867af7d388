#pragma once

// Whether an error report may be sent: at most 15 reports in any 30 seconds, one fingerprint at most
// once in 15 seconds. Refused reports are counted, and the count travels with the next report that
// is allowed, whatever its fingerprint. One limiter per window's application logic.

#include <deque>
#include <functional>
#include <string>
#include <unordered_map>

#include "domain/core/date_time.h"

namespace zedevid {

class CrashBurstLimiter {
 public:
  static constexpr int kMaxReportsPerWindow = 15;
  static constexpr Duration kWindow = seconds(30);
  static constexpr Duration kCooldown = seconds(15);

  struct Decision {
    bool maySend;
    int suppressedCount;  // the reports refused since the last allowed one; 0 when refused
  };

  explicit CrashBurstLimiter(std::function<DateTime()> clock = [] { return DateTime::now(); });

  Decision shouldDispatch(const std::string& fingerprint);
  int suppressedCount() const { return suppressed_; }

 private:
  std::function<DateTime()> clock_;
  std::deque<DateTime> sendTimes_;
  std::unordered_map<std::string, DateTime> lastSent_;
  int suppressed_ = 0;
};

}  // namespace zedevid
