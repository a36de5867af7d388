/*
 * Clears the push token on one `user_devices` row, found by user id and the device id from the
 * device info service. Success, a failed update and a thrown standard exception all end in `done`,
 * which gets no error.
 */
#include "app/features/authentication/data/device_token_repository.h"

#include <nlohmann/json.hpp>

#include "app/core/device/device_info_service.h"
#include "domain/logging/app_log.h"
#include "domain/services/outcome.h"
#include "domain/services/supabase_service.h"

namespace zedevid {

void DeviceTokenRepository::clearToken(const std::string& userId, std::function<void()> done) {
  auto fail = [done](const std::string& error) {
    AppLog::d("Failed to clear device token on logout: " + error, "DeviceTokenRepository");
    if (done) done();
  };
  std::string deviceId;
  try {
    const Json info = deviceInfo_.getDeviceInfo();
    // Without a device id there is nothing to narrow the update to this device; filtering by user
    // alone would clear the token on all of the user's devices.
    if (!info.contains("device_id") || !info["device_id"].is_string()) {
      if (done) done();
      return;
    }
    deviceId = info["device_id"].get<std::string>();
    const auto query = SupabaseQuery()
                           .withFilter(QueryFilter("user_id", FilterType::equals, userId))
                           .withFilter(QueryFilter("device_id", FilterType::equals, deviceId));
    gateway_.update<Json>([](const Json& row) { return row; }, "user_devices", Json{{"fcm_token", nullptr}}, query,
                          [done, fail](Outcome<std::vector<Json>> result) {
                            if (!result) return fail(errorText(result.error()));
                            if (done) done();
                          });
  } catch (const std::exception& e) {
    fail(e.what());
  }
}

}  // namespace zedevid
