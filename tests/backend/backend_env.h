#pragma once

// The development backend that the CTest fixture started: its address and keys (from the
// environment file the start script wrote), accounts made through its auth interface, and gateways
// signed in as those accounts.

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "domain/core/json.h"
#include "support/backend/gateway_harness.h"

namespace zedevid::testing {

// An HS256 token with `claims`, signed with `secret`: tokens the server did not issue itself.
inline std::string forgeToken(const Json& claims, const std::string& secret) {
  auto encode = [](const std::string& bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const unsigned char c : bytes) {
      buffer = (buffer << 8) | c;
      bits += 8;
      while (bits >= 6) out.push_back(alphabet[(buffer >> (bits -= 6)) & 0x3F]);
    }
    if (bits > 0) out.push_back(alphabet[(buffer << (6 - bits)) & 0x3F]);
    return out;
  };
  const std::string head = encode(R"({"alg":"HS256","typ":"JWT"})") + "." + encode(claims.dump());
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()), reinterpret_cast<const unsigned char*>(head.data()),
       head.size(), mac, &length);
  return head + "." + encode(std::string(reinterpret_cast<const char*>(mac), length));
}

struct DevBackend {
  std::string url;
  std::string anonKey;
  std::string serviceKey;
  std::string db;
  std::string dir;
  std::string server;  // the server program the fixture started

  // Absent when the fixture did not run (the test is then skipped).
  static std::optional<DevBackend> load() {
    const char* path = std::getenv("ZEDEVID_BACKEND_ENV");
    if (!path) return std::nullopt;
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::map<std::string, std::string> values;
    for (std::string line; std::getline(in, line);) {
      const auto eq = line.find('=');
      if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    DevBackend b;
    b.url = values["ZEDEVID_BACKEND_URL"];
    b.anonKey = values["ZEDEVID_BACKEND_ANON_KEY"];
    b.serviceKey = values["ZEDEVID_BACKEND_SERVICE_KEY"];
    b.db = values["ZEDEVID_BACKEND_DB"];
    b.dir = values["ZEDEVID_BACKEND_DIR"];
    b.server = values["ZEDEVID_BACKEND_SERVER"];
    if (b.url.empty() || b.anonKey.empty()) return std::nullopt;
    return b;
  }

  std::string secret() const {
    std::ifstream in(dir + "/jwt_secret");
    std::string s;
    std::getline(in, s);
    return s;
  }

  // The key of the stored credentials, from the server's key file (outside the database).
  std::string vaultKey() const {
    std::ifstream in(dir + "/vault_key");
    std::string s;
    std::getline(in, s);
    return s;
  }

  // The database as the backend's own services see it: with the key that opens stored credentials.
  std::string vaultDb() const { return db + " options='-c zedevid.vault_key=" + vaultKey() + "'"; }

  httplib::Client http() const {
    httplib::Client c(url);
    c.set_connection_timeout(10);
    c.set_read_timeout(20);
    return c;
  }

  httplib::Headers headers(const std::string& bearer = {}) const {
    return {{"apikey", anonKey}, {"Authorization", "Bearer " + (bearer.empty() ? anonKey : bearer)}};
  }

  static std::string uniqueEmail(const std::string& who) {
    static std::mt19937_64 random{std::random_device{}()};
    return who + "-" + std::to_string(random() % 1000000000000ULL) + "@example.test";
  }

  // Signs up a new account (the server confirms at once) and answers its session.
  Json signUp(const std::string& who, const Json& metadata = Json::object()) const {
    auto c = http();
    Json body{{"email", uniqueEmail(who)}, {"password", "correct horse 1"}, {"data", metadata}};
    auto res = c.Post("/auth/v1/signup", headers(), body.dump(), "application/json");
    if (!res || res->status != 200) {
      ADD_FAILURE() << "sign-up failed: " << (res ? res->body : std::string("no answer"));
      return Json::object();
    }
    return decodeJson(res->body);
  }

  SupabaseClientOptions options() const {
    SupabaseClientOptions o = clientOptions(url);
    o.anonKey = anonKey;
    return o;
  }

  // A gateway signed in with `session` (or anonymous without one).
  std::unique_ptr<GatewayHarness> gateway(const Json& session = Json()) const {
    auto h = std::make_unique<GatewayHarness>(options());
    if (session.is_object() && session.contains("access_token")) {
      h->client->setSession(AuthSession::fromJson(session, h->loop.now()));
    }
    return h;
  }
};

}  // namespace zedevid::testing
