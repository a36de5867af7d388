#pragma once

// The start-up script (cloud-config user data) of a runner server ordered from a cloud host. On
// first boot it installs Docker from the distribution's docker.io package (nothing is piped from
// the network into a shell), time sync, swap, network tuning and a firewall that admits SSH only,
// turns password logins off, then starts the runner container from an image pinned by digest with
// its environment file. The container's live port is published on the server's loopback only; the
// desktop reaches it through an SSH tunnel with the user's key.
//
// The environment file holds no secret that outlives the first boot: a one-time enrolment code
// (which the runner trades for a credential scoped to its session), the backend's address and
// public key, the broker and its mode. Docker reads the file line by line and takes each value
// literally (quotes and "$" included), so values are written bare; the characters that would end a
// line or that the script format cannot carry (CR, LF, NUL and the other control characters but
// tab) are removed. Pure.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zedevid {

struct RunnerServerConfig {
  std::string enrolmentCode;
  std::string backendUrl;
  std::string anonKey;
  std::string broker;
  std::string brokerEnv;
  // The user's public key for the live link's tunnel; none: no key is installed.
  std::optional<std::string> sshAuthorizedKey;
  // "<repository>@sha256:<64 hex digits>".
  std::string runnerImage;
};

// Whether the image reference names one image by its digest.
bool isPinnedImage(std::string_view image);

// The value as the environment file and the script carry it.
std::string cleanScriptValue(std::string_view value);

// The variables of the environment file, in the order written.
std::vector<std::pair<std::string, std::string>> runnerEnvironment(const RunnerServerConfig& config);

std::string buildCloudInitScript(const RunnerServerConfig& config);

}  // namespace zedevid
