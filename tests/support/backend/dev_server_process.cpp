#include "support/backend/dev_server_process.h"

#include <signal.h>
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
  if (::pipe(pipeFds) != 0) return;
  std::vector<std::string> args{server, "--port", "0", "--db", db, "--storage", storage, "--keys", keys_};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(pipeFds[1], STDERR_FILENO);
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
    const auto at = text.find(marker);
    if (at == std::string::npos) continue;
    text = text.substr(at + marker.size());
    url_ = text.substr(0, text.find_first_of(" \n"));
    break;
  }
  // Later lines go nowhere; the stream is closed so the server never blocks on a full pipe.
  if (in) std::fclose(in);
}

DevServerProcess::~DevServerProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  std::remove(keys_.c_str());
}

std::string DevServerProcess::anonKey() const {
  std::ifstream in(keys_);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("ANON_KEY=", 0) == 0) return line.substr(9);
  }
  return {};
}

}  // namespace zedevid::testing
