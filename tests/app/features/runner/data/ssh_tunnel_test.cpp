// The live link through a real SSH server on the loopback (openssh-server, in a private mount
// namespace so that its run folder is its own): the tunnel forwards a free local port to the
// runner's port on the server side, the runner's pongs come back through it, a key the server does
// not know is refused with the reason, and a dropped tunnel closes its forward.

#include "app/features/runner/data/ssh_tunnel.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/features/runner/application/vps_live_telemetry_controller.h"
#include "domain/core/crypto.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/network_thread.h"
#include "support/fakes/fake_runner_link.h"

// Starts a private sshd, waits for its log to say that it listens, then opens tunnels to a fake
// runner link in this process. A key that was never authorised is tried first, then the controller
// connects through a route callback that opens the tunnel and hands its URL and ownership on.
// Tunnel callbacks and controller state are awaited by pumping one manual event loop under time
// limits. Where no server can be started, that test is skipped; the check of the ssh arguments
// needs no server.
extern char** environ;

namespace zedevid::ssh_tunnel_test {
namespace {

namespace fs = std::filesystem;

// Zero means that the command ran and succeeded; its output is discarded.
int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// Binds to port 0 so that the kernel picks a port, reads the choice back with getsockname, and
// closes the socket so that the caller's server can bind the number itself.
int freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// Only completes the TCP connect and hangs up, so it tells whether something listens on the port,
// not whether the runner behind it answers.
bool accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// A file that does not exist yet gives an empty text, which lets the server's log be polled before
// the shell has created it.
std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// sshd on a loopback port, admitting one key for the user running the tests.
class LoopbackSshd {
 public:
  // Each early return leaves pid_ at -1, which ready() reports as no server, so a machine without
  // the tools skips the test instead of failing it.
  LoopbackSshd() : dir_(fs::temp_directory_path() / ("zedevid-sshd-" + uuidV4())) {
    fs::create_directories(dir_);
    if (run("command -v ssh-keygen") != 0 || !fs::exists("/usr/sbin/sshd") || run("command -v unshare") != 0) return;
    if (run("ssh-keygen -q -t ed25519 -N '' -f " + (dir_ / "host_key").string()) != 0) return;
    if (run("ssh-keygen -q -t ed25519 -N '' -f " + (dir_ / "user_key").string()) != 0) return;
    // Made like the user's key but left out of authorized_keys, so the server has a well-formed
    // key to refuse.
    if (run("ssh-keygen -q -t ed25519 -N '' -f " + (dir_ / "stranger_key").string()) != 0) return;
    fs::copy_file(dir_ / "user_key.pub", dir_ / "authorized_keys");
    port_ = freePort();
    // The temporary stream is flushed and closed at the end of this statement, so the
    // configuration is complete on disk before sshd starts. With passwords and keyboard prompts
    // off, the key decides alone.
    std::ofstream(dir_ / "sshd_config") << "Port " << port_ << "\nListenAddress 127.0.0.1\nHostKey " << (dir_ / "host_key").string()
                                        << "\nAuthorizedKeysFile " << (dir_ / "authorized_keys").string()
                                        << "\nPasswordAuthentication no\nKbdInteractiveAuthentication no\nUsePAM no\nStrictModes no\n"
                                        << "PidFile " << (dir_ / "sshd.pid").string() << "\nAllowTcpForwarding yes\n";
    // The exec puts sshd in the shell's place, so pid_ is the server itself and signals reach it.
    // -D keeps it in the foreground, and -e sends its log to stderr, here the file that ready()
    // searches.
    const std::string script = "mount -t tmpfs tmpfs /run && mkdir -p /run/sshd && exec /usr/sbin/sshd -D -e -f " +
                               (dir_ / "sshd_config").string() + " 2>" + (dir_ / "sshd.log").string();
    std::vector<std::string> argv{"unshare", "-m", "--propagation", "private", "sh", "-c", script};
    std::vector<char*> args;
    // These pointers lead into argv's strings, so argv must stay unchanged and alive until the
    // spawn; the null after them ends the list.
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    if (::posix_spawnp(&pid_, "unshare", nullptr, nullptr, args.data(), environ) != 0) pid_ = -1;
  }
  ~LoopbackSshd() {
    // The guard matters: kill with -1 would signal every process that this user may signal.
    // Waiting afterwards reaps the server before its folder is removed.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // Waits (on the loop's wakeups) until the server listens or has ended.
  bool ready(ManualEventLoop& loop) {
    if (pid_ <= 0) return false;
    bool ended = false;
    const auto listening = [&] { return readFile(dir_ / "sshd.log").find("Server listening") != std::string::npos; };
    loop.runUntil(
        [&] {
          int status = 0;
          // WNOHANG only polls. Once the child is reaped, ended stops further calls, since waitpid
          // on -1 would wait for any child, and pid_ = -1 keeps the destructor from signalling a
          // number that is no longer ours.
          if (!ended && ::waitpid(pid_, &status, WNOHANG) == pid_) {
            ended = true;
            pid_ = -1;
          }
          return ended || listening();
        },
        std::chrono::milliseconds(20000));
    // The log keeps its "listening" line after the server dies, so ended has to be checked as
    // well.
    return !ended && listening();
  }
  SshTunnelSettings settings(int remotePort, const char* key = "user_key") const {
    SshTunnelSettings s;
    // The server admits the account running the tests, so the login must be that account: root for
    // uid 0, else USER, with root if USER is unset.
    s.user = ::getuid() == 0 ? "root" : std::string(std::getenv("USER") ? std::getenv("USER") : "root");
    s.sshPort = port_;
    s.identityFile = (dir_ / key).string();
    s.knownHostsFile = (dir_ / "known_hosts").string();
    s.remotePort = remotePort;
    return s;
  }
  std::string log() const { return readFile(dir_ / "sshd.log"); }

 private:
  fs::path dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

TEST(SshTunnel, CarriesTheLiveLinkThroughARealSshServer) {
  LoopbackSshd sshd;
  ManualEventLoop manual;
  if (!sshd.ready(manual)) GTEST_SKIP() << "no SSH server could be started here: " << sshd.log();
  testing::FakeRunnerLink link;
  const int runnerPort = link.server().port();

  // A key the server does not know: refused, with the reason.
  std::optional<Outcome<std::shared_ptr<SshTunnel>>> refused;
  SshTunnel::open(manual, "127.0.0.1", sshd.settings(runnerPort, "stranger_key"),
                  [&](Outcome<std::shared_ptr<SshTunnel>> t) { refused.emplace(std::move(t)); });
  ASSERT_TRUE(manual.runUntil([&] { return refused.has_value(); }, std::chrono::milliseconds(30000)));
  ASSERT_FALSE(*refused);
  EXPECT_NE(errorText(refused->error()).find("check that the server accepts your SSH key"), std::string::npos)
      << errorText(refused->error());

  // The program's route: a tunnel per connection, the link over it.
  NetworkThread network;
  // Written by the route callback below and read by the checks after it, to learn which local port
  // the tunnel took.
  int tunnelPort = 0;
  const SshTunnelSettings settings = sshd.settings(runnerPort);
  auto controller = std::make_unique<VpsLiveTelemetryController>(
      network, manual, [&](const std::string& address, std::function<void(Outcome<LiveLinkRoute>)> done) {
        // The inner callback copies done, because it may run after the outer one has returned;
        // what it takes by reference lives until the test ends.
        SshTunnel::open(manual, address, settings, [&, done](Outcome<std::shared_ptr<SshTunnel>> t) {
          if (!t) return done(Outcome<LiveLinkRoute>::failure(t.error()));
          tunnelPort = t.value()->localPort();
          // The route carries the shared tunnel beside its URL; without that owner the tunnel
          // could go as soon as this callback's result is destroyed.
          done(Outcome<LiveLinkRoute>::success(LiveLinkRoute{t.value()->webSocketUrl(), t.value()}));
        });
      });
  controller->connect("127.0.0.1");
  // An error message also ends the wait, so a failed connection shows up in the next check at once
  // and not after 30 seconds.
  ASSERT_TRUE(manual.runUntil([&] { return controller->state().lastPingMs > 0 || controller->state().errorMessage; },
                              std::chrono::milliseconds(30000)));
  EXPECT_EQ(controller->state().errorMessage, std::nullopt) << sshd.log();
  EXPECT_TRUE(controller->state().isConnected);
  EXPECT_GE(link.pingsReceived(), 1);
  EXPECT_EQ(link.upgrades(), 1);
  // Different ports show that the link went through the forward and not straight to the runner.
  EXPECT_NE(tunnelPort, runnerPort);
  EXPECT_TRUE(accepts(tunnelPort));
  EXPECT_NE(sshd.log().find("Accepted publickey"), std::string::npos);

  // Disconnecting drops the tunnel: its local port closes.
  controller->disconnect();
  // Polled, as the port need not be closed at the moment disconnect returns.
  EXPECT_TRUE(manual.runUntil([&] { return !accepts(tunnelPort); }, std::chrono::milliseconds(10000)));
}

TEST(SshTunnel, AsksSshForAForwardOfTheLoopbackOnly) {
  SshTunnelSettings s;
  s.identityFile = "/home/t/.ssh/id_ed25519";
  // Only the identity file is set above, so the 8080 and root expected below are the settings'
  // defaults; 41000 is the local port passed here.
  const auto args = SshTunnel::arguments("203.0.113.24", s, 41000, "/tmp/ctl");
  const auto has = [&](const std::string& a) { return std::find(args.begin(), args.end(), a) != args.end(); };
  EXPECT_TRUE(has("127.0.0.1:41000:127.0.0.1:8080"));
  EXPECT_TRUE(has("root@203.0.113.24"));
  EXPECT_TRUE(has("BatchMode=yes"));
  // Without this option ssh could stay connected although the forward was not set up.
  EXPECT_TRUE(has("ExitOnForwardFailure=yes"));
  EXPECT_TRUE(has("/home/t/.ssh/id_ed25519"));
  EXPECT_TRUE(has("-N"));
}

}  // namespace
}  // namespace zedevid::ssh_tunnel_test
