#pragma once

// The configuration of the domain library: the backend address and public key and the running
// environment. One instance per application instance; values come, in rising precedence, from the
// process environment taken at construction, the packaged environment file (`addAll`), the process
// environment merged again by `init`, and the first environment file found on disk.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "domain/core/enum_traits.h"

namespace zedevid {

enum class Environment { dev, staging, prod };

template <>
struct EnumTraits<Environment> {
  static constexpr std::string_view typeName = "Environment";
  static constexpr std::array<std::string_view, 3> names{"dev", "staging", "prod"};
};

// ".env.dev", ".env.staging" or ".env.prod".
std::string_view environmentFileName(Environment environment);

using EnvStore = std::map<std::string, std::string, std::less<>>;

// Key=value lines; blank lines and "#" comments are skipped, an "export " prefix is allowed, values
// may be double-quoted (with \n, \t, \" and \\ escapes) or single-quoted (taken literally); an
// unquoted value ends at " #". Lines without "=" or with an invalid key fail with FormatException.
EnvStore parseEnvFile(std::string_view text);

// True when the process environment can be read.
bool envLoaderHasPlatformEnvironment();
// False when no file exists at `path` or it cannot be read or parsed; otherwise merges its pairs
// into `store` (a key already present takes the file's value) and returns true.
bool envLoaderTryLoadEnvFile(EnvStore& store, const std::filesystem::path& path);

class SharedConfig {
 public:
  // Starts with the process environment when it can be read.
  SharedConfig();

  // Remembers the environment, merges the process environment, then loads the first of
  // <file>, packages/shared/<file> and ../packages/shared/<file> (relative to `workingDirectory`,
  // the current directory by default) that loads.
  void init(Environment environment, std::optional<std::filesystem::path> workingDirectory = std::nullopt);

  // Merges pairs; a key already present takes the new value.
  void addAll(const EnvStore& values);

  std::string supabaseUrl() const { return get("SUPABASE_URL"); }
  std::string supabaseAnonKey() const { return get("SUPABASE_ANON_KEY"); }
  bool isStaging() const { return environment_ == Environment::staging; }
  Environment environment() const { return environment_; }

  // The stored value, or the empty text when absent.
  std::string get(std::string_view key) const;
  bool has(std::string_view key) const { return env_.find(key) != env_.end(); }

 private:
  void mergeProcessEnvironment();

  Environment environment_ = Environment::dev;
  EnvStore env_;
};

}  // namespace zedevid
