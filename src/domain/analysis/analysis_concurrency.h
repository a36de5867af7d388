#pragma once

// How the robustness analyses spread their independent runs (simulations, candidate evaluations)
// over threads. Each analysis has its own default number of concurrent runs; the setting
// `kAllCores` raises it to the machine's cores. Runs never share mutable state, and every result
// lands in the slot of its index, so the outcome does not depend on the number of threads.

#include <cstddef>
#include <functional>
#include <memory>

namespace zedevid {

// A concurrency setting that stands for every core of the machine.
inline constexpr int kAllCores = 0;

// The cores this process may run on (its affinity mask, as `taskset` sets it), at least 1.
int machineCores();

// `kAllCores` gives the machine's cores; other values are taken as they are, at least 1.
int resolveConcurrency(int requested);

// Puts the calling thread ten steps of niceness below the process's first thread (the window's),
// once: a thread doing work off the window's loop then gives the core up as soon as the loop wakes,
// where at the same priority it kept it for a slice of several milliseconds. Never raises a thread.
void yieldToFirstThread();

// Runs `work` on the calling thread and holds every parallel loop inside it (an indicator set's
// history passes) to that thread as well: a setting of one thread uses one core.
void runOnOneThread(const std::function<void()>& work);

// Runs `body(i)` for every i in [0, count) on at most `concurrency` threads, the calling thread
// among them, and returns when all have run. With a concurrency of 1 the indices run in order on
// the calling thread (`runOnOneThread`). When bodies throw, every index still runs and the error of
// the lowest failing index is rethrown.
void parallelFor(std::size_t count, int concurrency, const std::function<void(std::size_t)>& body);

// `parallelFor` loops one after the other on the same threads: the helpers that finish a loop are
// still at hand when the next one starts, rather than woken again (about 0.1 ms each time, a share
// of a short loop after a long one). One calling thread at a time.
class ParallelLoops {
 public:
  explicit ParallelLoops(int concurrency);
  ~ParallelLoops();
  ParallelLoops(const ParallelLoops&) = delete;
  ParallelLoops& operator=(const ParallelLoops&) = delete;

  void run(std::size_t count, const std::function<void(std::size_t)>& body);

 private:
  struct Threads;
  int concurrency_;
  std::unique_ptr<Threads> threads_;
};

}  // namespace zedevid
