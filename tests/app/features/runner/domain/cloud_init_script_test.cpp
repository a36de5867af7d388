// The runner server's start-up script: its exact text, what cloud-init's own schema check and the
// shell make of it, and the environment file as Docker will read it once cloud-init wrote it (the
// file is taken out of the script by PyYAML, which cloud-init itself uses). No secret is in it.

#include "app/features/runner/domain/cloud_init_script.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/features/runner/domain/cloud_provider.h"
#include "domain/core/json.h"
#include "support/scripts/script_readers.h"

namespace zedevid::cloud_init_script_test {
namespace {

// Takes the script built by buildCloudInitScript and reads it back through the tools that consume
// it: PyYAML, cloud-init's schema command, sh in parse-only mode and an env-file reader. The
// script tests start from plainConfig and alter the fields they are about, so a difference in the
// output traces back to one input. ScratchFile puts the script on disk for tools that want a path,
// and readAsCloudInit turns PyYAML's result into Json for the checks. The last two tests leave the
// script aside and cover the image pin rule and the provider catalogue.
constexpr const char* kImage = "registry.example/zedevid/runner@sha256:0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// The apostrophe in the key's comment part matters: inside a single-quoted YAML scalar it has to
// be doubled, so "trader's" appears as "trader''s" in the expected text.
RunnerServerConfig plainConfig() {
  RunnerServerConfig c;
  c.enrolmentCode = "ovr_5f1c";
  c.backendUrl = "https://backend.example";
  c.anonKey = "anon.key";
  c.broker = "binance";
  c.brokerEnv = "demo";
  c.sshAuthorizedKey = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIB trader's laptop";
  c.runnerImage = kImage;
  return c;
}

using testing::readAsDockerEnvFile;
using testing::runShell;
using testing::shellQuoted;

std::pair<int, std::string> run(const std::string& command) { return runShell(command); }

// Owns one temporary file for as long as the object lives. The process id keeps test processes
// running at the same time apart, and the counter keeps files of one process apart, so two live
// objects never share a path.
struct ScratchFile {
  explicit ScratchFile(const std::string& text) {
    path = std::filesystem::temp_directory_path() /
           ("zedevid-cloud-init-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".yaml");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a command opens the file. Binary mode keeps line endings as the script has them.
    std::ofstream(path, std::ios::binary) << text;
  }
  ~ScratchFile() { std::filesystem::remove(path); }
  std::filesystem::path path;
  static inline int counter = 0;
};

// cloud-init's reading of the script (PyYAML's safe_load): one part, as JSON.
Json readAsCloudInit(const std::string& script) {
  ScratchFile file(script);
  // The Python program is quoted for the shell because it holds parentheses, semicolons and quotes
  // of its own; the file's path reaches it as sys.argv[1].
  const auto [status, out] = run("python3 -c " + shellQuoted("import json,sys,yaml; print(json.dumps(yaml.safe_load(open(sys.argv[1], encoding='utf-8'))))") +
                                 " " + file.path.string());
  EXPECT_EQ(status, 0) << out;
  // With exceptions switched off, unparsable output becomes a discarded value, which is no object,
  // so the callers' is_object assertion ends the test instead of a throw.
  return Json::parse(out, nullptr, false);
}

TEST(CloudInitScript, IsTheTextTheServerBootsWith) {
  // Order counts in runcmd, since cloud-init joins the entries into one shell script: "set -e"
  // comes first and covers the lines after it, steps allowed to fail end in "|| true", and a
  // missing Docker or a failed pull stops the script before "docker run". The environment file is
  // there by then, because cloud-init handles write_files in an earlier stage.
  const std::string expected = R"(#cloud-config
package_update: true
package_upgrade: true
packages:
  - docker.io
  - ufw
  - chrony
ssh_pwauth: false
ssh_authorized_keys:
  - 'ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIB trader''s laptop'

write_files:
  - path: /etc/zedevid/runner.env
    permissions: '0600'
    owner: root:root
    content: |
      RUNNER_ENROLMENT_CODE=ovr_5f1c
      SUPABASE_URL=https://backend.example
      SUPABASE_ANON_KEY=anon.key
      BROKER=binance
      BROKER_ENV=demo
  - path: /etc/sysctl.d/99-zedevid-trading.conf
    permissions: '0644'
    owner: root:root
    content: |
      net.ipv4.tcp_fastopen = 3
      net.ipv4.tcp_tw_reuse = 1
      net.ipv4.tcp_fin_timeout = 15
      net.core.somaxconn = 2048

runcmd:
  - set -e
  - systemctl enable --now chrony || service chrony start || true
  - chronyc makestep || true
  - if [ ! -f /swapfile ]; then fallocate -l 1G /swapfile || dd if=/dev/zero of=/swapfile bs=1M count=1024; chmod 600 /swapfile; mkswap /swapfile; swapon /swapfile; echo '/swapfile none swap sw 0 0' >> /etc/fstab; sysctl vm.swappiness=10; fi
  - sysctl --system || true
  - mkdir -p /var/lib/zedevid/data && chmod 750 /var/lib/zedevid/data
  - command -v docker >/dev/null 2>&1 || { echo 'Docker is missing, the docker.io package did not install' >&2; exit 1; }
  - systemctl enable --now docker || service docker start || true
  - ufw default deny incoming || true
  - ufw default allow outgoing || true
  - ufw allow 22/tcp || true
  - ufw --force enable || true
  - docker rm -f zedevid-runner || true
  - docker pull registry.example/zedevid/runner@sha256:0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef
  - docker run -d --name zedevid-runner --restart always --memory=512m --log-opt max-size=10m --log-opt max-file=3 -p 127.0.0.1:8080:8080 -v /var/lib/zedevid/data:/app/data --env-file /etc/zedevid/runner.env registry.example/zedevid/runner@sha256:0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef
)";
  EXPECT_EQ(buildCloudInitScript(plainConfig()), expected);
  RunnerServerConfig keyless = plainConfig();
  // Without a key the whole block has to disappear; a heading with nothing under it would be a
  // null in YAML, not a list.
  keyless.sshAuthorizedKey.reset();
  EXPECT_EQ(buildCloudInitScript(keyless).find("ssh_authorized_keys"), std::string::npos);
}

TEST(CloudInitScript, PassesCloudInitsSchemaAndEveryCommandParses) {
  // "command -v" fails when the program is not on the path, and the skip macro returns from the
  // test at once.
  if (run("command -v cloud-init").first != 0) GTEST_SKIP() << "cloud-init is not installed";
  RunnerServerConfig awkward = plainConfig();
  // In a plain YAML scalar ": " would start a mapping and " #" a comment. The values here show
  // that the code sits where both are ordinary text.
  awkward.enrolmentCode = "a: b # c";
  awkward.anonKey = "'single' \"double\" $HOME ${X} `id`";
  // Left unquoted in the list, this key would be read as a mapping and lose everything from " #"
  // on.
  awkward.sshAuthorizedKey = "ssh-rsa AAAA: key # with: colons";
  for (const RunnerServerConfig& c : {plainConfig(), awkward}) {
    const std::string script = buildCloudInitScript(c);
    ScratchFile file(script);
    const auto [status, out] = run("cloud-init schema --config-file " + file.path.string());
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("Valid cloud-config"), std::string::npos) << out;
    const Json parsed = readAsCloudInit(script);
    ASSERT_TRUE(parsed.is_object());
    EXPECT_EQ(parsed["ssh_pwauth"], false);
    // Reading the list back undoes the quoting, so the doubled apostrophe of the plain key is
    // single again here. The dereference relies on both configurations having a key.
    EXPECT_EQ(parsed["ssh_authorized_keys"], Json::array({*c.sshAuthorizedKey}));
    ASSERT_TRUE(parsed["runcmd"].is_array());
    // The count equals the entries in the expected text above, so adding or removing a command
    // means changing both tests.
    EXPECT_EQ(parsed["runcmd"].size(), 15u);
    for (const Json& command : parsed["runcmd"]) {
      // An unquoted command containing ": " would be read by YAML as a mapping instead of a
      // string, which this catches for commands added later.
      ASSERT_TRUE(command.is_string());
      const std::string line = command.get<std::string>();
      EXPECT_EQ(line.find("curl"), std::string::npos) << line;
      // With -n the shell parses the command without running it, so nothing is installed or
      // started on the machine that runs the tests.
      const auto [shStatus, shOut] = run("sh -n -c " + shellQuoted(line));
      EXPECT_EQ(shStatus, 0) << line << ": " << shOut;
    }
    // The live port is on the server's loopback only.
    const std::string last = parsed["runcmd"].back().get<std::string>();
    EXPECT_NE(last.find(" -p 127.0.0.1:8080:8080 "), std::string::npos);
    // A mapping without a host address would begin like this, and Docker publishes such a port on
    // all interfaces by default. Both checks need "docker run" to stay the last entry.
    EXPECT_EQ(last.find("-p 8080"), std::string::npos);
  }
}

TEST(CloudInitScript, TheEnvironmentFileGivesDockerTheExactValues) {
  struct Case {
    const char* what;
    std::string value;
    std::string read;
  };
  // The outer blanks survive because they follow "KEY=" and so cannot be taken for YAML
  // indentation. A line break has to go, or the rest of the value would become a line of its own
  // in the file. The NUL case passes its length, 4, because building from the bare literal would
  // stop after "ab".
  const std::vector<Case> cases{
      {"plain", "ovr_5f1c", "ovr_5f1c"},
      {"quotes stay", "'a' \"b\"", "'a' \"b\""},
      {"dollars stay", "$HOME $$ ${X}", "$HOME $$ ${X}"},
      {"inner and outer blanks stay", "  a b  ", "  a b  "},
      {"line breaks go", "code\r\n", "code"},
      {"a NUL goes", std::string("ab\0c", 4), "abc"},
      {"an equals sign stays", "a=b=c", "a=b=c"},
      {"a hash stays", "#not-a-comment", "#not-a-comment"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunnerServerConfig config = plainConfig();
    config.enrolmentCode = c.value;
    // The stray carriage return shows that the address is cleaned as well as the code: each case
    // expects it back without the "\r".
    config.backendUrl = "https://backend.example\r";
    const Json parsed = readAsCloudInit(buildCloudInitScript(config));
    ASSERT_TRUE(parsed.is_object());
    // The environment file has to stay the first write_files entry; the sysctl settings follow it.
    const Json& file = parsed["write_files"][0];
    EXPECT_EQ(file["path"], "/etc/zedevid/runner.env");
    EXPECT_EQ(file["permissions"], "0600");
    std::string fault;
    const auto env = readAsDockerEnvFile(file["content"].get<std::string>(), &fault);
    EXPECT_EQ(fault, "");
    // Comparing the whole map also catches a value that broke into a second line, since that would
    // show up as an additional name.
    EXPECT_EQ(env, (std::map<std::string, std::string>{{"RUNNER_ENROLMENT_CODE", c.read},
                                                       {"SUPABASE_URL", "https://backend.example"},
                                                       {"SUPABASE_ANON_KEY", "anon.key"},
                                                       {"BROKER", "binance"},
                                                       {"BROKER_ENV", "demo"}}));
  }
}

TEST(CloudInitScript, CarriesNoRunnerTokenOrBrokerSecret) {
  const std::string script = buildCloudInitScript(plainConfig());
  // The search covers the full text, commands and environment values alike. "| sh" stands for a
  // download piped into a shell, and does not match the "||" fallbacks the script uses.
  for (const char* absent : {"RUNNER_TOKEN", "BROKER_API_KEY", "BROKER_API_SECRET", "ov_live_", ":latest", "get-docker", "| sh"}) {
    EXPECT_EQ(script.find(absent), std::string::npos) << absent;
  }
}

TEST(RunnerImage, OnlyADigestPinsIt) {
  struct Case {
    std::string image;
    bool pinned;
  };
  // The digest in kImage has 64 lower-case hex digits. The refused images each miss one thing: a
  // digest at all, its full length (four digits), the name before "@", lower case, or a name
  // without blanks.
  const std::vector<Case> cases{
      {kImage, true},
      {"zedevid/runner:latest", false},
      {"zedevid/runner@sha256:0123", false},
      {"@sha256:0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", false},
      {"zedevid/runner@sha256:0123456789ABCDEF0123456789abcdef0123456789abcdef0123456789abcdef", false},
      {"zedevid/run ner@sha256:0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isPinnedImage(c.image), c.pinned) << c.image;
}

TEST(CloudCatalogue, ProvidersRegionsAndSteps) {
  struct IdCase {
    std::string id;
    CloudProvider provider;
  };
  // Ids match in any letter case, and an empty or unknown one gives the custom provider instead of
  // an error.
  for (const IdCase& c : std::vector<IdCase>{{"DigitalOcean", CloudProvider::digitalOcean},
                                             {"digitalocean", CloudProvider::digitalOcean},
                                             {"HETZNER", CloudProvider::hetzner},
                                             {"", CloudProvider::custom},
                                             {"ovh", CloudProvider::custom}}) {
    EXPECT_EQ(cloudProviderFromId(c.id), c.provider) << c.id;
  }
  // The front() checks make the order of the regions part of the contract, not just their
  // presence.
  EXPECT_EQ(cloudRegions(CloudProvider::digitalOcean).size(), 9u);
  EXPECT_EQ(cloudRegions(CloudProvider::hetzner).front().id, "fsn1");
  EXPECT_EQ(cloudRegions(CloudProvider::custom).front().id, "custom");
  EXPECT_EQ(cloudRegionText(cloudRegions(CloudProvider::digitalOcean).front()), "🇫🇷 Paris / Frankfurt Hub (fra1)");
  const auto steps = buildProvisioningSteps(CloudProvider::hetzner, Language::en);
  // This has to be an assertion that stops the test, because the next line indexes into the list.
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[1].title, "Creating dedicated secure server (Falkenstein / Frankfurt)");
  EXPECT_EQ(buildProvisioningSteps(CloudProvider::digitalOcean, Language::fr)[1].title,
            "Création du serveur sécurisé dédié (Francfort (faible latence))");
  // Building the steps starts nothing: they begin as pending, whatever the provider has to do
  // later.
  for (const auto& step : buildProvisioningSteps(CloudProvider::custom, Language::ru)) EXPECT_EQ(step.state, ProvisioningStepState::pending);
  EXPECT_EQ(localizedOfferBadge(CloudProvider::hetzner, Language::ru), "⚡ 20€ бесплатных кредитов (~4 месяца)");
}

}  // namespace
}  // namespace zedevid::cloud_init_script_test
