#pragma once

// Where a runner server can be ordered: the cloud hosts with a REST interface, a server the user
// already has ("custom"), the regions of each, the offer texts the deployment screens show, and the
// four provisioning steps through which a one-click deployment reports its progress. Constant data
// and pure functions.

#include <string>
#include <string_view>
#include <vector>

#include "app/core/l10n/language.h"

namespace zedevid {

enum class CloudProvider { digitalOcean, hetzner, custom };

// "digitalocean", "hetzner", "custom": the session's cloud_provider column and the token key suffix.
std::string_view cloudProviderId(CloudProvider provider);
// "digitalOcean", "hetzner", "custom": how logs name a provider.
std::string_view cloudProviderName(CloudProvider provider);
std::string_view cloudProviderDisplayName(CloudProvider provider);
// Any letter case; every other text, the empty one included, is the custom provider.
CloudProvider cloudProviderFromId(std::string_view id);

struct CloudRegion {
  std::string id;  // the provider's slug, sent with the create
  std::string countryCode;
  std::string flag;
  std::string area;
  std::string city;
  std::string latencyHint;

  bool operator==(const CloudRegion&) const = default;
};

// In the order the screens offer them; the first is the default.
const std::vector<CloudRegion>& cloudRegions(CloudProvider provider);
// "<flag> <city> (<id>)": the region as the session records it.
std::string cloudRegionText(const CloudRegion& region);

std::string localizedOfferBadge(CloudProvider provider, Language language);
std::string localizedOfferDescription(CloudProvider provider, Language language);
// Where a new account at the host is opened (the sign-up page; empty for the custom provider).
std::string defaultPartnerUrl(CloudProvider provider);
// One fixed label per provider, whatever region was picked.
std::string localizedRegionLabel(CloudProvider provider, Language language);

enum class ProvisioningStepState { pending, inProgress, completed, failed };

struct ProvisioningStepItem {
  std::string title;
  std::string detail;
  ProvisioningStepState state = ProvisioningStepState::pending;

  bool operator==(const ProvisioningStepItem&) const = default;
};

// Account check, server creation (titled with the region label), container start, first heartbeat;
// all pending.
std::vector<ProvisioningStepItem> buildProvisioningSteps(CloudProvider provider, Language language);

}  // namespace zedevid
