#pragma once

// The ready-to-paste install texts for a server the user already has: a daemon serving every
// runner of the user on that server, one runner of one strategy as a shell script, or the same
// runner as a compose file. Like the cloud start-up script they carry a one-time enrolment code
// (the host's for the daemon, the record's otherwise) and never a runner token or broker key; they
// start the image by digest, publish the live port on the server's loopback only, and stop when
// Docker is missing instead of fetching an installer. Pure.

#include <optional>
#include <string>
#include <string_view>

namespace zedevid {

struct RunnerInstallValues {
  std::string enrolmentCode;
  std::string backendUrl;
  std::string anonKey;
  std::string runnerImage;
  // The single-runner forms.
  std::string strategyId;
  std::string broker;
  std::string brokerEnv;
  // The daemon form.
  std::string userId;
  std::optional<std::string> hostId;
  std::optional<std::string> hostName;
};

// ASCII letters, digits, "_" and "-" kept; `fallback` when nothing is left.
std::string sanitizeIdentifier(std::string_view value, std::string_view fallback = "default");
// CR, LF and NUL removed; unless `allowSpaces`, every blank too; trimmed.
std::string sanitizeShellParam(std::string_view value, bool allowSpaces = false);

std::string multiRunnerDaemonScript(const RunnerInstallValues& values);
std::string hardenedBashScript(const RunnerInstallValues& values);
// Docker compose reads "$" as the start of a variable: each is written twice.
std::string dockerComposeYaml(const RunnerInstallValues& values);
// Tab 0 the daemon, tab 1 the script, any other the compose file.
std::string installSnippetForTab(int tab, const RunnerInstallValues& values);

}  // namespace zedevid
