/*
 * Turns asynchronous store calls into a queue that a test answers step by step. Apart from
 * duplicateStrategy, which only records its name, each override passes a line of text, its
 * callback and a prepared success value to park(). That call logs the text and queues a closure,
 * and answer() later runs the oldest closure with the wanted result. Tests can therefore check
 * what the editor does between a call and its answer as well as after it.
 */
#pragma once

// A strategy-builder store that records each call and holds its answer until the test gives it
// (true: the store's success, false: the locked-strategy refusal), for the editor's action tests.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/features/strategy_editor/application/strategy_builder_controller.h"
#include "domain/core/enum_traits.h"
#include "domain/core/exceptions/app_exception.h"

namespace zedevid::testing {

class RecordingBuilderStore : public StrategyBuilderStore {
 public:
  std::vector<std::string> calls;
  // Answers of different result types share one queue, because each closure hides its type and
  // takes only the success flag.
  std::deque<std::function<void(bool)>> pending;
  // This map and closeReason are copied when the call is parked. Set them before the editor makes
  // the call, since later changes do not reach an answer already waiting.
  ReasonCompositeMap stored;
  ReasonCompositeMap::Entry closeReason{ReasonString(ReasonString::Fields{}), {}};
  std::vector<Json> fieldWrites;
  // Refusals as an unreachable backend gives them (a connection error), not a locked strategy's.
  bool backendDown = false;

  // The oldest call is taken off the queue before it runs, so a callback may make new store calls,
  // which line up at the end. With nothing waiting, the assertion fails the test and leaves this
  // function.
  void answer(bool ok) {
    ASSERT_FALSE(pending.empty());
    auto next = std::move(pending.front());
    pending.pop_front();
    next(ok);
  }
  // Also answers calls that are parked while it runs, so it ends only once the callbacks stop
  // making new ones.
  void answerAll(bool ok) {
    while (!pending.empty()) answer(ok);
  }

  // The value is what a successful answer delivers, and its type must agree with that of the
  // callback.
  template <typename T>
  void park(std::string call, BuilderDone<T> done, T value) {
    calls.push_back(std::move(call));
    // The closure keeps a pointer to this store, so the store must outlive its waiting calls. The
    // choice between the two refusals is read when the answer is given, so backendDown may still
    // be changed after the call was made.
    pending.push_back([this, done = std::move(done), value = std::move(value)](bool ok) {
      if (ok) done(Result<T>::success(value));
      else if (backendDown) done(Result<T>::failure(HttpConnectionErrorException()));
      else done(Result<T>::failure(StrategyLockedException()));
    });
  }

  // Only the column's name goes into the text. The methods for reason strings below also add its
  // value.
  void updateStrategyByMarketByField(const std::string& id, const BuilderColumn& c, BuilderDone<Unit> done) override {
    park("updateStrategyByMarketByField " + id + " " + c.first, std::move(done), Unit{});
  }
  void deleteStrategyByMarket(const std::string& id, BuilderDone<Unit> done) override {
    park("deleteStrategyByMarket " + id, std::move(done), Unit{});
  }
  void duplicateStrategy(const std::string&, BuilderDone<StrategyByMarket>) override { calls.push_back("duplicate"); }
  // The text carries the id but not the action, so starting and stopping a strategy look alike in
  // calls.
  void controlStrategy(StrategyControlAction, const std::string& id, BuilderDone<Unit> done) override {
    park("controlStrategy " + id, std::move(done), Unit{});
  }
  // Success hands back the strategy exactly as it was given, with no id or other field filled in.
  void createStrategyByMarket(const StrategyByMarket& s, BuilderDone<StrategyByMarket> done) override {
    park("createStrategyByMarket " + s.name(), std::move(done), s);
  }
  void launchStrategy(const StrategyByMarket& s, const std::string&, BuilderDone<Unit> done) override {
    park("launchStrategy " + s.id(), std::move(done), Unit{});
  }
  // For id "s1", a column "size" with value 3 and reason "r1", the recorded text is
  // "updateReasonString s1 size=3 r1".
  void updateReasonString(const std::string& id, const BuilderColumn& c, const std::string& reasonId,
                          BuilderDone<Unit> done) override {
    park("updateReasonString " + id + " " + c.first + "=" + c.second.dump() + " " + reasonId, std::move(done), Unit{});
  }
  void updateAllReasonString(const std::string& id, const BuilderColumn& c, BuilderDone<Unit> done) override {
    park("updateAllReasonString " + id + " " + c.first + "=" + c.second.dump(), std::move(done), Unit{});
  }
  void getAllReasonStringAndLogicalList(const std::string& id, BuilderDone<ReasonCompositeMap> done) override {
    park("getAllReasonStringAndLogicalList " + id, std::move(done), stored);
  }
  void removeReasonString(const std::string& id, const std::string& reasonId, BuilderDone<Unit> done) override {
    park("removeReasonString " + id + " " + reasonId, std::move(done), Unit{});
  }
  void setReasonString(const std::string& id, const ReasonString& r, BuilderDone<ReasonString> done) override {
    park("setReasonString " + id + " " + r.reason(), std::move(done), r);
  }
  void setCompositeConditionString(const std::string& id, const CompositeConditionString& c,
                                   const std::string& reasonId, BuilderDone<CompositeConditionString> done) override {
    park("setCompositeConditionString " + id + " " + c.name() + " " + reasonId, std::move(done), c);
  }
  // Records only the length of the list, while a successful answer returns the whole list.
  void setCompositeConditionStringList(const std::string& id, const std::vector<CompositeConditionString>& list,
                                       const std::string&, BuilderDone<std::vector<CompositeConditionString>> done) override {
    park("setCompositeConditionStringList " + id + " " + std::to_string(list.size()), std::move(done), list);
  }
  void deleteCompositeConditionString(const std::string& id, const std::string& compositeId,
                                      BuilderDone<Unit> done) override {
    park("deleteCompositeConditionString " + id + " " + compositeId, std::move(done), Unit{});
  }
  void setACloseStrategy(const std::string& id, const CompositeConditionString& c, ReasonCategory category,
                         BuilderDone<ReasonCompositeMap::Entry> done) override {
    park("setACloseStrategy " + id + " " + c.id() + " " + std::string(enumName(category)), std::move(done), closeReason);
  }
  // The written columns are kept apart from the text, so tests can inspect them as JSON. The
  // entries of fieldWrites follow the order of the calls to this method.
  void updateStrategyByMarketByFields(const std::string& id, const Json& columns, BuilderDone<Unit> done) override {
    fieldWrites.push_back(columns);
    park("updateStrategyByMarketByFields " + id, std::move(done), Unit{});
  }
};

}  // namespace zedevid::testing
