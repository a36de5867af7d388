/*
 * Runs bcrypt work on a fixed set of worker threads while the calling thread waits for the answer.
 * Hashing and checking each pack their work into a closure, which goes into a mutex-guarded queue,
 * and the caller blocks on a future until a worker has filled it. On destruction the workers
 * finish what is queued before they are joined.
 */
#include "password_hasher.h"

#include <crypt.h>
#include <sched.h>
#include <algorithm>
#include <cstring>
#include <future>
#include <memory>

#include <openssl/crypto.h>

namespace zedevid::backend {
namespace {

constexpr int kBcryptCost = 10;

std::string bcryptHash(const std::string& password, const std::string& setting) {
  auto data = std::make_unique<crypt_data>();
  std::memset(data.get(), 0, sizeof(crypt_data));
  // The setting may be a full stored hash: crypt reads the method, cost and salt from its start,
  // which is how verify() repeats the computation behind that hash.
  const char* out = crypt_rn(password.c_str(), setting.c_str(), data.get(), sizeof(crypt_data));
  // crypt_rn marks a failure with a hash that starts with '*'.
  return out && out[0] != '*' ? std::string(out) : std::string();
}

std::string bcryptSetting() {
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  if (!crypt_gensalt_rn("$2a$", kBcryptCost, nullptr, 0, setting, sizeof setting)) return {};
  return setting;
}

std::size_t hasherCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int n = CPU_COUNT(&set);
  return n > 0 ? static_cast<std::size_t>(n) : 1;
}

}  // namespace

PasswordHasher::PasswordHasher(std::size_t threads) {
  if (threads == 0) threads = std::max<std::size_t>(1, hasherCpus() / 2);
  for (std::size_t i = 0; i < threads; ++i) {
    threads_.emplace_back([this] {
      for (;;) {
        std::function<void()> task;
        {
          std::unique_lock lock(mutex_);
          wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
          // Stopping alone does not end a worker: it leaves only once the queue is empty, so that
          // every waiting future is still filled.
          if (queue_.empty()) return;
          task = std::move(queue_.front());
          queue_.pop_front();
        }
        task();
      }
    });
  }
  // This goes through the queue, so it must come after the workers have started, or it would wait
  // for ever.
  dummy_ = hash("a password no account has");
}

PasswordHasher::~PasswordHasher() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

std::string PasswordHasher::run(std::function<std::string()> work) {
  // std::function needs a copyable target and a packaged_task can only be moved, so a shared
  // pointer carries it.
  auto task = std::make_shared<std::packaged_task<std::string()>>(std::move(work));
  auto result = task->get_future();
  {
    std::lock_guard lock(mutex_);
    queue_.emplace_back([task] { (*task)(); });
  }
  wake_.notify_one();
  return result.get();
}

std::string PasswordHasher::hash(const std::string& password) {
  return run([password] {
    const std::string setting = bcryptSetting();
    return setting.empty() ? std::string() : bcryptHash(password, setting);
  });
}

bool PasswordHasher::verify(const std::string& password, const std::string& stored) {
  const bool known = stored.rfind("$2", 0) == 0;
  const std::string against = known ? stored : dummy_;
  const std::string computed = run([password, against] { return bcryptHash(password, against); });
  // CRYPTO_memcmp reads the same length from both sides, hence the size test before it.
  return known && !computed.empty() && computed.size() == stored.size() &&
         CRYPTO_memcmp(computed.data(), stored.data(), stored.size()) == 0;
}

}  // namespace zedevid::backend
