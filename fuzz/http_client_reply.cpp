// The program's HTTP client reading a server's reply (status, header lines and body, cut at NULs):
// the error it maps the reply to, the telemetry it writes and the redacted error body. Nothing but
// the mapped error reaches the caller.

#include <charconv>
#include <memory>

#include "app/core/network/api_interceptors.h"
#include "app/core/network/http_service.h"
#include "domain/core/json.h"
#include "domain/services/manual_event_loop.h"
#include "fuzz_support.h"

namespace {

using namespace zedevid;

class ReplySender final : public HttpSender {
 public:
  void send(HttpRequest, std::function<void(Outcome<HttpResponse>)> onDone) override { pending = std::move(onDone); }
  std::function<void(Outcome<HttpResponse>)> pending;
};

// Reads the telemetry events, as the analytics service would write them.
class DumpingTelemetry final : public ApiTelemetry {
 public:
  void logUserAction(const std::string&, AnalyticsFeature, UserActionDetails details) override {
    (void)encodeJson(details.metadata);
    if (details.errorDetails) (void)encodeJson(*details.errorDetails);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::parts(fuzz::text(data, size), '\0', 3);
  HttpResponse response;
  response.status = 200;
  (void)std::from_chars(parts[0].data(), parts[0].data() + parts[0].size(), response.status);
  for (std::string_view rest = parts[1]; !rest.empty();) {
    const auto end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    const auto colon = line.find(':');
    if (colon != std::string_view::npos) {
      std::string name(line.substr(0, colon));
      for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      response.headers.emplace_back(std::move(name), std::string(line.substr(colon + 1)));
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  response.body = std::string(parts[2]);

  (void)api_redaction::safeExtractErrorResponse(response);
  ManualEventLoop loop;
  ReplySender sender;
  HttpServiceOptions options;
  options.randomSeed = 1;
  OVHttpService client(sender, loop, options);
  client.setAnalytics(std::make_shared<DumpingTelemetry>());
  bool answered = false;
  client.post("https://api.example.com/v1/accounts", Json{{"name", "runner"}}, {},
              [&answered](Outcome<HttpResponse>) { answered = true; });
  loop.runPending();
  if (!sender.pending) return 0;
  sender.pending(Outcome<HttpResponse>::success(response));
  loop.runPending();
  if (!answered) __builtin_trap();
  return 0;
}
