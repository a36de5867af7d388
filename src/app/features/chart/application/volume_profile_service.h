#pragma once

// The volume profile as the chart view asks for it: small lists computed at once, 500 candles and
// more on a worker thread over its own copy, the result posted back to the window's loop. A worker
// that cannot start or fails leaves the work to the calling thread.

#include <functional>
#include <vector>

#include "app/core/state/background_worker.h"
#include "app/core/state/provider_container.h"
#include "app/features/chart/domain/volume_profile_calculator.h"
#include "domain/core/event_loop.h"

namespace zedevid {

class VolumeProfileService {
 public:
  VolumeProfileService(EventLoop& loop, BackgroundWorker& worker) : loop_(loop), worker_(worker) {}
  // `done` runs on the loop: at once below the threshold, else once the worker is done.
  void calculateAsync(std::vector<Candle> candles, std::function<void(VolumeProfileData)> done);
  int workerRuns() const { return workerRuns_; }

 private:
  EventLoop& loop_;
  BackgroundWorker& worker_;
  int workerRuns_ = 0;
};

// The window's worker for chart computations; the window provides it.
extern const Provider<BackgroundWorker*> chartWorkerProvider;
extern const Provider<std::shared_ptr<VolumeProfileService>> volumeProfileServiceProvider;

}  // namespace zedevid
