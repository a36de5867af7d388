#pragma once

// The client of the two cloud hosting interfaces (DigitalOcean v2, Hetzner Cloud v1): checks a
// user's API token, orders a runner server whose first boot runs the start-up script, finds a server
// again by the tag of its session, waits until it runs with a public IPv4 address, and deletes it.
// It keeps no token: each call is given one.
//
// The hosts answer errors with a text worth showing (a quota, a bad token), so this client reads
// every reply itself over a plain sender rather than the outside-services client, which turns 401
// and 403 into bare members: nothing is published on the error stream, and the client has a circuit
// breaker of its own. Time-outs run on the loop's clock. Tokens never reach a log. Loop thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/network/circuit_breaker.h"
#include "app/core/network/http_service.h"
#include "app/features/runner/domain/cloud_init_script.h"
#include "app/features/runner/domain/cloud_provider.h"
#include "domain/core/exceptions/app_exception.h"

namespace zedevid {

// The interfaces' addresses and what is ordered (settings).
struct CloudHosts {
  std::string digitalOcean = "https://api.digitalocean.com";
  std::string hetzner = "https://api.hetzner.cloud";
  std::string digitalOceanSize = "s-1vcpu-1gb";
  std::string digitalOceanImage = "ubuntu-24-04-x64";
  std::string hetznerType = "cx22";
  std::string hetznerImage = "ubuntu-24.04";
};

struct CloudAccountInfo {
  bool isValid = false;
  std::optional<std::string> email;
  std::optional<std::string> status;
  std::optional<std::string> errorMessage;
};

struct CloudProvisionResult {
  std::string id;
  std::optional<std::string> status;
};

// A create either gives the server (as the host answered, or found by its tag when the answer was
// lost) or fails with the member of the family its status calls for and the host's own words.
struct CloudCreateOutcome {
  std::optional<CloudProvisionResult> server;
  bool foundByTag = false;
  AppExceptionPtr error;
  std::string errorText;
};

class CloudVpsService {
 public:
  static constexpr Duration kReadTimeout = seconds(15);
  static constexpr Duration kCreateTimeout = seconds(30);
  static constexpr Duration kPollInterval = seconds(4);
  static constexpr Duration kPollLimit = seconds(180);

  CloudVpsService(HttpSender& sender, EventLoop& loop, CloudHosts hosts = {});
  ~CloudVpsService();
  CloudVpsService(const CloudVpsService&) = delete;
  CloudVpsService& operator=(const CloudVpsService&) = delete;

  // Never fails: an invalid result carries the reason.
  void validateToken(const std::string& token, CloudProvider provider, std::function<void(CloudAccountInfo)> done);

  // Orders the server of one runner session, tagged "zedevid-<session id>", named uniquely. A create
  // whose answer was lost (time-out, dropped connection) is looked up by that tag before it counts
  // as failed. The custom provider and an image not pinned by digest fail without a request.
  void provisionInstance(const std::string& token, CloudProvider provider, const std::string& regionId,
                         const std::string& sessionId, const RunnerServerConfig& config,
                         std::function<void(CloudCreateOutcome)> done);

  // The server tagged for the session, if the host lists one.
  void findBySessionTag(const std::string& token, CloudProvider provider, const std::string& sessionId,
                        std::function<void(Outcome<std::optional<CloudProvisionResult>>)> done);

  // Reads the server every 4 seconds (after the previous read finished) for at most 180 seconds,
  // until it runs with a public IPv4 address; `progress` gets the whole seconds elapsed and the
  // status of each reply read. Nothing after the limit.
  void pollInstanceReady(const std::string& token, const std::string& serverId, CloudProvider provider,
                         std::function<void(int elapsedSeconds, std::optional<std::string> status)> progress,
                         std::function<void(std::optional<std::string> address)> done);

  // True once the host accepted the deletion (a server already gone counts); never fails.
  void destroyInstance(const std::string& token, const std::string& serverId, CloudProvider provider,
                       std::function<void(bool)> done);

  // The user's text of an error reply.
  static std::string parseCloudError(int status, const std::string& body, CloudProvider provider);
  static std::string sessionTag(const std::string& sessionId) { return "zedevid-" + sessionId; }
  // "zedevid-node-<first 8 of the session id>-<ms since 1970>": unique per session and moment.
  static std::string serverName(const std::string& sessionId, DateTime now);

  CircuitBreaker& breaker() { return breaker_; }
  const CloudHosts& hosts() const { return hosts_; }

 private:
  struct Poll;
  void send(const std::string& method, CloudProvider provider, const std::string& path, const std::string& token,
            std::optional<Json> body, Duration timeout, std::function<void(Outcome<HttpResponse>)> done);
  void pollOnce(const std::shared_ptr<Poll>& poll);
  std::string host(CloudProvider provider) const;

  HttpSender& sender_;
  EventLoop& loop_;
  CloudHosts hosts_;
  CircuitBreaker breaker_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zedevid
