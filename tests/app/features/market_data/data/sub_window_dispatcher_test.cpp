// The sub-window's one receiver of calls, on the fake clock: handlers of a name run one after the
// other, a handler that answers at once costs no timer, one that answers later still hands the call's
// argument to the handlers after it once the caller's copy is gone, and one that never answers is
// passed over after 3 s; the caller always hears one empty answer.

#include <gtest/gtest.h>

#include "app/features/market_data/data/sub_window_relay.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

struct CapturingHost final : WindowHost {
  std::string currentWindowId() const override { return "1"; }
  void createWindow(const std::string&, std::function<void(Outcome<std::string>)>) override {}
  void showWindow(const std::string&, std::function<void(Outcome<bool>)>) override {}
  std::vector<std::string> windowIds() const override { return {"0", "1"}; }
  std::uint64_t onWindowsChanged(std::function<void()>) override { return 0; }
  void cancelWindowsChanged(std::uint64_t) override {}
  void setMethodHandler(const std::string&, MethodHandler h) override { handler = std::move(h); }
  void invokeMethod(const std::string&, const std::string&, const Json&, Reply) override {}

  // Delivers a call whose argument lives only for the delivery, as the host's decoded text does.
  std::vector<Outcome<Json>>& call(const std::string& name, const std::string& text) {
    const Json argument = decodeJson(text);
    handler("0", name, argument, [this](Outcome<Json> r) { replies.push_back(std::move(r)); });
    return replies;
  }

  MethodHandler handler;
  std::vector<Outcome<Json>> replies;
};

struct Dispatcher {
  ManualEventLoop loop;
  std::shared_ptr<CapturingHost> host = std::make_shared<CapturingHost>();
  SubWindowIpcDispatcher dispatcher{host, loop};
};

TEST(SubWindowDispatcher, HandlersAnsweringAtOnceRunInOrderWithoutATimer) {
  Dispatcher d;
  std::vector<std::string> order;
  d.dispatcher.registerHandler("new_candle", [&](const Json& a, Done done) {
    order.push_back("first " + encodeJson(a.at("events")));
    done(nullptr);
  });
  d.dispatcher.registerHandler("new_candle", [&](const Json& a, Done done) {
    order.push_back("second " + encodeJson(a.at("events")));
    done(std::make_exception_ptr(std::runtime_error("a failing handler fails nobody")));
  });
  const auto& replies = d.host->call("new_candle", R"({"events":[1,2]})");
  EXPECT_EQ(order, (std::vector<std::string>{"first [1,2]", "second [1,2]"}));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_TRUE(replies[0] && replies[0].value().is_null());
  EXPECT_TRUE(d.loop.scheduledDelays().empty()) << "no timer for handlers that answered at once";
  EXPECT_EQ(d.host->call("no_handler", "{}").size(), 2u) << "a name nobody handles is answered too";
}

TEST(SubWindowDispatcher, ALateOrSilentHandlerKeepsTheArgumentForTheHandlersAfterIt) {
  Dispatcher d;
  Done later;
  std::vector<Json> seen;
  d.dispatcher.registerHandler("x", [&](const Json& a, Done done) {
    seen.push_back(a);
    later = std::move(done);
  });
  d.dispatcher.registerHandler("x", [&](const Json& a, Done) { seen.push_back(a); });  // never answers
  d.dispatcher.registerHandler("x", [&](const Json& a, Done done) {
    seen.push_back(a);
    done(nullptr);
  });
  const std::string text = R"({"events":[{"k":[1,2.5,null]}],"subscriptionId":"1:1"})";
  const auto& replies = d.host->call("x", text);  // the caller's argument is gone from here on
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(replies.empty());
  EXPECT_EQ(d.loop.scheduledDelays(), std::vector<Duration>{SubWindowIpcDispatcher::kHandlerTimeout});

  later(nullptr);  // the first answers: the second runs and stays silent
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], decodeJson(text));
  d.loop.advance(SubWindowIpcDispatcher::kHandlerTimeout - Duration(1));
  EXPECT_EQ(seen.size(), 2u) << "the second keeps its full 3 s";
  d.loop.advance(Duration(1));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2], decodeJson(text));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_TRUE(replies[0]);
  later(nullptr);  // a second answer of the first changes nothing
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(replies.size(), 1u);
}

}  // namespace
}  // namespace zedevid
