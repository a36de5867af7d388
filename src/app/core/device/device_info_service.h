#pragma once

// The machine and the installed program in one map, with a stable device id: the system's
// hardware identifier when the platform gives one, else an installation id kept in the
// preferences ("device_installation_id", created once and never replaced). And the program's
// lifecycle state, which the root application sets and other parts follow.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "domain/core/broadcast.h"
#include "domain/core/enum_traits.h"
#include "domain/core/json_fwd.h"

namespace zedevid {

class PreferencesStore;

struct PackageInfo {
  std::string version;
  std::string buildNumber;
};

struct PlatformDeviceInfo {
  std::string computerName;
  std::string osRelease;
  std::optional<std::string> systemGuid;
};

// What the platform tells; each may fail by throwing.
class DevicePlatform {
 public:
  virtual ~DevicePlatform() = default;
  virtual PackageInfo packageInfo() = 0;
  virtual PlatformDeviceInfo deviceInfo() = 0;
};

// The host's name, uname's release and /etc/machine-id.
class SystemDevicePlatform final : public DevicePlatform {
 public:
  explicit SystemDevicePlatform(PackageInfo package) : package_(std::move(package)) {}
  PackageInfo packageInfo() override { return package_; }
  PlatformDeviceInfo deviceInfo() override;

 private:
  PackageInfo package_;
};

class DeviceInfoService {
 public:
  static constexpr const char* kInstallationIdKey = "device_installation_id";

  DeviceInfoService(DevicePlatform& platform, PreferencesStore& preferences)
      : platform_(platform), preferences_(preferences) {}

  // "app_version", "build_number", "platform", "device_name", "os_version", "device_id", and
  // "error" when the device could not be read. A failure of the package information fails it.
  Json getDeviceInfo();
  std::string getOrCreateDeviceId();

 private:
  DevicePlatform& platform_;
  PreferencesStore& preferences_;
};

enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

template <>
struct EnumTraits<AppLifecycleState> {
  static constexpr std::string_view typeName = "AppLifecycleState";
  static constexpr std::array<std::string_view, 5> names{"resumed", "inactive", "hidden", "paused", "detached"};
};

class AppLifecycleNotifier {
 public:
  struct Change {
    AppLifecycleState previous;
    AppLifecycleState next;
  };
  AppLifecycleState state() const { return state_; }
  void set(AppLifecycleState next);
  Broadcast<Change>& onChanged() { return changes_; }

 private:
  AppLifecycleState state_ = AppLifecycleState::resumed;
  Broadcast<Change> changes_;
};

// What a chart's live streams do on a lifecycle change: resume on the way into resumed, pause on
// the way into paused or hidden, nothing otherwise.
enum class StreamLifecycleAction { none, pause, resume };
StreamLifecycleAction streamActionFor(const AppLifecycleNotifier::Change& change);

}  // namespace zedevid
