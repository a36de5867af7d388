/*
 * Builds a key to text map from the process environment and from an environment file on disk,
 * later writes replacing earlier ones under the same key. Text is parsed into a separate map first
 * and merged only when the whole of it is valid, so a malformed file changes nothing in the store.
 * The order of merges is therefore the order of precedence, and `init` has to run after `addAll`
 * if the process environment and the disk file are to win over the packaged values.
 */
#include "domain/config/shared_config.h"

#include <fstream>
#include <sstream>

#include "domain/core/errors.h"
#include "domain/core/text.h"
#include "domain/logging/app_log.h"

extern char** environ;

namespace zedevid {
namespace {

bool isKeyStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isKeyChar(char c) { return isKeyStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; }

std::string unquoteDouble(std::string_view body) {
  std::string out;
  for (std::size_t i = 0; i < body.size(); ++i) {
    // A backslash that ends the body has nothing to escape and is kept as a plain character.
    if (body[i] == '\\' && i + 1 < body.size()) {
      const char n = body[++i];
      switch (n) {
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case 'r': out.push_back('\r'); break;
        default: out.push_back(n);
      }
    } else {
      out.push_back(body[i]);
    }
  }
  return out;
}

}  // namespace

std::string_view environmentFileName(Environment environment) {
  switch (environment) {
    case Environment::dev: return ".env.dev";
    case Environment::staging: return ".env.staging";
    case Environment::prod: return ".env.prod";
  }
  // Reached only by a value that is none of the enumerators.
  return ".env.prod";
}

EnvStore parseEnvFile(std::string_view text) {
  EnvStore out;
  int lineNo = 0;
  for (const std::string& raw : split(text, "\n")) {
    ++lineNo;
    std::string_view line = trim(raw);
    if (line.empty() || line.front() == '#') continue;
    // 7 is the length of "export " with its space.
    if (startsWith(line, "export ")) line = trimLeft(line.substr(7));
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      throw FormatException("Line " + std::to_string(lineNo) + " of the environment file has no \"=\"");
    }
    const std::string_view key = trim(line.substr(0, eq));
    bool validKey = !key.empty() && isKeyStart(key.front());
    for (char c : key) validKey = validKey && isKeyChar(c);
    if (!validKey) throw FormatException("Line " + std::to_string(lineNo) + " of the environment file has an invalid key");
    std::string_view value = trim(line.substr(eq + 1));
    std::string parsed;
    if (!value.empty() && (value.front() == '"' || value.front() == '\'')) {
      const char quote = value.front();
      std::size_t close = std::string_view::npos;
      // Finds the closing quote. Between double quotes a backslash skips the next character, so in
      // "a\"b" the search passes the inner quote and ends at the last one; between single quotes a
      // backslash is an ordinary character.
      for (std::size_t i = 1; i < value.size(); ++i) {
        if (quote == '"' && value[i] == '\\') {
          ++i;
          continue;
        }
        if (value[i] == quote) {
          close = i;
          break;
        }
      }
      if (close == std::string_view::npos) {
        throw FormatException("Line " + std::to_string(lineNo) + " of the environment file has an unclosed quote");
      }
      // Text after the closing quote is ignored, so a comment may follow a quoted value.
      const std::string_view body = value.substr(1, close - 1);
      parsed = quote == '"' ? unquoteDouble(body) : std::string(body);
    } else {
      // The space is part of the marker: `a#b # note` gives `a#b`. Without a marker `find` returns
      // npos and `substr` takes the whole value.
      const std::size_t comment = value.find(" #");
      parsed = std::string(trim(value.substr(0, comment)));
    }
    // A key repeated in the text keeps its last value.
    out[std::string(key)] = std::move(parsed);
  }
  return out;
}

bool envLoaderHasPlatformEnvironment() { return environ != nullptr; }

bool envLoaderTryLoadEnvFile(EnvStore& store, const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  // A malformed file is reported like an absent one, which lets `init` go on to its next
  // candidate.
  try {
    EnvStore loaded = parseEnvFile(ss.str());
    for (auto& [k, v] : loaded) store[k] = std::move(v);
  } catch (const FormatException&) {
    return false;
  }
  return true;
}

SharedConfig::SharedConfig() {
  if (envLoaderHasPlatformEnvironment()) mergeProcessEnvironment();
}

void SharedConfig::mergeProcessEnvironment() {
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const std::size_t eq = entry.find('=');
    // Entries without a name are skipped. The split is at the first "=", so `A=b=c` stores `b=c`
    // under `A`.
    if (eq == std::string_view::npos || eq == 0) continue;
    env_[std::string(entry.substr(0, eq))] = std::string(entry.substr(eq + 1));
  }
}

void SharedConfig::init(Environment environment, std::optional<std::filesystem::path> workingDirectory) {
  environment_ = environment;
  const std::string fileName(environmentFileName(environment));
  if (envLoaderHasPlatformEnvironment()) mergeProcessEnvironment();
  // An empty base leaves the candidates relative to the current directory.
  const std::filesystem::path base = workingDirectory.value_or(std::filesystem::path());
  const std::string candidates[] = {fileName, "packages/shared/" + fileName, "../packages/shared/" + fileName};
  for (const std::string& candidate : candidates) {
    if (envLoaderTryLoadEnvFile(env_, base / candidate)) {
      AppLog::i("Loaded env from " + candidate, "SharedConfig");
      // One file at most is merged; later candidates are not added to it.
      return;
    }
  }
  AppLog::w("No env file found on disk for " + fileName +
                " (expected when running as the desktop program, which packages its own)",
            "SharedConfig");
}

void SharedConfig::addAll(const EnvStore& values) {
  for (const auto& [k, v] : values) env_[k] = v;
}

std::string SharedConfig::get(std::string_view key) const {
  auto it = env_.find(key);
  return it == env_.end() ? std::string() : it->second;
}

}  // namespace zedevid
