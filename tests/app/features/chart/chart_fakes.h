/*
 * Puts a real ChartController on top of fakes that record each call they care about and answer
 * when the test says so. Building a Fixture starts the controller, whose first history request
 * then waits in ScriptedHistory; `load` answers it and gives the chart a size. After that a test
 * pushes live candles through the last subscription, moves the clock by the loop, and reads the
 * outcome from the controller or from the fakes' records.
 */
#pragma once

// Scripted collaborators of a chart's engine for tests: a history source whose requests wait for
// the test's answer, a live feed the test pushes candles into, and a fixture that builds and loads
// a controller over them on the fake clock.

#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/features/chart/application/chart_controller.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid::chart_testing {

inline const DateTime kTen = DateTime::utc(2024, 3, 4, 10, 0, 0);

// A test chooses only the close; the other prices sit at fixed offsets around it, one above and
// one below at the extremes, so the candle is always well formed.
inline Candle bar(DateTime open, double close, Resolution resolution = Resolution::MINUTE) {
  return Candle(open, open.add(resolutionDuration(resolution)), close - 0.5, close + 1, close - 1, close, 5);
}

// The bars follow each other without a gap and each closes 0.1 above the one before, so a close
// identifies its bar: 100 bars from 100 end at 109.9. A count of zero gives an empty list.
inline std::vector<Candle> bars(DateTime firstOpen, int count, Resolution resolution = Resolution::MINUTE, double from = 100) {
  std::vector<Candle> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(bar(firstOpen.add(resolutionDuration(resolution) * i), from + i * 0.1, resolution));
  }
  return out;
}

// Requests wait until the test answers them.
class ScriptedHistory final : public ChartHistorySource {
 public:
  // The broker and the epic are not kept; a test can check the size, resolution and range of a
  // request.
  struct Request {
    int count;
    Resolution resolution;
    std::optional<DateTime> from;
    std::optional<DateTime> to;
    Done done;
  };
  void fetchHistory(SupportedBroker, const std::string&, int count, Resolution resolution, std::optional<DateTime> from,
                    std::optional<DateTime> to, Done done) override {
    requests.push_back(Request{count, resolution, from, to, std::move(done)});
  }
  void answer(std::vector<Candle> candles, bool synthetic = false) {
    // The oldest request is answered first, and one must be waiting. It is moved out and popped
    // before its callback runs, since that callback may fetch again and change the queue.
    Request r = std::move(requests.front());
    requests.pop_front();
    ChartHistoryResult result;
    result.candles = std::move(candles);
    result.synthetic = synthetic;
    r.done(std::move(result));
  }
  // Answers the oldest request with an error and no candles, under the same precondition as
  // `answer`.
  void fail(const std::string& error) {
    Request r = std::move(requests.front());
    requests.pop_front();
    ChartHistoryResult result;
    result.error = error;
    r.done(std::move(result));
  }
  std::deque<Request> requests;
};

class ScriptedSubscription final : public ChartSubscription {
 public:
  ChartEventStream& stream() override { return stream_; }
  void setOnReconnected(std::function<void()> callback) override { onReconnected = std::move(callback); }
  // Closing only sets the flag and reports back at once. The stream itself stays usable, so a test
  // can push a late candle after the close and see what the engine makes of it.
  void close(std::function<void()> done = {}) override {
    closed = true;
    if (done) done();
  }
  void updateIndicator(const IndicatorSettings&) override {}
  void updateIndicators(const std::vector<IndicatorSettings>&) override {}
  void push(const Candle& c) { stream_.add(ChartStreamEvent(NewCandleEvent{CandleResponse(c)})); }
  // Takes the response as it is, for tests that need to set more on it than the candle.
  void push(const CandleResponse& r) { stream_.add(ChartStreamEvent(NewCandleEvent{r})); }
  std::function<void()> onReconnected;
  bool closed = false;

 private:
  ChartEventStream stream_;
};

