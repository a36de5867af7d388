#include "app/features/runner/data/cloud_vps_service.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "domain/logging/app_log.h"

namespace zedevid {

namespace {

constexpr std::string_view kCloudVpsTag = "CloudVpsService";

std::string cloudTrimmed(const std::string& text) {
  const auto first = std::find_if_not(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
  const auto last = std::find_if_not(text.rbegin(), text.rend(), [](unsigned char c) { return std::isspace(c); }).base();
  return first < last ? std::string(first, last) : std::string();
}

// A body used as an object when it is one, decoded when it is a JSON text, else empty.
Json cloudReplyObject(const std::string& body) {
  Json parsed = Json::parse(body, nullptr, false);
  if (parsed.is_string()) parsed = Json::parse(parsed.get<std::string>(), nullptr, false);
  return parsed.is_object() ? parsed : Json::object();
}

std::string cloudIdText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<long long>());
  if (value.is_number_unsigned()) return std::to_string(value.get<unsigned long long>());
  return {};
}

std::optional<std::string> cloudOptionalText(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

AppExceptionPtr cloudMemberForStatus(int status) {
  switch (status) {
    case 401: return std::make_shared<UnauthenticatedException>();
    case 403: return std::make_shared<PermissionException>();
    case 422:
    case 429: return std::make_shared<ResourceExhaustedException>();
    default: return std::make_shared<UnavailableException>();
  }
}

// The server of a create or read reply: "droplet" or "server".
std::optional<CloudProvisionResult> cloudServerOf(const Json& reply, CloudProvider provider) {
  const char* key = provider == CloudProvider::digitalOcean ? "droplet" : "server";
  const auto it = reply.find(key);
  if (it == reply.end() || !it->is_object()) return std::nullopt;
  CloudProvisionResult result{cloudIdText(it->value("id", Json())), cloudOptionalText(*it, "status")};
  if (result.id.empty()) return std::nullopt;
  return result;
}

// Only a public IPv4 address counts: a server reachable on a private network only is not ready.
std::optional<std::string> cloudPublicAddress(const Json& server, CloudProvider provider) {
  if (provider == CloudProvider::digitalOcean) {
    const auto networks = server.find("networks");
    if (networks == server.end() || !networks->is_object()) return std::nullopt;
    const auto v4 = networks->find("v4");
    if (v4 == networks->end() || !v4->is_array()) return std::nullopt;
    for (const Json& entry : *v4) {
      if (entry.is_object() && entry.value("type", Json()) == Json("public")) {
        auto ip = cloudOptionalText(entry, "ip_address");
        if (ip && !ip->empty()) return ip;
      }
    }
    return std::nullopt;
  }
  const Json net = server.value("public_net", Json::object());
  if (!net.is_object()) return std::nullopt;
  const Json v4 = net.value("ipv4", Json());
  if (!v4.is_object()) return std::nullopt;
  auto ip = cloudOptionalText(v4, "ip");
  if (ip && ip->empty()) return std::nullopt;
  return ip;
}

}  // namespace

struct CloudVpsService::Poll {
  std::string token;
  std::string serverId;
  CloudProvider provider;
  DateTime startedAt;
  std::function<void(int, std::optional<std::string>)> progress;
  std::function<void(std::optional<std::string>)> done;
};

CloudVpsService::CloudVpsService(HttpSender& sender, EventLoop& loop, CloudHosts hosts)
    : sender_(sender),
      loop_(loop),
      hosts_(std::move(hosts)),
      breaker_(
          "cloud_vps_service",
          [](const std::exception_ptr& error) {
            try {
              std::rethrow_exception(error);
            } catch (const HttpBadResponseException& e) {
              return e.statusCode() >= 500;
            } catch (...) {
              return true;
            }
          },
          [&loop] { return loop.now(); }) {}

CloudVpsService::~CloudVpsService() { *alive_ = false; }

std::string CloudVpsService::host(CloudProvider provider) const {
  return provider == CloudProvider::digitalOcean ? hosts_.digitalOcean : hosts_.hetzner;
}

std::string CloudVpsService::serverName(const std::string& sessionId, DateTime now) {
  std::string prefix;
  for (char c : sessionId) {
    if (prefix.size() == 8) break;
    if (std::isalnum(static_cast<unsigned char>(c))) prefix.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  if (prefix.empty()) prefix = "runner";
  return "zedevid-node-" + prefix + "-" + std::to_string(now.microsecondsSinceEpoch() / 1000);
}

void CloudVpsService::send(const std::string& method, CloudProvider provider, const std::string& path,
                           const std::string& token, std::optional<Json> body, Duration timeout,
                           std::function<void(Outcome<HttpResponse>)> done) {
  if (!breaker_.allowRequest()) {
    auto refused = std::make_exception_ptr(CircuitBreakerOpenException(breaker_.name()));
    loop_.post([done = std::move(done), refused] { done(Outcome<HttpResponse>::failure(refused)); });
    return;
  }
  HttpRequest request;
  request.method = method;
  request.url = host(provider) + path;
  request.headers = {{"Authorization", "Bearer " + cloudTrimmed(token)}, {"Content-Type", "application/json"}};
  if (body) request.body = body->dump();
  request.timeout = timeout;
  request.resendable = method == "GET";
  auto answered = std::make_shared<bool>(false);
  auto finish = std::make_shared<std::function<void(Outcome<HttpResponse>)>>(std::move(done));
  std::weak_ptr<bool> alive = alive_;
  const TimerId timer = loop_.schedule(timeout, [this, alive, answered, finish] {
    if (*answered) return;
    *answered = true;
    auto late = std::make_exception_ptr(HttpReceiveTimeoutException());
    if (!alive.expired()) breaker_.recordFailure(late);
    (*finish)(Outcome<HttpResponse>::failure(late));
  });
  sender_.send(std::move(request), [this, alive, answered, finish, timer](Outcome<HttpResponse> response) {
    if (*answered) return;
    *answered = true;
    if (!alive.expired()) {
      loop_.cancel(timer);
      if (!response) {
        breaker_.recordFailure(response.error());
      } else if (response.value().status >= 500) {
        breaker_.recordFailure(std::make_exception_ptr(HttpBadResponseException(response.value().status, response.value().body)));
      } else {
        breaker_.recordSuccess();
      }
    }
    (*finish)(std::move(response));
  });
}

std::string CloudVpsService::parseCloudError(int status, const std::string& body, CloudProvider provider) {
  const std::string fallback =
      "Cloud provider error (" + std::to_string(status) + "): Verify your account credentials and quotas.";
  std::optional<std::string> message;
  Json parsed = Json::parse(body, nullptr, false);
  if (parsed.is_string()) parsed = Json::parse(parsed.get<std::string>(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    AppLog::d("Failed to parse cloud response error body: not a JSON object", kCloudVpsTag);
    if (provider == CloudProvider::custom) return fallback;
  } else {
    const Json* node = &parsed;
    if (provider == CloudProvider::hetzner) {
      const auto error = parsed.find("error");
      node = error != parsed.end() && error->is_object() ? &*error : nullptr;
    }
    if (node) {
      const auto it = node->find("message");
      if (it != node->end() && !it->is_null()) {
        if (!it->is_string()) {
          AppLog::d("Failed to parse cloud response error body: the message is not a text", kCloudVpsTag);
          return fallback;
        }
        message = it->get<std::string>();
      }
    }
  }
  const bool hasMessage = message && !message->empty();
  if (provider == CloudProvider::digitalOcean) {
    switch (status) {
      case 401: return "DigitalOcean token unauthorized: Please check your Personal Access Token validity.";
      case 403: return "Insufficient permissions: Your DigitalOcean token must have \"Write\" permissions.";
      case 422:
        return "Provisioning failed (" + (hasMessage ? *message : std::string("Quota exceeded")) +
               "): Check your droplet limits or billing activation.";
      case 429: return "DigitalOcean rate limit exceeded. Please wait a minute and retry.";
      default:
        if (hasMessage) return "DigitalOcean (" + std::to_string(status) + "): " + *message;
    }
  } else if (provider == CloudProvider::hetzner) {
    switch (status) {
      case 401: return "Hetzner Cloud token unauthorized: Please check your API token.";
      case 403: return "Insufficient permissions: Your Hetzner token must have \"Read & Write\" permissions.";
      case 422:
        return "Provisioning failed (" + (hasMessage ? *message : std::string("Invalid parameters")) +
               "): Verify that your Hetzner account is active.";
      case 429: return "Hetzner Cloud rate limit exceeded. Please wait a minute and retry.";
      default:
        if (hasMessage) return "Hetzner (" + std::to_string(status) + "): " + *message;
    }
  }
  return fallback;
}

void CloudVpsService::validateToken(const std::string& token, CloudProvider provider,
                                    std::function<void(CloudAccountInfo)> done) {
  const std::string name(cloudProviderName(provider));
  if (cloudTrimmed(token).empty()) {
    AppLog::w("Validation aborted: empty API token provided for " + name, kCloudVpsTag);
    return done({false, std::nullopt, std::nullopt, "API token cannot be empty."});
  }
  AppLog::i("Validating cloud credentials for provider: " + name, kCloudVpsTag);
  if (provider == CloudProvider::custom) return done({true, std::nullopt, std::nullopt, std::nullopt});
  const std::string path = provider == CloudProvider::digitalOcean ? "/v2/account" : "/v1/servers";
  send("GET", provider, path, token, std::nullopt, kReadTimeout,
       [provider, name, done = std::move(done)](Outcome<HttpResponse> response) {
         if (!response) {
           const std::string why = errorText(response.error());
           AppLog::e("Unexpected error validating credentials for " + name + ": " + why, kCloudVpsTag);
           return done({false, std::nullopt, std::nullopt, "Network error validating credentials: " + why});
         }
         const HttpResponse& r = response.value();
         if (r.status / 100 != 2) {
           const std::string message = parseCloudError(r.status, r.body, provider);
           AppLog::w("Cloud credential validation failed for " + name + " (" + std::to_string(r.status) + "): " + message, kCloudVpsTag);
           return done({false, std::nullopt, std::nullopt, message});
         }
         if (provider == CloudProvider::hetzner) {
           AppLog::i("Hetzner Cloud credentials verified successfully", kCloudVpsTag);
           return done({true, std::nullopt, "active", std::nullopt});
         }
         const Json reply = cloudReplyObject(r.body);
         const Json account = reply.value("account", Json::object()).is_object() ? reply.value("account", Json::object()) : Json::object();
         const Json verified = account.value("email_verified", Json(true));
         const std::string status = account.value("status", Json("active")).is_string()
                                        ? account.value("status", Json("active")).get<std::string>()
                                        : std::string("active");
         CloudAccountInfo info;
         if (verified != Json(true)) {
           info.errorMessage = "Please verify your email address on DigitalOcean before deploying.";
         } else if (status != "active") {
           info.errorMessage = "DigitalOcean account inactive (status: " + status + "). Check your credits or payment method.";
         } else {
           info.isValid = true;
           info.email = cloudOptionalText(account, "email");
           info.status = "active";
           AppLog::i("DigitalOcean credentials verified successfully (" + info.email.value_or("active") + ")", kCloudVpsTag);
           return done(info);
         }
         AppLog::w("DigitalOcean validation rejected: " + *info.errorMessage, kCloudVpsTag);
         done(info);
       });
}

void CloudVpsService::provisionInstance(const std::string& token, CloudProvider provider, const std::string& regionId,
                                        const std::string& sessionId, const RunnerServerConfig& config,
                                        std::function<void(CloudCreateOutcome)> done) {
  const std::string name(cloudProviderName(provider));
  const std::string script = buildCloudInitScript(config);
  AppLog::i("Initiating 1-Click VPS provisioning on " + name + " (region: " + regionId + ", broker: " + config.broker +
                ", env: " + config.brokerEnv + ")...",
            kCloudVpsTag);
  const auto fail = [&](AppExceptionPtr error, std::string text) {
    CloudCreateOutcome out;
    out.error = std::move(error);
    out.errorText = std::move(text);
    loop_.post([done = std::move(done), out] { done(out); });
  };
  if (provider == CloudProvider::custom) {
    return fail(std::make_shared<GeneralException>("Unsupported operation: Cloud provider not supported for direct API deployment."),
                "Unsupported operation: Cloud provider not supported for direct API deployment.");
  }
  if (!isPinnedImage(config.runnerImage)) {
    return fail(std::make_shared<PreconditionException>(),
                "The runner image is not pinned by digest: no server was ordered.");
  }
  const std::string tag = sessionTag(sessionId);
  const std::string serverName = CloudVpsService::serverName(sessionId, loop_.now());
  Json body;
  std::string path;
  if (provider == CloudProvider::digitalOcean) {
    path = "/v2/droplets";
    body = Json::object();
    body["name"] = serverName;
    body["region"] = regionId;
    body["size"] = hosts_.digitalOceanSize;
    body["image"] = hosts_.digitalOceanImage;
    body["user_data"] = script;
    body["tags"] = Json::array({"zedevid", "automated-node", tag});
  } else {
    path = "/v1/servers";
    body = Json::object();
    body["name"] = serverName;
    body["server_type"] = hosts_.hetznerType;
    body["location"] = regionId;
    body["image"] = hosts_.hetznerImage;
    body["user_data"] = script;
    body["labels"] = Json{{tag, ""}, {"zedevid", "automated-node"}};
  }
  std::weak_ptr<bool> alive = alive_;
  send("POST", provider, path, token, body, kCreateTimeout,
       [this, alive, provider, name, token, sessionId, done = std::move(done)](Outcome<HttpResponse> response) mutable {
         if (alive.expired()) return;
         if (response) {
           const HttpResponse& r = response.value();
           CloudCreateOutcome out;
           if (r.status / 100 == 2) {
             out.server = cloudServerOf(cloudReplyObject(r.body), provider);
             if (out.server) {
               AppLog::i(std::string(provider == CloudProvider::digitalOcean ? "DigitalOcean droplet" : "Hetzner server") +
                             " successfully provisioned: ID=" + out.server->id + ", status=" + out.server->status.value_or("null"),
                         kCloudVpsTag);
               return done(out);
             }
             out.error = std::make_shared<UnavailableException>();
             out.errorText = "The cloud host created no server id in its reply.";
             AppLog::e("Unexpected provisioning failure on " + name + ": reply without a server id", kCloudVpsTag);
             return done(out);
           }
           out.errorText = parseCloudError(r.status, r.body, provider);
           out.error = cloudMemberForStatus(r.status);
           AppLog::e("Cloud provisioning failed on " + name + " (" + std::to_string(r.status) + "): " + out.errorText, kCloudVpsTag);
           return done(out);
         }
         // The answer was lost: the server may exist all the same, so it is looked up by its tag.
         const std::string why = errorText(response.error());
         AppLog::w("No answer to the create on " + name + " (" + why + "): looking for the session's server", kCloudVpsTag);
         findBySessionTag(token, provider, sessionId,
                          [name, why, done = std::move(done)](Outcome<std::optional<CloudProvisionResult>> found) {
                            CloudCreateOutcome out;
                            if (found && found.value()) {
                              out.server = *found.value();
                              out.foundByTag = true;
                              AppLog::i("Found the session's server by its tag: ID=" + out.server->id, kCloudVpsTag);
                              return done(out);
                            }
                            out.error = std::make_shared<UnavailableException>();
                            out.errorText = "The cloud host did not answer the create (" + why + ")";
                            AppLog::e("Unexpected provisioning failure on " + name + ": " + why, kCloudVpsTag);
                            done(out);
                          });
       });
}

void CloudVpsService::findBySessionTag(const std::string& token, CloudProvider provider, const std::string& sessionId,
                                       std::function<void(Outcome<std::optional<CloudProvisionResult>>)> done) {
  using Found = Outcome<std::optional<CloudProvisionResult>>;
  if (provider == CloudProvider::custom) {
    loop_.post([done = std::move(done)] { done(Found::success(std::nullopt)); });
    return;
  }
  const std::string tag = sessionTag(sessionId);
  const std::string path = provider == CloudProvider::digitalOcean ? "/v2/droplets?tag_name=" + tag
                                                                  : "/v1/servers?label_selector=" + tag;
  send("GET", provider, path, token, std::nullopt, kReadTimeout, [provider, done = std::move(done)](Outcome<HttpResponse> response) {
    if (!response) return done(Found::failure(response.error()));
    const HttpResponse& r = response.value();
    if (r.status / 100 != 2) {
      return done(Found::failure(std::make_exception_ptr(HttpBadResponseException(r.status, r.body))));
    }
    const Json reply = cloudReplyObject(r.body);
    const Json list = reply.value(provider == CloudProvider::digitalOcean ? "droplets" : "servers", Json::array());
    if (!list.is_array()) return done(Found::success(std::nullopt));
    for (const Json& server : list) {
      if (!server.is_object()) continue;
      CloudProvisionResult result{cloudIdText(server.value("id", Json())), cloudOptionalText(server, "status")};
      if (!result.id.empty()) return done(Found::success(result));
    }
    done(Found::success(std::nullopt));
  });
}

void CloudVpsService::pollInstanceReady(const std::string& token, const std::string& serverId, CloudProvider provider,
                                        std::function<void(int, std::optional<std::string>)> progress,
                                        std::function<void(std::optional<std::string>)> done) {
  auto poll = std::make_shared<Poll>();
  poll->token = token;
  poll->serverId = serverId;
  poll->provider = provider;
  poll->startedAt = loop_.now();
  poll->progress = std::move(progress);
  poll->done = std::move(done);
  AppLog::i("Polling instance " + serverId + " readiness and IPv4 on " + std::string(cloudProviderName(provider)) +
                " (timeout: 180s)...",
            kCloudVpsTag);
  pollOnce(poll);
}

void CloudVpsService::pollOnce(const std::shared_ptr<Poll>& poll) {
  const Duration elapsed = loop_.now().difference(poll->startedAt);
  const std::string name(cloudProviderName(poll->provider));
  const int seconds = static_cast<int>(elapsed / std::chrono::seconds(1));
  if (elapsed >= kPollLimit || poll->provider == CloudProvider::custom) {
    AppLog::w("Readiness polling timed out after " + std::to_string(seconds) + "s for instance " + poll->serverId + " on " + name,
              kCloudVpsTag);
    return poll->done(std::nullopt);
  }
  const std::string path = poll->provider == CloudProvider::digitalOcean ? "/v2/droplets/" + poll->serverId
                                                                         : "/v1/servers/" + poll->serverId;
  std::weak_ptr<bool> alive = alive_;
  send("GET", poll->provider, path, poll->token, std::nullopt, kReadTimeout,
       [this, alive, poll, seconds, name](Outcome<HttpResponse> response) {
         if (alive.expired()) return;
         const auto again = [this, alive, poll] {
           loop_.schedule(kPollInterval, [this, alive, poll] {
             if (!alive.expired()) pollOnce(poll);
           });
         };
         if (!response || response.value().status / 100 != 2) {
           const std::string why = response ? "HTTP " + std::to_string(response.value().status) : errorText(response.error());
           AppLog::d("Transient polling error on " + name + " instance " + poll->serverId + " (" + std::to_string(seconds) +
                         " s): " + why,
                     kCloudVpsTag);
           return again();
         }
         const Json reply = cloudReplyObject(response.value().body);
         const char* key = poll->provider == CloudProvider::digitalOcean ? "droplet" : "server";
         const Json server = reply.value(key, Json::object()).is_object() ? reply.value(key, Json::object()) : Json::object();
         const std::optional<std::string> status = cloudOptionalText(server, "status");
         if (poll->progress) poll->progress(seconds, status);
         const bool up = status == std::optional<std::string>(poll->provider == CloudProvider::digitalOcean ? "active" : "running");
         if (up) {
           if (auto ip = cloudPublicAddress(server, poll->provider)) {
             AppLog::i(poll->provider == CloudProvider::digitalOcean
                           ? "DigitalOcean droplet " + poll->serverId + " is ACTIVE with IP: " + *ip + " (boot latency: " +
                                 std::to_string(seconds) + "s)"
                           : "Hetzner server " + poll->serverId + " is RUNNING with IP: " + *ip + " (boot latency: " +
                                 std::to_string(seconds) + "s)",
                       kCloudVpsTag);
             return poll->done(ip);
           }
         }
         again();
       });
}

void CloudVpsService::destroyInstance(const std::string& token, const std::string& serverId, CloudProvider provider,
                                      std::function<void(bool)> done) {
  const std::string name(cloudProviderName(provider));
  AppLog::i("Requesting destruction of instance " + serverId + " on " + name + "...", kCloudVpsTag);
  if (provider == CloudProvider::custom) {
    loop_.post([done = std::move(done)] { done(false); });
    return;
  }
  const std::string path = provider == CloudProvider::digitalOcean ? "/v2/droplets/" + serverId : "/v1/servers/" + serverId;
  send("DELETE", provider, path, token, std::nullopt, kReadTimeout,
       [provider, serverId, name, done = std::move(done)](Outcome<HttpResponse> response) {
         const bool accepted = response && (response.value().status / 100 == 2 || response.value().status == 404);
         if (!accepted) {
           const std::string why = response ? parseCloudError(response.value().status, response.value().body, provider)
                                            : errorText(response.error());
           AppLog::w("Failed to destroy instance " + serverId + " on " + name + ": " + why, kCloudVpsTag);
           return done(false);
         }
         AppLog::i(std::string(provider == CloudProvider::digitalOcean ? "DigitalOcean droplet " : "Hetzner server ") + serverId +
                       " destroyed successfully",
                   kCloudVpsTag);
         done(true);
       });
}

}  // namespace zedevid
