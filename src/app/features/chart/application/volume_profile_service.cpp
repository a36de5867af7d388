/*
 * Chooses by list size between computing inside the call and handing the work to the worker, whose
 * job only computes and posts. The callback is never run on the worker thread. Both providers are
 * kept alive, and the service takes its loop and worker from the container.
 */
#include "app/features/chart/application/volume_profile_service.h"

#include <memory>
#include <stdexcept>

#include "app/core/state/core_providers.h"

namespace zedevid {

void VolumeProfileService::calculateAsync(std::vector<Candle> candles, std::function<void(VolumeProfileData)> done) {
  if (candles.size() < VolumeProfileCalculator::kWorkerThreshold) {
    done(VolumeProfileCalculator::calculate(candles));
    return;
  }
  ++workerRuns_;
  // Shared because the list and the callback are needed by the job and also by the fallbacks,
  // after the job has been built.
  auto input = std::make_shared<std::vector<Candle>>(std::move(candles));
  auto finish = std::make_shared<std::function<void(VolumeProfileData)>>(std::move(done));
  // The job captures the loop's address rather than this, so it does not touch the service; the
  // loop must outlive the job.
  EventLoop* loop = &loop_;
  try {
    worker_.run([input, finish, loop] {
      try {
        auto result = std::make_shared<VolumeProfileData>(VolumeProfileCalculator::calculate(*input));
        loop->post([finish, result] { (*finish)(std::move(*result)); });
      } catch (...) {
        // The whole calculation is repeated from the same input, on the loop like a normal result.
        loop->post([finish, input] { (*finish)(VolumeProfileCalculator::calculate(*input)); });
      }
    });
  } catch (...) {
    (*finish)(VolumeProfileCalculator::calculate(*input));
  }
}

// A placeholder that throws when read, so a window that did not provide its worker is noticed at
// the first use.
const Provider<BackgroundWorker*> chartWorkerProvider(
    "chartWorkerProvider",
    [](Ref&) -> BackgroundWorker* { throw std::logic_error("chartWorkerProvider has no worker: the window must provide it"); },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<VolumeProfileService>> volumeProfileServiceProvider(
    "volumeProfileServiceProvider",
    [](Ref& ref) {
      EventLoop* loop = ref.watch(eventLoopProvider);
      BackgroundWorker* worker = ref.watch(chartWorkerProvider);
      if (loop == nullptr || worker == nullptr) throw std::logic_error("The volume profile needs the loop and a worker");
      return std::make_shared<VolumeProfileService>(*loop, *worker);
    },
    Lifetime::keepAlive);

}  // namespace zedevid
