#pragma once

// The backend's clock as seen from the device: the loop's time plus the offset last measured with
// the RPC `backend_now()`, read at start and every 5 minutes. Runner heartbeats are stamped by the
// backend, so their age is judged on this clock: a device clock that runs fast or slow does not make
// a dead runner look alive. Until the first answer the offset is zero; a failed read keeps the last
// offset. The offset takes half the round trip off, as the answer was written midway. Loop thread only.

#include "domain/services/supabase_service.h"

namespace zedevid {

class BackendClock {
 public:
  static constexpr Duration kRefreshPeriod = minutes(5);

  explicit BackendClock(SupabaseService& gateway) : gateway_(gateway) {}
  ~BackendClock();
  BackendClock(const BackendClock&) = delete;
  BackendClock& operator=(const BackendClock&) = delete;

  // Reads the offset now and then every `kRefreshPeriod`.
  void start();
  DateTime now() const { return gateway_.eventLoop().now().add(offset_); }
  Duration offset() const { return offset_; }

 private:
  void refresh();

  SupabaseService& gateway_;
  Duration offset_{0};
  TimerId timer_{};
  bool started_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zedevid
