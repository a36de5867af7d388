#include "domain/analysis/analysis_concurrency.h"

#include <gtest/gtest.h>

#include <sched.h>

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

}  // namespace
}  // namespace zedevid
