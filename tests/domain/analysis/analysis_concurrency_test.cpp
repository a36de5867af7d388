#include "domain/analysis/analysis_concurrency.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace zedevid {
namespace {

// A thread held to one core counts one, whatever the machine has: a parallel run started from it
// starts no more threads than it can run.
TEST(MachineCores, CountsTheCoresOfTheAffinityMask) {
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(machineCores(), CPU_COUNT(&all));
  EXPECT_EQ(resolveConcurrency(kAllCores), CPU_COUNT(&all));

  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  int heldTo = 0;
  int allCores = 0;
  std::thread held([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) return;
    heldTo = machineCores();
    allCores = resolveConcurrency(kAllCores);
  });
  held.join();
  EXPECT_EQ(heldTo, 1);
  EXPECT_EQ(allCores, 1);
}

// The threads that help a parallel run yield to the rest of the process; the calling thread, which
// may be a window's loop, keeps its priority.
TEST(ParallelFor, HelperThreadsRunBelowTheCallersPriority) {
  const auto priorityOfThisThread = [] {
    errno = 0;
    return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
  };
  const int before = priorityOfThisThread();
  const std::thread::id caller = std::this_thread::get_id();
  std::mutex mutex;
  std::map<std::thread::id, int> seen;
  std::atomic<double> sink{0};
  for (int round = 0; round < 3; ++round) {
    parallelFor(256, 4, [&](std::size_t i) {
      double x = 0;
      for (int k = 0; k < 20'000; ++k) x += static_cast<double>((i + 1) * k % 7);
      sink = sink + x;
      const int p = priorityOfThisThread();
      std::lock_guard<std::mutex> lock(mutex);
      seen[std::this_thread::get_id()] = p;
    });
  }
  EXPECT_EQ(priorityOfThisThread(), before);
  if (machineCores() > 1) {
    EXPECT_GT(seen.size(), 1u) << "no helper thread ran";
  }
  for (const auto& [thread, priority] : seen) {
    if (thread == caller) {
      EXPECT_EQ(priority, before);
    } else {
      EXPECT_EQ(priority, std::min(before + 10, 19));
    }
  }
}

}  // namespace
}  // namespace zedevid