class ScriptedStreaming final : public IMarketStreamingRepository {
 public:
  ChartSubscriptionPtr subscribeChartConsolidatedCandleData(CandleType, const std::string&, const std::vector<IndicatorSettings>&,
                                                            Resolution resolution) override {
    resolutions.push_back(resolution);
    // Each subscribe replaces `last`, so a test that wants to check that the old subscription was
    // closed has to copy the pointer before the change of resolution.
    last = std::make_shared<ScriptedSubscription>();
    return last;
  }
  Subscription subscribeTrade(TradeStreamListener) override { return {}; }
  // These calls do nothing and drop their callbacks, so code that waits for one of them will not
  // go on under this fake.
  void launchStrategyHeadless(CandleType, const std::string&, Resolution, const std::string&, const std::string&, Done) override {}
  void controlStrategy(StrategyControlAction, const std::string&, Done) override {}
  void setTradingExecutionDisabled(bool, Done) override {}
  void getTradingExecutionDisabled(std::function<void(bool)>) override {}
  std::shared_ptr<ScriptedSubscription> last;
  std::vector<Resolution> resolutions;
};

// Keeps what was saved; a load answers at once with `stored` (or fails with `loadError`).
class RecordingDrawingsStore final : public ChartDrawingsStore {
 public:
  void load(const std::string&, std::function<void(std::optional<std::vector<Json>>, std::string)> done) override {
    // Holding comes before the error: a held load is later answered with `stored`, even if
    // `loadError` is set.
    if (holdLoad) {
      held = std::move(done);
      return;
    }
    if (!loadError.empty()) return done(std::nullopt, loadError);
    done(stored, "");
  }
  // With `holdLoad`, a load waits until `answerHeld`.
  void answerHeld() {
    // The slot is cleared before the callback runs, so a load started from within it can be held
    // in turn. Without a held load nothing happens.
    auto done = std::move(held);
    held = nullptr;
    if (done) done(stored, "");
  }
  bool holdLoad = false;
  std::function<void(std::optional<std::vector<Json>>, std::string)> held;
  void save(const std::vector<Json>& drawings, const std::string& epic, const std::string& code,
            std::function<void(bool)> done) override {
    // A save is recorded but does not change `stored`, so a later load still returns what the test
    // put there.
    saves.push_back(drawings);
    epics.push_back(epic + "/" + code);
    done(true);
  }
  std::vector<Json> stored;
  std::string loadError;
  std::vector<std::vector<Json>> saves;
  std::vector<std::string> epics;
};

struct Fixture {
  // `withReplay` gives the window a bar replay and a bar countdown on the fixture's clock.
  explicit Fixture(Resolution resolution = Resolution::MINUTE, SupportedBroker broker = SupportedBroker::binance,
                   bool withReplay = false) {
    ChartParams params;
    params.broker = broker;
    params.epic = "BTCUSDT";
    params.resolution = resolution;
    ChartController::Platform platform;
    // The controller gets a plain pointer to the loop, so the loop has to outlive it.
    platform.loop = &loop;
    platform.history = history;
    platform.streaming = streaming;
    platform.drawings = drawings;
    if (withReplay) {
      replay = std::make_shared<ReplayController>(loop);
      platform.replay = replay;
      countdown = std::make_shared<CountdownController>(loop);
      platform.countdown = countdown;
    }
    controller = std::make_unique<ChartController>(params, platform);
    // Starting belongs to the constructor, so a test that needs stored drawings or a held load
    // must build the fixture with that in mind: those fields are set only after this call.
    controller->start();
  }
  // Loads `history` and lays the chart out 1068 pixels wide (1000 of graph).
  void load(std::vector<Candle> candles) {
    // Needs a waiting history request. The candles come before the layout, and the work queued by
    // both runs last, so the chart is settled when this returns.
    history->answer(std::move(candles));
    controller->chart()->layout({0, 0, 1068, 600});
    loop.runPending();
  }
  std::vector<double> closes() const {
    std::vector<double> out;
    for (const Candle& c : controller->feed().candles()) out.push_back(c.close());
    return out;
  }
  ManualEventLoop loop{kTen};
  std::shared_ptr<ScriptedHistory> history = std::make_shared<ScriptedHistory>();
  std::shared_ptr<ScriptedStreaming> streaming = std::make_shared<ScriptedStreaming>();
  std::shared_ptr<RecordingDrawingsStore> drawings = std::make_shared<RecordingDrawingsStore>();
  std::shared_ptr<ReplayController> replay;
  std::shared_ptr<CountdownController> countdown;
  // Declared last and so destroyed first, while the loop and the fakes it uses still exist.
  std::unique_ptr<ChartController> controller;
};

}  // namespace zedevid::chart_testing
