/*
 * Writes the cloud-init document that sets up a server and starts the runner in Docker. Config
 * values pass through cleanScriptValue() before they enter the text, so none can start a new line.
 * The document first writes the environment file and kernel settings, then runs commands that
 * depend on them, so paths must agree between both parts.
 */
#include "app/features/runner/domain/cloud_init_script.h"

#include <cctype>

namespace zedevid {

bool isPinnedImage(std::string_view image) {
  const auto at = image.find("@sha256:");
  if (at == std::string_view::npos || at == 0) return false;
  // The marker "@sha256:" is 8 characters long, and a SHA-256 digest has 64 hex digits, accepted
  // here in lower case only.
  const std::string_view digest = image.substr(at + 8);
  if (digest.size() != 64) return false;
  for (char c : digest) {
    if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return false;
  }
  for (char c : image.substr(0, at)) {
    if (std::isspace(static_cast<unsigned char>(c)) || std::iscntrl(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::string cleanScriptValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    const auto u = static_cast<unsigned char>(c);
    // Dropping line breaks keeps a value on its line: "ab", a line feed and "cd" become "abcd".
    // Bytes from 0x80 up pass, so UTF-8 text survives.
    if ((u < 0x20 && c != '\t') || u == 0x7f) continue;
    out.push_back(c);
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> runnerEnvironment(const RunnerServerConfig& config) {
  return {
      {"RUNNER_ENROLMENT_CODE", cleanScriptValue(config.enrolmentCode)},
      {"SUPABASE_URL", cleanScriptValue(config.backendUrl)},
      {"SUPABASE_ANON_KEY", cleanScriptValue(config.anonKey)},
      {"BROKER", cleanScriptValue(config.broker)},
      {"BROKER_ENV", cleanScriptValue(config.brokerEnv)},
  };
}

std::string buildCloudInitScript(const RunnerServerConfig& config) {
  std::string s;
  const auto line = [&s](int indent, std::string_view text) {
    s.append(static_cast<std::size_t>(indent), ' ');
    s.append(text);
    s.push_back('\n');
  };
  line(0, "#cloud-config");
  line(0, "package_update: true");
  line(0, "package_upgrade: true");
  line(0, "packages:");
  line(2, "- docker.io");
  line(2, "- ufw");
  line(2, "- chrony");
  line(0, "ssh_pwauth: false");
  if (config.sshAuthorizedKey) {
    std::string key = cleanScriptValue(*config.sshAuthorizedKey);
    // A YAML single-quoted scalar: a quote is written twice.
    std::string quoted;
    for (char c : key) {
      quoted.push_back(c);
      if (c == '\'') quoted.push_back('\'');
    }
    line(0, "ssh_authorized_keys:");
    line(2, "- '" + quoted + "'");
  }
  line(0, "");
  line(0, "write_files:");
  line(2, "- path: /etc/zedevid/runner.env");
  line(4, "permissions: '0600'");
  line(4, "owner: root:root");
  line(4, "content: |");
  // Values are unquoted because Docker's --env-file takes the text after the equals sign
  // literally. The indent of 6 keeps the lines inside the YAML block.
  for (const auto& [name, value] : runnerEnvironment(config)) line(6, name + "=" + value);
  line(2, "- path: /etc/sysctl.d/99-zedevid-trading.conf");
  line(4, "permissions: '0644'");
  line(4, "owner: root:root");
  line(4, "content: |");
  line(6, "net.ipv4.tcp_fastopen = 3");
  line(6, "net.ipv4.tcp_tw_reuse = 1");
  line(6, "net.ipv4.tcp_fin_timeout = 15");
  line(6, "net.core.somaxconn = 2048");
  line(0, "");
  line(0, "runcmd:");
  // cloud-init joins these entries into one shell script, so set -e covers the later ones: a step
  // without "|| true", such as the image pull, stops the rest when it fails. The entries are plain
  // YAML scalars, so a colon followed by a space inside one would break the document.
  line(2, "- set -e");
  line(2, "- systemctl enable --now chrony || service chrony start || true");
  line(2, "- chronyc makestep || true");
  // The test for the file keeps a second run from adding another line to /etc/fstab.
  line(2,
       "- if [ ! -f /swapfile ]; then fallocate -l 1G /swapfile || dd if=/dev/zero of=/swapfile bs=1M count=1024; "
       "chmod 600 /swapfile; mkswap /swapfile; swapon /swapfile; echo '/swapfile none swap sw 0 0' >> /etc/fstab; "
       "sysctl vm.swappiness=10; fi");
  line(2, "- sysctl --system || true");
  line(2, "- mkdir -p /var/lib/zedevid/data && chmod 750 /var/lib/zedevid/data");
  line(2, "- command -v docker >/dev/null 2>&1 || { echo 'Docker is missing, the docker.io package did not install' >&2; exit 1; }");
  line(2, "- systemctl enable --now docker || service docker start || true");
  line(2, "- ufw default deny incoming || true");
  line(2, "- ufw default allow outgoing || true");
  // SSH must be allowed before the firewall is enabled, or the server could no longer be reached.
  line(2, "- ufw allow 22/tcp || true");
  line(2, "- ufw --force enable || true");
  // The name must be free for docker run below; on a first run there is nothing to remove.
  line(2, "- docker rm -f zedevid-runner || true");
  const std::string image = cleanScriptValue(config.runnerImage);
  line(2, "- docker pull " + image);
  line(2,
       "- docker run -d --name zedevid-runner --restart always --memory=512m --log-opt max-size=10m --log-opt max-file=3 "
       "-p 127.0.0.1:8080:8080 -v /var/lib/zedevid/data:/app/data --env-file /etc/zedevid/runner.env " +
           image);
  return s;
}

}  // namespace zedevid
