#pragma once

// The public service-status page and the support mailbox, which the network banner, the settings
// and the support dialog all point the user to.

#include <string_view>

namespace zedevid {

inline constexpr std::string_view kServiceStatusUrl = "https://status.zedevid.example";
inline constexpr std::string_view kServiceStatusHost = "status.zedevid.example";
inline constexpr std::string_view kSupportAddress = "support@zedevid.example";

}  // namespace zedevid
