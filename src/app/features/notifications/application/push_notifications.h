#pragma once

// Push messaging is not active on the desktop: the service only says so when it starts. The token
// repository removes this device's push token from user_devices at sign-out and account
// deletion; it never fails, so neither action waits on the network.

#include <functional>
#include <string>

namespace zedevid {

class DeviceInfoService;
class SupabaseService;

class PushNotificationService {
 public:
  void initialize();
  void dispose() {}
  bool initialized() const { return initialized_; }

 private:
  bool initialized_ = false;
};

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
