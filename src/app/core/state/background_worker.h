#pragma once

// Runs long jobs (file parses, imports) off the window's thread, one thread per job, below the
// window thread's priority. Jobs report back by posting to the window's loop; the worker never
// touches screen state itself. Destroying
// the worker waits for the jobs still running, so none outlives the services it was given.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zedevid {

class BackgroundWorker {
 public:
  using Job = std::function<void()>;

  virtual ~BackgroundWorker() = default;
  // Starts `job`; it must catch what it throws.
  virtual void run(Job job) = 0;
};

// One thread per job, joined when the worker goes.
class ThreadWorker final : public BackgroundWorker {
 public:
  ThreadWorker() = default;
  ~ThreadWorker() override;
  ThreadWorker(const ThreadWorker&) = delete;
  ThreadWorker& operator=(const ThreadWorker&) = delete;

  void run(Job job) override;

 private:
  struct Running {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex mutex_;
  std::vector<Running> running_;
};

}  // namespace zedevid
