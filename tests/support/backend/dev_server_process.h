#pragma once

// A second development backend server that a test starts with its own options (sign-up that needs
// confirmation, a stand-in OAuth provider) over the database of the running one, and stops when it
// goes out of scope. It listens on a free loopback port, which it announces on its log stream.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zedevid::testing {

class DevServerProcess {
 public:
  // `server`: the program; `db`, `storage`, `secret`: those of the running backend.
  DevServerProcess(const std::string& server, const std::string& db, const std::string& storage,
                   const std::string& secret, const std::vector<std::string>& extraArgs);
  ~DevServerProcess();
  DevServerProcess(const DevServerProcess&) = delete;
  DevServerProcess& operator=(const DevServerProcess&) = delete;

  // "http://127.0.0.1:<port>", empty when it did not start.
  const std::string& url() const { return url_; }
  const std::string& keysFile() const { return keys_; }
  // The anonymous key the server wrote.
  std::string anonKey() const;
  // Every line the server has logged so far.
  std::string log() const;
  // Waits until the log holds `text` (the server logs a request once it has answered it, so a line
  // may come just after the reply); false when it has not within `limit`.
  bool waitForLog(const std::string& text, std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) const;

 private:
  struct Log {
    mutable std::mutex mutex;
    std::condition_variable grew;
    std::string text;
  };
  std::shared_ptr<Log> log_ = std::make_shared<Log>();
  std::thread reader_;
  int pid_ = -1;
  std::string url_;
  std::string keys_;
};

}  // namespace zedevid::testing
