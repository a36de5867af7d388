#pragma once

// Push messaging is not active on the desktop: the service only says so when it starts. This
// device's push token is removed at sign-out by the authentication's DeviceTokenRepository.

namespace zedevid {

class PushNotificationService {
 public:
  void initialize();
  void dispose() {}
  bool initialized() const { return initialized_; }

 private:
  bool initialized_ = false;
};

}  // namespace zedevid
