#pragma once

// Password hashing (bcrypt, cost 10, in the "$2a$" form that pgcrypto's crypt() writes and reads)
// on a few threads of its own: a burst of sign-ins queues there, holding no database connection
// and at most half the CPUs, instead of taking every connection and core from the row requests.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zedevid::backend {

class PasswordHasher {
 public:
  // `threads` 0: one per two CPUs this process may run on, at least one.
  explicit PasswordHasher(std::size_t threads = 0);
  ~PasswordHasher();
  PasswordHasher(const PasswordHasher&) = delete;
  PasswordHasher& operator=(const PasswordHasher&) = delete;

  // A new hash of `password`; empty when hashing failed.
  std::string hash(const std::string& password);
  // Whether `password` is the one `stored` hashes. An empty `stored` (no such account) costs as much
  // as a real check, so the answer's time does not tell whether the account exists.
  bool verify(const std::string& password, const std::string& stored);

 private:
  std::string run(std::function<std::string()> work);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
  std::string dummy_;
};

}  // namespace zedevid::backend
