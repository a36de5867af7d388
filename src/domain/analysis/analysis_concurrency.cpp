#include "domain/analysis/analysis_concurrency.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace zedevid {

int machineCores() {
#ifdef __linux__
  // The cores this process may run on (`taskset`, a container's CPU set), not all the machine's:
  // more threads than those only take turns. A set sized for many processors, grown if too small.
  for (int processors = 1024; processors <= (1 << 16); processors *= 4) {
    cpu_set_t* set = CPU_ALLOC(static_cast<std::size_t>(processors));
    if (set == nullptr) break;
    const std::size_t size = CPU_ALLOC_SIZE(static_cast<std::size_t>(processors));
    CPU_ZERO_S(size, set);
    const bool read = sched_getaffinity(0, size, set) == 0;
    const int count = read ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (read) return std::max(count, 1);
    if (errno != EINVAL) break;
  }
#endif
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

namespace {

// Arenas outlive their loops, kept by concurrency for the next loop of that many threads. Helpers
// that just finished a loop stay with its arena a little while, so a loop that follows in the same
// arena (walk-forward's sweeps, back-to-back analyses) finds them at hand, where a new arena has to
// be given helpers again (about a millisecond each time on a virtual machine's idle cores). A kept
// arena also keeps TBB's helper threads: TBB ends them when the last thread that used it ends, and
// the program runs each analysis on a job thread of its own, so every analysis started them again.
// Each loop takes an arena of its own, so loops running at once never share one. Never freed: the
// arenas may be needed until the process ends.
class ArenaShelf {
 public:
  std::unique_ptr<tbb::task_arena> take(int concurrency) {
    {
      std::lock_guard lock(mutex_);
      const auto it = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.concurrency == concurrency; });
      if (it != kept_.end()) {
        std::unique_ptr<tbb::task_arena> arena = std::move(it->arena);
        kept_.erase(it);
        return arena;
      }
    }
    auto arena = std::make_unique<tbb::task_arena>(concurrency);
    arena->initialize();
    return arena;
  }

  void keep(int concurrency, std::unique_ptr<tbb::task_arena> arena) {
    std::lock_guard lock(mutex_);
    kept_.push_back({concurrency, std::move(arena)});
  }

  static ArenaShelf& instance() {
    static ArenaShelf* const shelf = new ArenaShelf;
    return *shelf;
  }

 private:
  struct Kept {
    int concurrency;
    std::unique_ptr<tbb::task_arena> arena;
  };
  std::mutex mutex_;
  std::vector<Kept> kept_;
};

}  // namespace

void yieldToFirstThread() {
#ifdef __linux__
  constexpr int kLower = 10;
  thread_local bool lowered = false;
  if (lowered) return;
  lowered = true;
  // Relative to the first thread, not to this one: a helper started by a lowered job thread
  // starts lowered already.
  errno = 0;
  const int first = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
  if (errno != 0) return;
  const auto tid = static_cast<id_t>(syscall(SYS_gettid));
  errno = 0;
  const int now = getpriority(PRIO_PROCESS, tid);
  const int wanted = std::min(first + kLower, 19);
  if (errno == 0 && now < wanted) setpriority(PRIO_PROCESS, tid, wanted);
#endif
}

int resolveConcurrency(int requested) {
  if (requested == kAllCores) return machineCores();
  return std::max(requested, 1);
}

void runOnOneThread(const std::function<void()>& work) {
  tbb::task_arena arena(1);
  arena.execute(work);
}

// An arena of its own caps the threads at the setting whatever else the process runs.
struct ParallelLoops::Threads {
  explicit Threads(int concurrency) : concurrency(concurrency), arena(ArenaShelf::instance().take(concurrency)) {}
  ~Threads() { ArenaShelf::instance().keep(concurrency, std::move(arena)); }
  Threads(const Threads&) = delete;
  Threads& operator=(const Threads&) = delete;
  int concurrency;
  std::unique_ptr<tbb::task_arena> arena;
};

ParallelLoops::ParallelLoops(int concurrency) : concurrency_(resolveConcurrency(concurrency)) {
  if (concurrency_ > 1) threads_ = std::make_unique<Threads>(concurrency_);
}

ParallelLoops::~ParallelLoops() = default;

void ParallelLoops::run(std::size_t count, const std::function<void(std::size_t)>& body) {
  if (count == 0) return;
  std::vector<std::exception_ptr> errors(count);
  const std::thread::id caller = std::this_thread::get_id();
  const auto guarded = [&](std::size_t i) {
    // The helpers yield to the process's other threads: a window's loop that waits for a core
    // behind a dozen replays misses its frames. Only threads other than the caller are lowered (a
    // lowered thread cannot be raised again without privileges), each once, at the start of a task
    // rather than by a scheduler observer: an observer on a short-lived arena can leave its
    // bookkeeping behind when a worker still holds it as the arena ends.
    if (std::this_thread::get_id() != caller) yieldToFirstThread();
    try {
      body(i);
    } catch (...) {
      errors[i] = std::current_exception();
    }
  };
  if (!threads_) {
    runOnOneThread([&] {
      for (std::size_t i = 0; i < count; ++i) guarded(i);
    });
  } else if (count == 1) {
    guarded(0);
  } else {
    // One index per task because runs can differ widely in cost.
    threads_->arena->execute([&] {
      tbb::parallel_for(
          tbb::blocked_range<std::size_t>(0, count, 1),
          [&](const tbb::blocked_range<std::size_t>& r) {
            for (std::size_t i = r.begin(); i != r.end(); ++i) guarded(i);
          },
          tbb::simple_partitioner());
    });
  }
  for (const auto& e : errors) {
    if (e) std::rethrow_exception(e);
  }
}

void parallelFor(std::size_t count, int concurrency, const std::function<void(std::size_t)>& body) {
  if (count == 0) return;
  const auto cores = static_cast<std::size_t>(resolveConcurrency(concurrency));
  // No more threads than indices; a single index runs on the calling thread as it is.
  ParallelLoops(static_cast<int>(cores == 1 ? 1 : std::clamp<std::size_t>(count, 2, cores))).run(count, body);
}

}  // namespace zedevid
