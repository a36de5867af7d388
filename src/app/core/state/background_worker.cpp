#include "app/core/state/background_worker.h"

#include <utility>

#include "domain/analysis/analysis_concurrency.h"

namespace zedevid {

ThreadWorker::~ThreadWorker() {
  std::vector<Running> running;
  {
    std::lock_guard lock(mutex_);
    running.swap(running_);
  }
  for (auto& r : running) r.thread.join();
}

void ThreadWorker::run(Job job) {
  std::lock_guard lock(mutex_);
  // Threads whose job has ended are joined here, so the list holds only jobs that overlap.
  std::erase_if(running_, [](Running& r) {
    if (!r.done->load()) return false;
    r.thread.join();
    return true;
  });
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([job = std::move(job), done] {
    yieldToFirstThread();
    job();
    done->store(true);
  });
  running_.push_back(Running{std::move(thread), std::move(done)});
}

}  // namespace zedevid
