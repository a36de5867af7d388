// A job runs below the priority of the process's first thread (the window's), and so do the helpers
// an analysis inside it starts: ten steps of niceness below the first thread, not ten below the
// already lowered job. The thread that hands the job over keeps its own priority.

#include "app/core/state/background_worker.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <thread>

#include "domain/analysis/analysis_concurrency.h"

namespace zedevid {
namespace {

int priorityOfThisThread() {
  errno = 0;
  return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
}

TEST(ThreadWorker, AJobAndItsAnalysisHelpersRunTenStepsBelowTheFirstThread) {
  const int first = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
  const int before = priorityOfThisThread();
  std::mutex mutex;
  std::map<std::thread::id, int> seen;
  std::atomic<double> sink{0};
  {
    ThreadWorker worker;
    worker.run([&] {
      {
        std::lock_guard lock(mutex);
        seen[std::this_thread::get_id()] = priorityOfThisThread();
      }
      parallelFor(256, 4, [&](std::size_t i) {
        double x = 0;
        for (int k = 0; k < 20'000; ++k) x += static_cast<double>((i + 1) * k % 7);
        sink = sink + x;
        const int p = priorityOfThisThread();
        std::lock_guard lock(mutex);
        seen[std::this_thread::get_id()] = p;
      });
    });
  }
  EXPECT_EQ(priorityOfThisThread(), before);
  ASSERT_FALSE(seen.empty());
  for (const auto& [thread, priority] : seen) EXPECT_EQ(priority, std::min(first + 10, 19));
}

}  // namespace
}  // namespace zedevid
