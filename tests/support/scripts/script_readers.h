#pragma once

// How the outside programs read the texts the runner scripts write: a shell command's status and
// output, and Docker's reading of an --env-file. For the script tests.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>

namespace zedevid::testing {

// Runs a command with the shell; its exit status and what it printed (stderr included).
inline std::pair<int, std::string> runShell(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return {-1, "popen failed"};
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// One shell word holding `text` exactly.
inline std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Docker's --env-file reading: each line with its leading blanks trimmed; empty lines and lines
// that start with "#" skipped; the name up to the first "=", which may not hold a blank; the rest
// of the line is the value, taken literally (no quote removal, no "$" expansion).
inline std::map<std::string, std::string> readAsDockerEnvFile(const std::string& file, std::string* fault) {
  std::map<std::string, std::string> out;
  std::size_t start = 0;
  while (start < file.size()) {
    std::size_t end = file.find('\n', start);
    if (end == std::string::npos) end = file.size();
    std::string line = file.substr(start, end - start);
    start = end + 1;
    const auto first = line.find_first_not_of(" \t\r\v\f");
    line = first == std::string::npos ? std::string() : line.substr(first);
    if (line.empty() || line[0] == '#') continue;
    const auto eq = line.find('=');
    const std::string name = line.substr(0, eq);
    if (name.empty() || name.find_first_of(" \t") != std::string::npos) {
      *fault = "variable '" + name + "' contains whitespaces";
      continue;
    }
    if (eq == std::string::npos) continue;  // taken from Docker's own environment: not ours
    out[name] = line.substr(eq + 1);
  }
  return out;
}

}  // namespace zedevid::testing
