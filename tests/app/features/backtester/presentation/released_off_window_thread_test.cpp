// A result whose last owner on the window's thread lets go of it is freed on a thread of the pool,
// not on the window's: a sweep's reports took up to 17 ms of the window's loop to free.

#include <gtest/gtest.h>

#include <QThread>
#include <QThreadPool>
#include <atomic>

#include "app/features/backtester/presentation/backtester_result_parts.h"

namespace zedevid {
namespace {

struct Watched {
  explicit Watched(std::atomic<QThread*>* on) : freedOn(on) {}
  std::atomic<QThread*>* freedOn;
  ~Watched() { freedOn->store(QThread::currentThread()); }
};

TEST(ReleasedOffWindowThread, TheLastCopyFreesTheResultOnAThreadOfThePoolAndNotBefore) {
  std::atomic<QThread*> freedOn{nullptr};
  auto held = releasedOffWindowThread(std::make_shared<const Watched>(&freedOn));
  const Watched* at = held.get();
  ASSERT_NE(at, nullptr);
  auto copy = held;
  EXPECT_EQ(copy.get(), at);
  EXPECT_EQ(copy, held);  // compares as the same result, as the screen's checks do

  held.reset();
  ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10'000));
  EXPECT_EQ(freedOn.load(), nullptr) << "a copy still holds it";

  copy.reset();
  ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10'000));
  ASSERT_NE(freedOn.load(), nullptr);
  EXPECT_NE(freedOn.load(), QThread::currentThread());
}

TEST(ReleasedOffWindowThread, AnotherOwnerOutlivesTheCopiesAndNothingIsNothing) {
  std::atomic<QThread*> freedOn{nullptr};
  auto original = std::make_shared<const Watched>(&freedOn);
  auto held = releasedOffWindowThread(original);
  held.reset();
  ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10'000));
  EXPECT_EQ(freedOn.load(), nullptr);
  EXPECT_EQ(original.use_count(), 1);
  original.reset();
  EXPECT_EQ(freedOn.load(), QThread::currentThread());

  EXPECT_EQ(releasedOffWindowThread(std::shared_ptr<const Watched>()), nullptr);
}

}  // namespace
}  // namespace zedevid
