#pragma once

// The operating system the program runs on, as telemetry and device rows name it.

#include <string_view>

namespace zedevid {

// "linux", "macos" or "windows": the platform of telemetry rows.
constexpr std::string_view telemetryPlatformName() {
#if defined(__APPLE__)
  return "macos";
#elif defined(_WIN32)
  return "windows";
#else
  return "linux";
#endif
}

// "Linux", "macOS" or "Windows": the platform of the device row.
constexpr std::string_view devicePlatformName() {
#if defined(__APPLE__)
  return "macOS";
#elif defined(_WIN32)
  return "Windows";
#else
  return "Linux";
#endif
}

}  // namespace zedevid
