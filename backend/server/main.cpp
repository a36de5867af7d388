// The development backend server's command line: see server.h.

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>

#include "server.h"

// Exits with 2 for a bad command line or secret, with 1 when the server throws, and otherwise with
// what Server::run returns. Options not given keep the defaults of Config, and a plain option
// given twice keeps its last value.
int main(int argc, char** argv) {
  using zedevid::backend::Config;
  Config config;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves `i` on to the value, so the loop does not read it as an option afterwards. It must be
    // called exactly once per option that takes a value.
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "missing value after " << a << "\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--host") config.host = next();
    else if (a == "--port") config.port = static_cast<unsigned short>(std::stoi(next()));
    else if (a == "--db") config.db = next();
    else if (a == "--storage") config.storage = next();
    else if (a == "--keys") config.keysPath = next();
    else if (a == "--app-url") config.appUrl = next();
    else if (a == "--token-seconds") config.tokenSeconds = std::stoll(next());
    else if (a == "--confirm-email") config.confirmEmail = true;
    else if (a == "--oauth-provider-url") config.oauthProviderUrl = next();
    else if (a == "--allow-remote") config.allowRemote = true;
    else if (a == "--vault-key") config.vaultKeyPath = next();
    else if (a == "--max-connections") config.maxConnections = std::max<std::size_t>(1, std::stoul(next()));
    else if (a == "--max-connections-per-address") config.maxConnectionsPerAddress = std::max<std::size_t>(1, std::stoul(next()));
    else if (a == "--ai-provider-url") {
      std::string problem;
      // The text is checked while the options are read, so a bad one ends the program before
      // anything starts; `problem` carries the reason. The option may be repeated, once per
      // provider.
      if (!config.ai.setBaseUrl(next(), problem)) {
        std::cerr << "--ai-provider-url: " << problem << "\n";
        return 2;
      }
    } else if (a == "--ai-timeout-seconds") config.ai.timeoutSeconds = std::max(1, std::stoi(next()));
    else {
      std::cerr << "unknown option " << a << "\n";
      return 2;
    }
  }
  // The secret comes from the environment so that it never shows in the process list.
  if (const char* secret = std::getenv("ZEDEVID_JWT_SECRET")) config.secret = secret;
  // Counts bytes. This secret is the key for signing tokens, so a short one stops the start.
  if (config.secret.size() < 32) {
    std::cerr << "ZEDEVID_JWT_SECRET must hold at least 32 characters\n";
    return 2;
  }
  if (config.db.empty() || config.storage.empty()) {
    std::cerr << "usage: zedevid_backend_server --db CONNINFO --storage DIR [--port N] [--keys FILE] [--vault-key FILE] [--app-url URL] [--max-connections N] [--max-connections-per-address N] [--ai-provider-url NAME=URL]... [--ai-timeout-seconds N]\n";
    return 2;
  }
  // Without this, writing to a connection the client has already closed would end the whole
  // process; ignored, the write just returns an error.
  std::signal(SIGPIPE, SIG_IGN);
  // Each connection holds a descriptor: the soft limit (often 1,024) would refuse them long before
  // the connection caps.
  rlimit files{};
  // A process may raise its soft limit up to the hard one without privileges, from 1,024 to 4,096
  // for example. If that fails, the server still starts with the old limit.
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  try {
    zedevid::backend::Server server(config);
    return server.run();
  } catch (const std::exception& e) {
    std::cerr << "backend server failed: " << e.what() << "\n";
    return 1;
  }
}

