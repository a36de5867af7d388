// Published client errors become an error record and an error event.

#include "app/core/network/error_stream_telemetry.h"

#include <gtest/gtest.h>

#include "app/support/fake_http.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

// Cancels a GET that the fake sender has not answered and checks what the forwarder makes of the
// error that the client publishes. The recorder takes the place of the telemetry sink and keeps
// the arguments of each call, so that one failure can be matched to one record and one event.
struct RecordingErrors final : ErrorTelemetry {
  void logError(const std::exception& error, Json metadata) override { errors.emplace_back(error.what(), metadata); }
  void logEvent(AnalyticsEventType type, AnalyticsFeature feature, Json metadata) override {
    events.push_back({type, feature, metadata});
  }
  std::vector<std::pair<std::string, Json>> errors;
  struct Event {
    AnalyticsEventType type;
    AnalyticsFeature feature;
    Json metadata;
  };
  std::vector<Event> events;
};

TEST(ErrorStreamTelemetry, ACancelledGetGivesOneRecordAndOneEvent) {
  ManualEventLoop loop;
  testing::FakeSender sender;
  OVHttpService client(sender, loop);
  RecordingErrors telemetry;
  const Subscription forwarding = forwardPublishedErrors(client.errorStream(), telemetry);
  HttpCallOptions options;
  options.cancelToken = CancelToken::create();
  // The callback drops the call's own result; the error is observed through the stream.
  client.get("https://api.example.com/x", options, {}, [](Outcome<HttpResponse>) {});
  // The loop is not run afterwards, so cancelling has to end the call, publish and forward before
  // it returns.
  options.cancelToken->cancel();
  ASSERT_EQ(telemetry.errors.size(), 1u);
  EXPECT_EQ(telemetry.errors[0].second, (Json{{"source", "errorStreamProvider"}}));
  ASSERT_EQ(telemetry.events.size(), 1u);
  EXPECT_EQ(telemetry.events[0].type, AnalyticsEventType::error);
  EXPECT_EQ(telemetry.events[0].feature, AnalyticsFeature::system);
  EXPECT_EQ(telemetry.events[0].metadata["error_type"], "HttpCancelException");
  EXPECT_EQ(telemetry.events[0].metadata["message"], "HttpCancelException");
}

}  // namespace
}  // namespace zedevid
