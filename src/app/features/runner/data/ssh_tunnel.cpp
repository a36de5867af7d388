/*
 * Runs the system's ssh program to forward a free loopback port and reports the result through the
 * event loop. open() starts ssh with the list from arguments(), and a helper thread waits for its
 * exit code and posts it to the loop. Code 0 means a master connection stays in the background,
 * which stop() later ends through the socket at controlPath_. Until done is called, the pending
 * answer owns the tunnel; the destructor calls stop().
 */
#include "app/features/runner/data/ssh_tunnel.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "domain/core/exceptions/app_exception.h"
#include "domain/logging/app_log.h"

extern char** environ;

namespace zedevid {

namespace {

constexpr std::string_view kTunnelTag = "SshTunnel";

// A port of the loopback that nothing listens on now.
int freeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port, which getsockname reads back. A result of 0
  // therefore means failure.
  addr.sin_port = 0;
  int port = 0;
  socklen_t size = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) == 0) {
    port = ntohs(addr.sin_port);
  }
  ::close(fd);
  return port;
}

// Starts the program with stdin, stdout and stderr on /dev/null; -1 when it cannot be started.
int spawnQuiet(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // args only points into the strings of argv, and posix_spawnp needs the null pointer at its end.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // Failure comes back as the return value, not in errno. The child inherits this environment,
  // including SSH_AUTH_SOCK for a key agent.
  const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Reaps the child and gives a shell-like code: exit 255 stays 255, an end by SIGTERM (15) becomes
// 128 + 15 = 143, and a failed wait is -1. A wait interrupted by a signal is repeated.
int waitExit(int pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

std::string controlPathFor() {
  std::random_device random;
  return (std::filesystem::temp_directory_path() / ("zedevid-ssh-" + std::to_string(::getpid()) + "-" + std::to_string(random()))).string();
}

}  // namespace

std::vector<std::string> SshTunnel::arguments(const std::string& host, const SshTunnelSettings& settings, int localPort,
                                              const std::string& controlPath) {
  // With stdin on /dev/null nobody can answer a prompt, so BatchMode makes ssh fail instead.
  // ExitOnForwardFailure turns a local port taken in the meantime into an error exit. accept-new
  // stores an unknown host key but refuses a changed one.
  std::vector<std::string> args{"-f", "-N", "-M", "-S", controlPath,
                                "-o", "ExitOnForwardFailure=yes",
                                "-o", "BatchMode=yes",
                                "-o", "PasswordAuthentication=no",
                                "-o", "StrictHostKeyChecking=accept-new",
                                "-o", "ConnectTimeout=" + std::to_string(settings.connectTimeoutSeconds),
                                "-o", "ServerAliveInterval=10"};
  if (settings.knownHostsFile) {
    args.push_back("-o");
    args.push_back("UserKnownHostsFile=" + *settings.knownHostsFile);
  }
  if (settings.identityFile) {
    args.push_back("-o");
    args.push_back("IdentitiesOnly=yes");
    args.push_back("-i");
    args.push_back(*settings.identityFile);
  }
  args.push_back("-p");
  args.push_back(std::to_string(settings.sshPort));
  args.push_back("-L");
  args.push_back("127.0.0.1:" + std::to_string(localPort) + ":127.0.0.1:" + std::to_string(settings.remotePort));
  args.push_back(settings.user + "@" + host);
  return args;
}

void SshTunnel::open(EventLoop& loop, const std::string& host, const SshTunnelSettings& settings,
                     std::function<void(Outcome<std::shared_ptr<SshTunnel>>)> done) {
  using Opened = Outcome<std::shared_ptr<SshTunnel>>;
  std::shared_ptr<SshTunnel> tunnel(new SshTunnel());
  tunnel->host_ = host;
  tunnel->settings_ = settings;
  tunnel->controlPath_ = controlPathFor();
  tunnel->localPort_ = freeLoopbackPort();
  std::vector<std::string> argv{settings.program};
  for (auto& a : arguments(host, settings, tunnel->localPort_, tunnel->controlPath_)) argv.push_back(std::move(a));
  tunnel->pid_ = spawnQuiet(argv);
  if (tunnel->pid_ < 0 || tunnel->localPort_ == 0) {
    // Posted although the failure is already known, so done does not run inside open().
    loop.post([done = std::move(done)] {
      done(Opened::failure(std::make_exception_ptr(
          GeneralException("The live link needs the ssh program (openssh-client), which could not be started."))));
    });
    return;
  }
  AppLog::i("Opening the SSH tunnel to " + host + " (local port " + std::to_string(tunnel->localPort_) + ")", kTunnelTag);
  // The program goes to the background once the forward listens, or ends with its failure; this
  // helper waits for that and hands the answer to the loop. The tunnel lives in the answer until then.
  auto answer = std::make_shared<std::function<void(int)>>([tunnel, host, done = std::move(done)](int code) mutable {
    if (code == 0) {
      tunnel->started_ = true;
      return done(Opened::success(std::move(tunnel)));
    }
    const std::string why = code == 127 ? "The live link needs the ssh program (openssh-client), which was not found."
                                        : "SSH could not open the tunnel to " + host + " (exit " + std::to_string(code) +
                                              "): check that the server accepts your SSH key.";
    AppLog::w(why, kTunnelTag);
    tunnel.reset();
    done(Opened::failure(std::make_exception_ptr(GeneralException(why))));
  });
  const int pid = tunnel->pid_;
  // The thread gets a plain pointer, since a shared one would let the tunnel keep itself alive
  // through its own thread.
  SshTunnel* raw = tunnel.get();
  tunnel->waiter_ = std::thread([&loop, pid, answer, raw] {
    const int code = waitExit(pid);
    // Set before the post, because the loop may drop the tunnel at once and stop() must not signal
    // a process id that is already reaped.
    raw->exited_ = true;
    loop.post([answer, code] {
      // The thread may still hold its copy of answer, so the slot is emptied to release the tunnel
      // when the call ends.
      auto call = std::move(*answer);
      *answer = nullptr;
      if (call) call(code);
    });
  });
}

SshTunnel::~SshTunnel() { stop(); }

void SshTunnel::stop() {
  if (waiter_.joinable()) {
    // The foreground program has ended by now unless the tunnel is dropped while it opens.
    if (!exited_) ::kill(pid_, SIGTERM);
    // A thread cannot join itself, so it is detached if the tunnel is dropped on it.
    if (waiter_.get_id() == std::this_thread::get_id()) {
      waiter_.detach();
    } else {
      waiter_.join();
    }
  }
  // After going to the background the master is no longer the process in pid_, so it is told to
  // exit through its control socket. This blocks until that second ssh ends.
  if (started_) {
    const int pid = spawnQuiet({settings_.program, "-S", controlPath_, "-O", "exit", "-p", std::to_string(settings_.sshPort),
                                settings_.user + "@" + host_});
    if (pid > 0) waitExit(pid);
    AppLog::i("Closed the SSH tunnel to " + host_, kTunnelTag);
  }
  std::error_code ignored;
  std::filesystem::remove(controlPath_, ignored);
}

std::string SshTunnel::webSocketUrl() const { return "ws://127.0.0.1:" + std::to_string(localPort_) + "/ws"; }

}  // namespace zedevid
