#pragma once

// What the network banner and the diagnostics sheet show for a connection state, in the window's
// language, without any widget: the Qt pieces in ui/ only draw these values.

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/core/connectivity/connectivity_controller.h"
#include "app/core/l10n/language.h"

namespace zedevid {

enum class BannerTone { success, warning, error };

// The orange of reconnecting.
inline constexpr std::uint32_t kReconnectingOrange = 0xFFF97316;

struct BannerContent {
  bool visible = false;
  BannerTone tone = BannerTone::success;
  std::string message;
  bool flapping = false;  // its own icon
  std::optional<std::string> positionsBadge;
  bool showActions = false;
};

BannerContent bannerContentFor(const ConnectivityState& state, Language language);

struct BannerTexts {
  static std::string checkStatus(Language language);
  static std::string retry(Language language);
};

struct DiagnosticRowText {
  std::string label;
  std::string value;
};

struct DiagnosticsContent {
  BannerTone dot = BannerTone::warning;
  std::string title;
  std::vector<DiagnosticRowText> rows;
  // The exposure panel, while positions are open (whatever the status).
  std::optional<std::string> exposureHeading, exposureBadge, exposureText;
  std::string forceReconnect, exportLog, exportDone;
};

// The service's and tracker's values are read at the time of the call.
DiagnosticsContent diagnosticsContentFor(const ConnectivityState& state, const NetworkConnectivityService& service,
                                         bool streamsHealthy, DateTime now, Language language);

// "Wi-Fi", "Cellular (4G/5G)", ...
std::string interfaceLabel(NetworkInterfaceKind kind);

// The user text of a failed backend request in the light of the connection: a request that never
// reached the backend says that the server cannot be reached, unless the probe found the internet
// itself gone (then "No internet connection"). Any other failure is `getExceptionString`'s text.
std::string connectionAwareErrorText(const std::exception_ptr& error, const std::optional<ConnectivityState>& connection,
                                     Language language);

}  // namespace zedevid
