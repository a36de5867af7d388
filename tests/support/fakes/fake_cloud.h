#pragma once

// The two cloud hosting interfaces on one loopback server, written from their public API
// documents: DigitalOcean v2 (GET /v2/account, POST /v2/droplets, GET /v2/droplets/<id>,
// GET /v2/droplets?tag_name=, DELETE /v2/droplets/<id>) and Hetzner Cloud v1 (GET /v1/servers with
// an optional label_selector, POST /v1/servers, GET and DELETE /v1/servers/<id>). A request without
// the right bearer token gets the host's 401. Creates check their fields as the hosts do (known
// region and size, user data within the host's limit) and answer 422 otherwise. A new server reports
// "new" (DigitalOcean) or "initializing" (Hetzner) until it has been read `bootReads` times, then
// "active" / "running" with its addresses. Scripted faults (429, a create whose answer is lost)
// go through `server().script`.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "domain/core/json.h"
#include "support/fakes/fake_server.h"

namespace zedevid::testing {

class FakeCloud {
 public:
  struct Server {
    std::string id;
    std::string host;  // "digitalocean" or "hetzner"
    std::string name;
    std::string region;
    std::string size;
    std::string image;
    std::string userData;
    std::vector<std::string> tags;  // DigitalOcean tags, or Hetzner label keys
    int reads = 0;
    bool deleted = false;
  };

  FakeCloud();

  FakeServer& server() { return server_; }
  std::string url() const { return server_.url(); }

  void setToken(std::string token);
  // DigitalOcean's account object.
  void setAccount(Json account);
  void setBootReads(int reads);
  // The next servers get only a private v4 address (DigitalOcean) or no public one (Hetzner).
  void setPrivateOnly(bool privateOnly);

  std::vector<Server> servers() const;
  std::optional<Server> serverById(const std::string& id) const;

 private:
  Json dropletJson(const Server& s) const;
  Json hetznerJson(const Server& s) const;
  bool authorized(const FakeServer::Request& r) const;

  FakeServer server_;
  mutable std::mutex mutex_;
  std::string token_ = "cloud-token";
  Json account_ = Json{{"email", "trader@example.com"}, {"email_verified", true}, {"status", "active"}, {"droplet_limit", 10}};
  int bootReads_ = 2;
  bool privateOnly_ = false;
  std::map<std::string, bool> privateOnlyOf_;
  std::vector<Server> servers_;
  long long nextId_ = 3164444;
};

}  // namespace zedevid::testing
