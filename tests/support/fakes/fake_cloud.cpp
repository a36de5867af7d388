/*
 * Imitates the server management interfaces of DigitalOcean and Hetzner Cloud over one list of
 * servers. A create checks its fields and appends a record; reads by id move that record towards
 * its running state; a delete only marks it. Both hosts share the list, the id counter, the token
 * and the mutex, and each record names its host so that one interface does not show the other's
 * servers. The two JSON builders work out status and addresses afresh for each answer, and they
 * expect the caller to hold the lock.
 */
#include "support/fakes/fake_cloud.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

namespace zedevid::testing {

namespace {

const std::set<std::string> kDigitalOceanRegions{"nyc1", "nyc3", "sfo2", "sfo3", "ams3", "sgp1", "lon1",
                                                 "fra1", "tor1", "blr1", "syd1"};
const std::set<std::string> kDigitalOceanSizes{"s-1vcpu-512mb-10gb", "s-1vcpu-1gb", "s-1vcpu-2gb", "s-2vcpu-2gb", "s-2vcpu-4gb"};
const std::set<std::string> kHetznerLocations{"fsn1", "nbg1", "hel1", "ash", "hil", "sin"};
const std::set<std::string> kHetznerTypes{"cx22", "cx32", "cpx11", "cpx21", "cax11"};
// DigitalOcean takes up to 64 KiB of user data, Hetzner Cloud 32 KiB.
constexpr std::size_t kDigitalOceanUserDataLimit = 64 * 1024;
constexpr std::size_t kHetznerUserDataLimit = 32 * 1024;

FakeServer::Reply doError(int status, const std::string& id, const std::string& message) {
  return {status, Json{{"id", id}, {"message", message}, {"request_id", "4d9d8375-3c56-4925-a3e7-eb137fed17e9"}}.dump()};
}

FakeServer::Reply hetznerError(int status, const std::string& code, const std::string& message) {
  return {status, Json{{"error", {{"code", code}, {"message", message}, {"details", Json::object()}}}}.dump()};
}

// A missing field and one of the wrong type both come back as an empty text, so the create
// handlers can refuse them with the same test as an empty one.
std::string text(const Json& body, const char* key) {
  const auto it = body.find(key);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

FakeCloud::FakeCloud() {
  server_.route("GET", "/v2/account", [this](const FakeServer::Request& r) -> FakeServer::Reply {
    std::lock_guard lock(mutex_);
    if (!authorized(r)) return doError(401, "unauthorized", "Unable to authenticate you");
    return {200, Json{{"account", account_}}.dump()};
  });
  server_.route("POST", "/v2/droplets", [this](const FakeServer::Request& r) -> FakeServer::Reply {
    std::lock_guard lock(mutex_);
    if (!authorized(r)) return doError(401, "unauthorized", "Unable to authenticate you");
    const Json body = Json::parse(r.body, nullptr, false);
    // The checks run in a fixed order and the first failure is the one reported. is_object has to
    // lead, as a body that failed to parse arrives here as a discarded value.
    if (!body.is_object() || text(body, "name").empty()) return doError(422, "unprocessable_entity", "Name is too short (minimum is 1 characters)");
    if (!kDigitalOceanRegions.count(text(body, "region"))) {
      return doError(422, "unprocessable_entity", "You specified an invalid region for Droplet creation.");
    }
    if (!kDigitalOceanSizes.count(text(body, "size"))) {
      return doError(422, "unprocessable_entity", "You specified an invalid size for Droplet creation.");
    }
    if (text(body, "image").empty()) return doError(422, "unprocessable_entity", "You specified an invalid image for Droplet creation.");
    // The limit itself is allowed and size() counts bytes: 65,536 bytes pass and 65,537 are
    // refused.
    if (text(body, "user_data").size() > kDigitalOceanUserDataLimit) {
      return doError(422, "unprocessable_entity", "User data is too long (maximum is 64 KiB)");
    }
    Server s;
    // One counter serves both hosts, so an id is unique across the whole list. serverById and the
    // private-only map rely on that.
    s.id = std::to_string(nextId_++);
    s.host = "digitalocean";
    s.name = text(body, "name");
    s.region = text(body, "region");
    s.size = text(body, "size");
    s.image = text(body, "image");
    s.userData = text(body, "user_data");
    // The contains test is needed because reading an absent key with operator[] on a const JSON
    // object is undefined. Entries that are not strings are skipped, not refused.
    if (body.contains("tags") && body["tags"].is_array()) {
      for (const Json& t : body["tags"]) {
        if (t.is_string()) s.tags.push_back(t.get<std::string>());
      }
    }
    // The switch is recorded per server at creation, so a later setPrivateOnly does not change
    // servers that exist already. The entry must be there before the JSON is built: with a boot
    // count of 0 the server is up at once and its entry is read right here.
    privateOnlyOf_[s.id] = privateOnly_;
    servers_.push_back(s);
    return {202, Json{{"droplet", dropletJson(s)}, {"links", {{"actions", Json::array()}}}}.dump()};
  });
  server_.route("GET", "/v2/droplets", [this](const FakeServer::Request& r) -> FakeServer::Reply {
    std::lock_guard lock(mutex_);
    if (!authorized(r)) return doError(401, "unauthorized", "Unable to authenticate you");
    const auto tag = r.query("tag_name");
    Json list = Json::array();
    for (const Server& s : servers_) {
      if (s.host != "digitalocean" || s.deleted) continue;
      // Without a tag_name all live droplets are listed. Listing does not add to a server's read
      // count, so polling the list never finishes a boot.
      if (tag && std::find(s.tags.begin(), s.tags.end(), *tag) == s.tags.end()) continue;
      list.push_back(dropletJson(s));
    }
    return {200, Json{{"droplets", list}, {"links", Json::object()}, {"meta", {{"total", list.size()}}}}.dump()};
  });
  server_.route("*", "/v2/droplets/*", [this](const FakeServer::Request& r) -> FakeServer::Reply {
    std::lock_guard lock(mutex_);
    if (!authorized(r)) return doError(401, "unauthorized", "Unable to authenticate you");
    const std::string id = r.path.substr(std::string("/v2/droplets/").size());
    auto it = std::find_if(servers_.begin(), servers_.end(),
                           [&](const Server& s) { return s.id == id && s.host == "digitalocean" && !s.deleted; });
    if (it == servers_.end()) return doError(404, "not_found", "The resource you were accessing could not be found.");
    if (r.method == "DELETE") {
      // The record stays in the list with a mark. The host's own routes then treat it as gone,
      // while tests can still find it through servers() and serverById.
      it->deleted = true;
      return {204, ""};
    }
    if (r.method != "GET") return doError(405, "method_not_allowed", "Method not allowed");
    // The read is counted before the answer is built. With a boot count of 2, the create and the
    // first read say "new" and the second read says "active".
    ++it->reads;
    return {200, Json{{"droplet", dropletJson(*it)}}.dump()};
  });

  server_.route("GET", "/v1/servers", [this](const FakeServer::Request& r) -> FakeServer::Reply {
    std::lock_guard lock(mutex_);
    if (!authorized(r)) return hetznerError(401, "unauthorized", "unable to authenticate");
    const auto label = r.query("label_selector");
    Json list = Json::array();
    for (const Server& s : servers_) {
      if (s.host != "hetzner" || s.deleted) continue;
      // The whole selector text is compared with the label keys. Label values are not kept, so
      // "env" finds a server labelled env, while "env=prod" does not.
      if (label && std::find(s.tags.begin(), s.tags.end(), *label) == s.tags.end()) continue;
      list.push_back(hetznerJson(s));
    }
    return {200, Json{{"servers", list}, {"meta", {{"pagination", {{"page", 1}, {"total_entries", list.size()}}}}}}.dump()};
  });
  server_.route("POST", "/v1/servers", [this](const FakeServer::Request& r) -> FakeServer::Reply {
    std::lock_guard lock(mutex_);
    if (!authorized(r)) return hetznerError(401, "unauthorized", "unable to authenticate");
    const Json body = Json::parse(r.body, nullptr, false);
    if (!body.is_object() || text(body, "name").empty()) return hetznerError(422, "invalid_input", "invalid input in field 'name'");
    if (!kHetznerLocations.count(text(body, "location"))) return hetznerError(422, "invalid_input", "invalid input in field 'location'");
    if (!kHetznerTypes.count(text(body, "server_type"))) return hetznerError(422, "invalid_input", "invalid input in field 'server_type'");
    if (text(body, "user_data").size() > kHetznerUserDataLimit) {
      return hetznerError(422, "invalid_input", "invalid input in field 'user_data'");
    }
    // Names must be unique among live Hetzner servers only, so a name is free again after its
    // server is deleted. This runs after the field checks, so an invalid request gets 422 even if
    // its name is taken.
    for (const Server& s : servers_) {
      if (s.host == "hetzner" && !s.deleted && s.name == text(body, "name")) {
        return hetznerError(409, "uniqueness_error", "server name is already used");
      }
    }
    Server s;
    s.id = std::to_string(nextId_++);
    s.host = "hetzner";
    s.name = text(body, "name");
    s.region = text(body, "location");
    s.size = text(body, "server_type");
    s.image = text(body, "image");
    s.userData = text(body, "user_data");
    if (body.contains("labels") && body["labels"].is_object()) {
      // Only the key of each label is stored, in the same list that holds DigitalOcean's tags.
      for (const auto& [key, value] : body["labels"].items()) s.tags.push_back(key);
    }
    privateOnlyOf_[s.id] = privateOnly_;
    servers_.push_back(s);
    // Hetzner answers the create with the root password when no SSH key is given.
    return {201, Json{{"server", hetznerJson(s)}, {"root_password", "YIcupw4j3JOutDkgIwTt"}, {"action", Json::object()}}.dump()};
  });
  server_.route("*", "/v1/servers/*", [this](const FakeServer::Request& r) -> FakeServer::Reply {
    std::lock_guard lock(mutex_);
    if (!authorized(r)) return hetznerError(401, "unauthorized", "unable to authenticate");
    const std::string id = r.path.substr(std::string("/v1/servers/").size());
    auto it = std::find_if(servers_.begin(), servers_.end(), [&](const Server& s) { return s.id == id && s.host == "hetzner" && !s.deleted; });
    if (it == servers_.end()) return hetznerError(404, "not_found", "server with ID '" + id + "' not found");
    if (r.method == "DELETE") {
      it->deleted = true;
      return {200, Json{{"action", {{"command", "delete_server"}, {"status", "running"}}}}.dump()};
    }
    // As with droplets, the count goes up before the answer is built, so this read can be the one
    // that reports "running".
    ++it->reads;
    return {200, Json{{"server", hetznerJson(*it)}}.dump()};
  });
}

// Reads the token without locking, so the caller must hold the mutex. A missing header is an empty
// optional, which is unequal to any text and is therefore refused.
bool FakeCloud::authorized(const FakeServer::Request& r) const { return r.header("Authorization") == "Bearer " + token_; }

// Derives the status from the read count each time, so nothing has to be updated when a server
// finishes booting. Until then the address list is empty. The private entry comes before the
// public one, so a client that takes the first address without checking its type gets the wrong
// one.
Json FakeCloud::dropletJson(const Server& s) const {
  const bool up = s.reads >= bootReads_;
  Json v4 = Json::array();
  if (up) {
    v4.push_back({{"ip_address", "10.110.0.7"}, {"netmask", "255.255.240.0"}, {"gateway", ""}, {"type", "private"}});
    // at() throws for an unknown id, so each create has to fill this map.
    if (!privateOnlyOf_.at(s.id)) {
      v4.push_back({{"ip_address", "203.0.113.24"}, {"netmask", "255.255.240.0"}, {"gateway", "203.0.113.1"}, {"type", "public"}});
    }
  }
  return Json{{"id", std::stoll(s.id)}, {"name", s.name}, {"status", up ? "active" : "new"},
              {"region", {{"slug", s.region}}}, {"size_slug", s.size}, {"tags", s.tags},
              {"networks", {{"v4", v4}, {"v6", Json::array()}}}};
}

// The Hetzner counterpart: a missing public address is a null ipv4, not an absent entry. It is
// null while the server boots and stays null for a private-only server, whose private_net is still
// filled once it is up.
Json FakeCloud::hetznerJson(const Server& s) const {
  const bool up = s.reads >= bootReads_;
  Json ipv4 = nullptr;
  if (up && !privateOnlyOf_.at(s.id)) ipv4 = Json{{"ip", "198.51.100.9"}, {"blocked", false}, {"dns_ptr", "static.example"}};
  Json labels = Json::object();
  for (const auto& t : s.tags) labels[t] = "";
  return Json{{"id", std::stoll(s.id)}, {"name", s.name}, {"status", up ? "running" : "initializing"},
              {"labels", labels}, {"public_net", {{"ipv4", ipv4}, {"ipv6", nullptr}}},
              {"private_net", up ? Json::array({{{"ip", "10.0.0.2"}}}) : Json::array()}};
}

void FakeCloud::setToken(std::string token) {
  std::lock_guard lock(mutex_);
  token_ = std::move(token);
}
void FakeCloud::setAccount(Json account) {
  std::lock_guard lock(mutex_);
  account_ = std::move(account);
}
void FakeCloud::setBootReads(int reads) {
  std::lock_guard lock(mutex_);
  // Takes effect on existing servers too, because their status is compared with this number at
  // each answer. Raising it can turn a running server back into a booting one.
  bootReads_ = reads;
}
void FakeCloud::setPrivateOnly(bool privateOnly) {
  std::lock_guard lock(mutex_);
  privateOnly_ = privateOnly;
}
// Returns a copy made under the lock, including deleted servers, so a test can look through it
// while requests go on.
std::vector<FakeCloud::Server> FakeCloud::servers() const {
  std::lock_guard lock(mutex_);
  return servers_;
}
std::optional<FakeCloud::Server> FakeCloud::serverById(const std::string& id) const {
  std::lock_guard lock(mutex_);
  for (const Server& s : servers_) {
    if (s.id == id) return s;
  }
  return std::nullopt;
}

}  // namespace zedevid::testing
