#pragma once

// Digests and randomness through OpenSSL's libcrypto.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zedevid {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(std::string_view data);
// Lower-case hexadecimal of the SHA-256 of `data`.
std::string sha256Hex(std::string_view data);

// A SHA-256 over data that arrives in pieces (a file written or read block by block).
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::string_view data);
  // The digest of everything given so far; the object takes no more data afterwards.
  Sha256Digest finish();
  std::string finishHex();

 private:
  void* context_;
};

Sha256Digest hmacSha256(std::string_view key, std::string_view data);
std::string hmacSha256Hex(std::string_view key, std::string_view data);

std::string toHex(const std::uint8_t* bytes, std::size_t size);

// Cryptographically strong random bytes.
std::vector<std::uint8_t> randomBytes(std::size_t count);

// A random UUID version 4 in lower-case canonical form.
std::string uuidV4();
// Whether `text` is a UUID version 4 in canonical form (either letter case).
bool isUuidV4(std::string_view text);

}  // namespace zedevid
