/*
 * Gathers program and machine details into one JSON object, choosing a stable device id, and
 * relays lifecycle changes to listeners. A source that cannot be read leaves its field empty
 * rather than failing.
 */
#include "app/core/device/device_info_service.h"

#include "app/core/device/host_platform.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "domain/core/crypto.h"
#include "domain/storage/preferences_store.h"

namespace zedevid {

PlatformDeviceInfo SystemDevicePlatform::deviceInfo() {
  PlatformDeviceInfo info;
  char host[256] = {};
  // One byte is held back so that the zeroed buffer stays terminated even if the name is cut off.
  if (::gethostname(host, sizeof host - 1) == 0) info.computerName = host;
  utsname u{};
  if (::uname(&u) == 0) info.osRelease = std::string(u.sysname) + " " + u.release;
  std::ifstream id("/etc/machine-id");
  std::string guid;
  if (id && std::getline(id, guid) && !guid.empty()) info.systemGuid = guid;
  return info;
}

std::string DeviceInfoService::getOrCreateDeviceId() {
  // A stored id always wins; replacing it would make the same installation look new.
  if (auto stored = preferences_.getString(kInstallationIdKey)) return *stored;
  const std::string id = uuidV4();
  preferences_.setString(kInstallationIdKey, id);
  return id;
}

Json DeviceInfoService::getDeviceInfo() {
  const PackageInfo package = platform_.packageInfo();  // not caught: the whole call fails
  Json out = Json::object();
  out["app_version"] = package.version;
  out["build_number"] = package.buildNumber;
  try {
    const PlatformDeviceInfo device = platform_.deviceInfo();
    out["platform"] = std::string(devicePlatformName());
    out["device_name"] = device.computerName;
    out["os_version"] = device.osRelease;
    // A missing or empty machine id falls back to the installation id. If that throws, the fields
    // already set remain beside "error".
    out["device_id"] = device.systemGuid && !device.systemGuid->empty() ? *device.systemGuid : getOrCreateDeviceId();
  } catch (const std::exception& e) {
    out["error"] = e.what();
  }
  return out;
}

void AppLifecycleNotifier::set(AppLifecycleState next) {
  if (next == state_) return;
  const Change change{state_, next};
  // Updated before emitting, so listeners calling state() see the new value. Repeated states emit
  // nothing.
  state_ = next;
  changes_.emit(change);
}

StreamLifecycleAction streamActionFor(const AppLifecycleNotifier::Change& change) {
  if (change.next == AppLifecycleState::resumed && change.previous != AppLifecycleState::resumed) {
    return StreamLifecycleAction::resume;
  }
  if (change.next == AppLifecycleState::paused || change.next == AppLifecycleState::hidden) return StreamLifecycleAction::pause;
  // Inactive and detached leave the streams as they are.
  return StreamLifecycleAction::none;
}

}  // namespace zedevid
