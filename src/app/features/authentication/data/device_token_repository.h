#pragma once

// The push token of this device's user_devices row, removed at sign-out and account deletion. It
// never fails, so neither action waits on the network.

#include <functional>
#include <string>

namespace zedevid {

class DeviceInfoService;
class SupabaseService;

class DeviceTokenRepository {
 public:
  DeviceTokenRepository(SupabaseService& gateway, DeviceInfoService& deviceInfo)
      : gateway_(gateway), deviceInfo_(deviceInfo) {}

  // Sets fcm_token to null on the user's row of this device; failures are logged and swallowed.
  void clearToken(const std::string& userId, std::function<void()> done);

 private:
  SupabaseService& gateway_;
  DeviceInfoService& deviceInfo_;
};

}  // namespace zedevid
