// The install texts for a server the user already has: their values sanitised, the shell's and
// Docker's reading of the daemon and single-runner scripts (the here-document run by the shell,
// its body read as Docker reads an --env-file), the compose file's values after compose's own "$"
// rule, and what they never hold: a runner token, a broker key, a fetched installer, a published
// port beyond the loopback.

#include "app/features/runner/domain/runner_install_scripts.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "domain/core/json.h"
#include "support/scripts/script_readers.h"

namespace zedevid::runner_install_scripts_test {
namespace {

using testing::readAsDockerEnvFile;
using testing::runShell;
using testing::shellQuoted;

// Feeds the install texts to the programs that would read them and compares what comes out with
// what values() put in. The scripts are parsed by sh without being run; their here-document body
// alone is executed, through hereDocumentBody, and then read as an env file. The compose text goes
// through PyYAML, after which the test applies compose's dollar rule by hand. Edge cases change
// one or a few fields of the common values.
constexpr const char* kImage = "registry.example/zedevid/runner@sha256:0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// The first eight characters of the strategy id, "3f2a9c1d", reappear in the container name, the
// data directory and the env file name, so changing the id here means changing the expected texts.
RunnerInstallValues values() {
  RunnerInstallValues v;
  v.enrolmentCode = "ove_5f1c";
  v.backendUrl = "https://backend.example";
  v.anonKey = "anon.key";
  v.runnerImage = kImage;
  v.strategyId = "3f2a9c1d-0b4e-4d2f-8a6c-1e2d3c4b5a69";
  v.broker = "binance";
  v.brokerEnv = "demo";
  v.userId = "9e8d7c6b-5a49-4382-b1a0-ffeeddccbbaa";
  v.hostId = "vps-1";
  v.hostName = "Frankfurt box";
  return v;
}

// The body of the script's here-document, as the shell hands it to tee.
std::string hereDocumentBody(const std::string& script) {
  // Quoting the marker as 'EOF' is what stops the shell from expanding "$" and backticks in the
  // body. The opening text is nine characters long with its line break, which is the 9 used below
  // to reach the body.
  const auto open = script.find("<< 'EOF'\n");
  const auto close = script.find("\nEOF\n", open);
  // If either marker is missing the result is empty, and the callers then fail when they look up
  // the first variable.
  if (open == std::string::npos || close == std::string::npos) return {};
  // cat takes the place of "sudo tee", so the shell treats the body as it would in the real script
  // but nothing is written under /etc.
  const std::string snippet = "cat << 'EOF'\n" + script.substr(open + 9, close - open - 9) + "\nEOF\n";
  const auto [status, out] = runShell("sh -c " + shellQuoted(snippet));
  EXPECT_EQ(status, 0) << out;
  return out;
}

TEST(RunnerInstallValues, AreSanitisedBeforeTheyAreWritten) {
  struct Case {
    const char* what;
    std::string value;
    std::string identifier;
    std::string shellParam;
  };
  // Identifiers lose whatever is not allowed in them: "été" keeps just "t", and "$$$" keeps
  // nothing and becomes "default". Shell parameters keep symbols and accents. Both drop blanks,
  // line breaks and NUL here.
  const std::vector<Case> cases{
      {"inner blank", "live mode", "livemode", "livemode"},
      {"symbols only", "$$$", "default", "$$$"},
      {"line feed and CR", " key\r\n1 ", "key1", "key1"},
      {"NUL", std::string("a\0b", 3), "ab", "ab"},
      {"non-ASCII letters", "été", "t", "été"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sanitizeIdentifier(c.value), c.identifier);
    EXPECT_EQ(sanitizeShellParam(c.value), c.shellParam);
  }
  // With the flag set, inner blanks stay, even the double one, and the ends are still trimmed. A
  // host name needs this.
  EXPECT_EQ(sanitizeShellParam(" Frankfurt  box ", true), "Frankfurt  box");
  EXPECT_EQ(sanitizeIdentifier("", "demo"), "demo");
}

TEST(RunnerInstallScripts, TheSingleRunnerScriptIsThisText) {
  EXPECT_EQ(installSnippetForTab(1, values()), R"(sudo mkdir -p /etc/zedevid && \
sudo mkdir -p /var/lib/zedevid/3f2a9c1d && \
sudo tee /etc/zedevid/runner-3f2a9c1d.env > /dev/null << 'EOF'
RUNNER_ENROLMENT_CODE=ove_5f1c
SUPABASE_URL=https://backend.example
SUPABASE_ANON_KEY=anon.key
BROKER=binance
BROKER_ENV=demo
EOF
sudo chmod 0600 /etc/zedevid/runner-3f2a9c1d.env && \
{ command -v docker >/dev/null 2>&1 || { echo 'Install Docker first (for example: sudo apt-get install docker.io)' >&2; false; }; } && \
docker rm -f zedevid-runner-3f2a9c1d 2>/dev/null || true && \
docker run -d \
  --name zedevid-runner-3f2a9c1d \
  --restart always \
  --log-opt max-size=10m \
  --log-opt max-file=3 \
  -p 127.0.0.1:8080:8080 \
  -v /var/lib/zedevid/3f2a9c1d:/app/data \
  --env-file /etc/zedevid/runner-3f2a9c1d.env \
  registry.example/zedevid/runner@sha256:0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef)");
  RunnerInstallValues blank = values();
  // An empty strategy id must still give a usable container name. The blank at the end of the
  // searched text makes sure "strategy" is the whole suffix.
  blank.strategyId = "";
  EXPECT_NE(hardenedBashScript(blank).find("--name zedevid-runner-strategy "), std::string::npos);
}

TEST(RunnerInstallScripts, TheShellAndDockerReadTheExactValues) {
  RunnerInstallValues v = values();
  // An unquoted here-document would replace $HOME and run `id`; the exact text has to come back
  // instead.
  v.enrolmentCode = "ove_'quoted'$HOME`id`";
  v.anonKey = "anon#key:1";
  // Tab 0 gives the daemon script and tab 1 the single-runner one.
  for (int tab : {0, 1}) {
    SCOPED_TRACE(tab);
    const std::string script = installSnippetForTab(tab, v);
    const auto [status, out] = runShell("sh -n -c " + shellQuoted(script));
    EXPECT_EQ(status, 0) << out;
    std::string fault;
    const auto env = readAsDockerEnvFile(hereDocumentBody(script), &fault);
    EXPECT_EQ(fault, "");
    EXPECT_EQ(env.at("RUNNER_ENROLMENT_CODE"), "ove_'quoted'$HOME`id`");
    EXPECT_EQ(env.at("SUPABASE_ANON_KEY"), "anon#key:1");
    EXPECT_EQ(env.at("SUPABASE_URL"), "https://backend.example");
    if (tab == 0) {
      EXPECT_EQ(env.at("RUNNER_MODE"), "daemon");
      EXPECT_EQ(env.at("USER_ID"), "9e8d7c6b-5a49-4382-b1a0-ffeeddccbbaa");
      EXPECT_EQ(env.at("HOST_ID"), "vps-1");
      EXPECT_EQ(env.at("HOST_NAME"), "Frankfurt box");
      // The daemon's file names a user and a host but no broker; the broker settings belong to the
      // single-runner script.
      EXPECT_EQ(env.count("BROKER"), 0u);
    } else {
      EXPECT_EQ(env.at("BROKER"), "binance");
      EXPECT_EQ(env.at("BROKER_ENV"), "demo");
    }
    for (const char* absent : {"RUNNER_TOKEN", "BROKER_API_KEY", "BROKER_API_SECRET", "get-docker", "curl -fsSL https", ":latest",
                               "-p 8080"}) {
      EXPECT_EQ(script.find(absent), std::string::npos) << absent;
    }
    EXPECT_NE(script.find("-p 127.0.0.1:8080:8080"), std::string::npos);
  }
  RunnerInstallValues noHost = values();
  // Blank counts as absent. The two host lines are left out altogether, whereas a blank user id is
  // written as "anonymous".
  noHost.hostId = "  ";
  noHost.hostName.reset();
  noHost.userId = "   ";
  const std::string daemon = multiRunnerDaemonScript(noHost);
  EXPECT_EQ(daemon.find("HOST_ID="), std::string::npos);
  EXPECT_EQ(daemon.find("HOST_NAME="), std::string::npos);
  EXPECT_NE(daemon.find("\nUSER_ID=anonymous\n"), std::string::npos);
}

TEST(RunnerInstallScripts, ComposeGetsTheExactValuesAfterItsDollarRule) {
  RunnerInstallValues v = values();
  // One value holds a lone dollar, a double dollar, ": ", " #" and quotes, so the YAML quoting and
  // the dollar doubling are tested together.
  v.enrolmentCode = "ove_$abc$$: #x 'q'";
  const std::string yaml = dockerComposeYaml(v);
  // printf with '%s' passes the text on untouched; used as the format itself, its percent signs
  // and backslashes would be interpreted.
  const auto [status, out] = runShell("printf '%s' " + shellQuoted(yaml) + " | python3 -c " +
                                      shellQuoted("import json,sys,yaml; print(json.dumps(yaml.safe_load(sys.stdin.read())))"));
  ASSERT_EQ(status, 0) << out;
  const Json parsed = Json::parse(out);
  const Json service = parsed["services"]["zedevid-runner-3f2a9c1d"];
  EXPECT_EQ(service["image"], kImage);
  EXPECT_EQ(service["ports"], Json::array({"127.0.0.1:8080:8080"}));
  std::map<std::string, std::string> env;
  for (const Json& entry : service["environment"]) {
    // Compose turns "$$" into "$" and reads a lone "$" as a variable.
    std::string text = entry.get<std::string>();
    std::string value;
    // Works like compose: each "$" needs a second one after it, which is skipped once the first is
    // copied. "ove_$$abc$$$$" becomes "ove_$abc$$", while "$a" would stop the test.
    for (std::size_t i = 0; i < text.size(); ++i) {
      ASSERT_TRUE(text[i] != '$' || (i + 1 < text.size() && text[i + 1] == '$')) << "a lone $ in " << text;
      value.push_back(text[i]);
      if (text[i] == '$') ++i;
    }
    // Splitting at the first "=" keeps later ones in the value.
    env[value.substr(0, value.find('='))] = value.substr(value.find('=') + 1);
  }
  EXPECT_EQ(env.at("RUNNER_ENROLMENT_CODE"), "ove_$abc$$:#x'q'") << "blanks go, the rest stays";
  EXPECT_EQ(env.at("BROKER"), "binance");
  // The exact size catches a variable that was added or lost without being looked up by name
  // above.
  EXPECT_EQ(env.size(), 5u);
}

}  // namespace
}  // namespace zedevid::runner_install_scripts_test
