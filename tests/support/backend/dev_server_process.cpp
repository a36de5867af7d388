#include "support/backend/dev_server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

namespace zedevid::testing {

DevServerProcess::DevServerProcess(const std::string& server, const std::string& db, const std::string& storage,
                                   const std::string& secret, const std::vector<std::string>& extraArgs) {
  keys_ = "/tmp/zedevid-dev-server-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()) + ".env";
  int pipeFds[2];
  // Close-on-exec: a later child must not hold the write end, or the reader never sees the end.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
  std::vector<std::string> args{server, "--port", "0", "--db", db, "--storage", storage, "--keys", keys_};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    // A test that crashes runs no destructor: the server goes with it rather than live on holding
    // the test's output open, which keeps the test runner waiting for its end.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    ::dup2(pipeFds[1], STDERR_FILENO);
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull >= 0) ::dup2(devNull, STDOUT_FILENO);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    ::setenv("ZEDEVID_JWT_SECRET", secret.c_str(), 1);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  if (pid_ < 0) {
    ::close(pipeFds[0]);
    return;
  }
  // The server announces its address once it accepts connections; reading blocks until then.
  FILE* in = ::fdopen(pipeFds[0], "r");
  char line[1024];
  const std::string marker = "listening on ";
  while (in && std::fgets(line, sizeof line, in)) {
    std::string text(line);
    {
      std::lock_guard lock(log_->mutex);
      log_->text += text;
    }
    const auto at = text.find(marker);
    if (at == std::string::npos) continue;
    text = text.substr(at + marker.size());
    url_ = text.substr(0, text.find_first_of(" \n"));
    break;
  }
  if (!in) return;
  // Later lines are kept for `log()`, read until the server ends, so it never blocks on a full pipe.
  reader_ = std::thread([in, log = log_] {
    char rest[4096];
    while (std::fgets(rest, sizeof rest, in)) {
      {
        std::lock_guard lock(log->mutex);
        log->text += rest;
      }
      log->grew.notify_all();
    }
    std::fclose(in);
  });
}

DevServerProcess::~DevServerProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (reader_.joinable()) reader_.join();
  std::remove(keys_.c_str());
}

std::string DevServerProcess::log() const {
  std::lock_guard lock(log_->mutex);
  return log_->text;
}

bool DevServerProcess::waitForLog(const std::string& text, std::chrono::milliseconds limit) const {
  std::unique_lock lock(log_->mutex);
  return log_->grew.wait_for(lock, limit, [&] { return log_->text.find(text) != std::string::npos; });
}

std::string DevServerProcess::anonKey() const {
  std::ifstream in(keys_);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("ANON_KEY=", 0) == 0) return line.substr(9);
  }
  return {};
}

}  // namespace zedevid::testing
