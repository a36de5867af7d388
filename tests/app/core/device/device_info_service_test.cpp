// Device information with a fake platform, and the lifecycle changes that charts follow.

#include "app/core/device/device_info_service.h"

#include <gtest/gtest.h>

#include "app/core/device/display_wakelock.h"

#include <filesystem>
#include <stdexcept>
#include <unistd.h>

#include "domain/core/crypto.h"
#include "domain/storage/preferences_store.h"

namespace zedevid {
namespace {

// fail breaks deviceInfo() but not packageInfo(), and an empty guid stands for a system without an
// id of its own.
struct FakePlatform final : DevicePlatform {
  PackageInfo packageInfo() override { return {"1.4.0", "27"}; }
  PlatformDeviceInfo deviceInfo() override {
    if (fail) throw std::runtime_error("device information unavailable");
    return {"trading-mac", "Darwin 23.1.0", guid};
  }
  std::optional<std::string> guid;
  bool fail = false;
};

struct DeviceFixture : ::testing::Test {
  // The process id keeps test processes that run side by side off each other's file; tests within
  // one process share it, hence the removal before and after each.
  std::filesystem::path file = std::filesystem::temp_directory_path() /
                               ("zedevid-device-" + std::to_string(::getpid()) + ".json");
  DeviceFixture() { std::filesystem::remove(file); }
  ~DeviceFixture() override { std::filesystem::remove(file); }
  FakePlatform platform;
};

TEST_F(DeviceFixture, WithoutASystemIdTheInstallationIdIsCreatedOnceAndKept) {
  std::string first;
  {
    // The block ends the first store before the file is opened again, so the id can only come from
    // disk.
    PreferencesStore store(file);
    DeviceInfoService service(platform, store);
    const Json info = service.getDeviceInfo();
    EXPECT_EQ(info["app_version"], "1.4.0");
    EXPECT_EQ(info["build_number"], "27");
    EXPECT_EQ(info["platform"], "Linux");
    EXPECT_EQ(info["device_name"], "trading-mac");
    EXPECT_EQ(info["os_version"], "Darwin 23.1.0");
    first = info["device_id"].get<std::string>();
    EXPECT_TRUE(isUuidV4(first));
    EXPECT_EQ(service.getDeviceInfo()["device_id"], first);
  }
  PreferencesStore reopened(file);  // a later run
  DeviceInfoService again(platform, reopened);
  EXPECT_EQ(again.getDeviceInfo()["device_id"], first);
  platform.guid = "C02XK0ZZJG5H";
  // A system id takes precedence over the stored one, and it is read at each call, so the running
  // service changes its answer.
  EXPECT_EQ(again.getDeviceInfo()["device_id"], "C02XK0ZZJG5H");
}

TEST_F(DeviceFixture, UnavailableDeviceInformationLeavesTheVersionAndTheError) {
  PreferencesStore store(file);
  DeviceInfoService service(platform, store);
  platform.fail = true;
  // The exception does not leave getDeviceInfo(): its text goes under error, beside the version,
  // which needs no device information.
  const Json info = service.getDeviceInfo();
  EXPECT_EQ(info.size(), 3u);
  EXPECT_EQ(info["error"], "device information unavailable");
  EXPECT_EQ(info["app_version"], "1.4.0");
}

TEST(AppLifecycle, ChartsPauseAtHiddenAndPausedAndResumeOnce) {
  AppLifecycleNotifier notifier;
  std::vector<StreamLifecycleAction> actions;
  std::size_t changes = 0;
  notifier.onChanged().subscribe([&](const AppLifecycleNotifier::Change& c) {
    ++changes;
    if (auto a = streamActionFor(c); a != StreamLifecycleAction::none) actions.push_back(a);
  });
  using S = AppLifecycleState;
  // hidden and paused each ask for a pause, both arrivals at resumed ask for a resume, and
  // inactive asks for nothing, so six changes give four actions.
  for (const S s : {S::inactive, S::hidden, S::paused, S::resumed, S::inactive, S::resumed}) notifier.set(s);
  EXPECT_EQ(changes, 6u);
  EXPECT_EQ(actions, (std::vector<StreamLifecycleAction>{StreamLifecycleAction::pause, StreamLifecycleAction::pause,
                                                         StreamLifecycleAction::resume, StreamLifecycleAction::resume}));
}

// Counts the platform's calls; answers at once, with an error while `failing`.
class FakeInhibitor : public DisplaySleepInhibitor {
 public:
  int inhibits = 0;
  int releases = 0;
  bool failing = false;
  void inhibit(Done done) override {
    ++inhibits;
    done(failing ? std::optional<std::string>("no service") : std::nullopt);
  }
  void release(Done done) override {
    ++releases;
    done(failing ? std::optional<std::string>("no service") : std::nullopt);
  }
};

TEST(DisplayWakelock, TheFirstHolderAsksAndTheLastOneReleasesEvenAfterAFailure) {
  // Shared with the wakelock, so the test can read the counters and set failing afterwards.
  auto platform = std::make_shared<FakeInhibitor>();
  DisplayWakelock wakelock(platform);
  wakelock.acquire();
  wakelock.acquire();
  EXPECT_EQ(platform->inhibits, 1) << "two workspaces, one request";
  wakelock.release();
  EXPECT_EQ(platform->releases, 0) << "closing one of two workspaces keeps the display awake";
  // Only the step from one holder to none reaches the platform.
  wakelock.release();
  EXPECT_EQ(platform->releases, 1);
  wakelock.release();
  EXPECT_EQ(wakelock.holders(), 0) << "a stray release does not count below zero";
  EXPECT_EQ(platform->releases, 1);
  platform->failing = true;
  wakelock.acquire();
  wakelock.acquire();
  // Up from 1 by a single request: the second holder does not repeat the one that failed.
  EXPECT_EQ(platform->inhibits, 2);
  EXPECT_EQ(wakelock.holders(), 2) << "a failed request still counts its holders";
  wakelock.release();
  wakelock.release();
  // A failed inhibit does not cancel its release; the last holder still asks for it.
  EXPECT_EQ(platform->releases, 2);
}

}  // namespace
}  // namespace zedevid
