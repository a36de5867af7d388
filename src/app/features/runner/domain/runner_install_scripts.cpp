/*
 * Builds the install texts by appending lines to a string; nothing here runs a command or touches
 * a file. The values pass through the two sanitizers, which keep each one on a single line, before
 * they are put into fixed text. The single-runner script and the compose file share shortId and
 * runnerEnv, so both give the same container name, data folder and environment for the same
 * values. The daemon script writes its own environment, and installSnippetForTab picks the
 * builder.
 */
#include "app/features/runner/domain/runner_install_scripts.h"

#include <cctype>
#include <vector>

namespace zedevid {

namespace {

std::string installTrim(std::string_view text) {
  std::size_t a = 0;
  std::size_t b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  return std::string(text.substr(a, b - a));
}

// The cut comes after sanitizing, so the eight characters all fit a container name and a path:
// "3f2a9c10-77d1" gives "3f2a9c10". An id with nothing left becomes "strategy", so the result is
// never empty.
std::string shortId(const RunnerInstallValues& v) { return sanitizeIdentifier(installTrim(v.strategyId), "strategy").substr(0, 8); }

// The environment body of the single-runner forms.
std::vector<std::pair<std::string, std::string>> runnerEnv(const RunnerInstallValues& v) {
  // A broker with no usable character becomes "default", a broker environment without one "demo".
  return {{"RUNNER_ENROLMENT_CODE", sanitizeShellParam(v.enrolmentCode)},
          {"SUPABASE_URL", sanitizeShellParam(v.backendUrl)},
          {"SUPABASE_ANON_KEY", sanitizeShellParam(v.anonKey)},
          {"BROKER", sanitizeIdentifier(installTrim(v.broker))},
          {"BROKER_ENV", sanitizeIdentifier(installTrim(v.brokerEnv), "demo")}};
}

// Its own group, so that only a missing Docker prints the hint.
constexpr const char* kDockerCheck =
    "{ command -v docker >/dev/null 2>&1 || { echo 'Install Docker first (for example: sudo apt-get install docker.io)' >&2; false; }; } &&";

}  // namespace

std::string sanitizeIdentifier(std::string_view value, std::string_view fallback) {
  std::string out;
  for (char c : value) {
    const auto u = static_cast<unsigned char>(c);
    // The range test is there because isalnum follows the locale and could accept single bytes of
    // a multi-byte character. "bot é#1" becomes "bot1".
    if ((u < 0x80 && std::isalnum(u)) || c == '_' || c == '-') out.push_back(c);
  }
  return out.empty() ? std::string(fallback) : out;
}

std::string sanitizeShellParam(std::string_view value, bool allowSpaces) {
  std::string out;
  for (char c : value) {
    if (c == '\r' || c == '\n' || c == '\0') continue;
    // With allowSpaces, inner blanks and tabs stay and only the ends are trimmed: " a b" gives "a
    // b", and "ab" without it.
    if (!allowSpaces && std::isspace(static_cast<unsigned char>(c))) continue;
    out.push_back(c);
  }
  return installTrim(out);
}

std::string multiRunnerDaemonScript(const RunnerInstallValues& v) {
  std::string s;
  // The backslash has to be the last character before the newline, since only then does the shell
  // join the next line to this one.
  const auto line = [&s](std::string_view text, bool continued) {
    s.append(text);
    if (continued) s.append(" \\");
    s.push_back('\n');
  };
  line("sudo mkdir -p /etc/zedevid &&", true);
  line("sudo mkdir -p /var/lib/zedevid/data &&", true);
  line("sudo chmod 750 /var/lib/zedevid/data &&", true);
  // Not continued, because the here-document body has to start on the very next line. The quoted
  // 'EOF' stops the shell from expanding "$" or backquotes in the body, so the values reach the
  // file as written.
  line("sudo tee /etc/zedevid/daemon.env > /dev/null << 'EOF'", false);
  line("RUNNER_MODE=daemon", false);
  line("USER_ID=" + sanitizeIdentifier(installTrim(v.userId), "anonymous"), false);
  // An unset or blank host id or name drops its line altogether. An id made only of symbols, such
  // as "##", still writes one, as HOST_ID=default.
  if (v.hostId && !installTrim(*v.hostId).empty()) line("HOST_ID=" + sanitizeIdentifier(installTrim(*v.hostId)), false);
  if (v.hostName && !installTrim(*v.hostName).empty()) line("HOST_NAME=" + sanitizeShellParam(*v.hostName, true), false);
  line("RUNNER_ENROLMENT_CODE=" + sanitizeShellParam(v.enrolmentCode), false);
  line("SUPABASE_URL=" + sanitizeShellParam(v.backendUrl), false);
  line("SUPABASE_ANON_KEY=" + sanitizeShellParam(v.anonKey), false);
  line("EOF", false);
  line("sudo chmod 0600 /etc/zedevid/daemon.env &&", true);
  line(kDockerCheck, true);
  line("docker rm -f zedevid-runner-daemon 2>/dev/null || true &&", true);
  line("docker run -d", true);
  // Docker counts memory and swap together in --memory-swap, so these limits leave 1024m of swap.
  // The health command runs inside the container, so the image has to contain curl.
  for (const char* option : {"--name zedevid-runner-daemon", "--restart always", "--init", "--memory=1024m", "--memory-swap=2048m",
                             "--log-opt max-size=10m", "--log-opt max-file=3", "-p 127.0.0.1:8080:8080",
                             "-v /var/lib/zedevid/data:/app/data", "--health-cmd=\"curl -fsSL http://127.0.0.1:8080/health || exit 1\"",
                             "--health-interval=30s", "--health-timeout=5s", "--health-retries=3", "--health-start-period=15s",
                             "--env-file /etc/zedevid/daemon.env"}) {
    line(std::string("  ") + option, true);
  }
  // The command ends here, so there is no backslash. --daemon stands after the image, which makes
  // Docker hand it to the container instead of reading it as an option of its own.
  s.append("  " + sanitizeShellParam(v.runnerImage) + " --daemon");
  return s;
}

std::string hardenedBashScript(const RunnerInstallValues& v) {
  const std::string id = shortId(v);
  const std::string container = "zedevid-runner-" + id;
  const std::string envFile = "/etc/zedevid/runner-" + id + ".env";
  std::string s;
  const auto line = [&s](std::string_view text, bool continued) {
    s.append(text);
    if (continued) s.append(" \\");
    s.push_back('\n');
  };
  line("sudo mkdir -p /etc/zedevid &&", true);
  line("sudo mkdir -p /var/lib/zedevid/" + id + " &&", true);
  line("sudo tee " + envFile + " > /dev/null << 'EOF'", false);
  for (const auto& [name, value] : runnerEnv(v)) line(name + "=" + value, false);
  line("EOF", false);
  line("sudo chmod 0600 " + envFile + " &&", true);
  line(kDockerCheck, true);
  line("docker rm -f " + container + " 2>/dev/null || true &&", true);
  line("docker run -d", true);
  line("  --name " + container, true);
  line("  --restart always", true);
  line("  --log-opt max-size=10m", true);
  line("  --log-opt max-file=3", true);
  line("  -p 127.0.0.1:8080:8080", true);
  // The runner keeps the credential it enrols for in its data folder.
  line("  -v /var/lib/zedevid/" + id + ":/app/data", true);
  line("  --env-file " + envFile, true);
  s.append("  " + sanitizeShellParam(v.runnerImage));
  return s;
}

std::string dockerComposeYaml(const RunnerInstallValues& v) {
  const std::string id = shortId(v);
  const std::string container = "zedevid-runner-" + id;
  const auto doubled = [](const std::string& text) {
    std::string out;
    for (char c : text) {
      out.push_back(c);
      if (c == '$') out.push_back('$');
    }
    return out;
  };
  std::string s;
  const auto line = [&s](int indent, std::string_view text) {
    s.append(static_cast<std::size_t>(indent), ' ');
    s.append(text);
    s.push_back('\n');
  };
  line(0, "services:");
  line(2, container + ":");
  line(4, "image: " + sanitizeShellParam(v.runnerImage));
  line(4, "container_name: " + container);
  line(4, "restart: always");
  line(4, "ports:");
  line(6, "- \"127.0.0.1:8080:8080\"");
  line(4, "volumes:");
  line(6, "- /var/lib/zedevid/" + id + ":/app/data");
  line(4, "logging:");
  line(6, "driver: \"json-file\"");
  line(6, "options:");
  line(8, "max-size: \"10m\"");
  line(8, "max-file: \"3\"");
  line(4, "environment:");
  for (const auto& [name, value] : runnerEnv(v)) {
    // A single-quoted scalar keeps ": " and "#" in a value; a quote in it is written twice.
    std::string quoted;
    // The "$" is doubled first, then the quote: NAME=a$b'c is written as 'NAME=a$$b''c'. YAML
    // turns the two quotes back into one, and compose does the same with the dollars.
    for (char c : doubled(name + "=" + value)) {
      quoted.push_back(c);
      if (c == '\'') quoted.push_back('\'');
    }
    line(6, "- '" + quoted + "'");
  }
  return s;
}

std::string installSnippetForTab(int tab, const RunnerInstallValues& values) {
  if (tab == 0) return multiRunnerDaemonScript(values);
  if (tab == 1) return hardenedBashScript(values);
  return dockerComposeYaml(values);
}

}  // namespace zedevid
