/*
 * Checks how a ProviderContainer builds, caches, rebuilds and disposes the values that providers
 * describe. A provider is only a recipe; the container holds the entry, and a build that watches
 * another provider ties the two entries together, so changes travel up to the watchers and
 * disposal travels down to what they used. The tests make this visible through build counters,
 * through listeners that log what they hear, and through an observer that logs entries added,
 * failed and disposed. Where timing matters, a manual loop or a sink kept by the test decides when
 * the next step happens.
 */
#include "app/core/state/provider_container.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace cycle_test {
// The two builds name each other, so one provider must be declared before it is defined. The
// extern also gives these constants external linkage, which a namespace-scope const lacks by
// default. Neither lambda runs before a container reads its provider.
extern const Provider<int> pongProvider;
extern const Provider<int> pingProvider;
const Provider<int> pingProvider("pingProvider", [](Ref& ref) { return ref.watch(pongProvider); });
const Provider<int> pongProvider("pongProvider", [](Ref& ref) { return ref.watch(pingProvider); });
}  // namespace cycle_test

namespace {

// Logs names in the order of the calls, so a test can check the sequence as well as the fact.
struct RecordingObserver : ProviderObserver {
  void didAddProvider(std::string_view name) override { added.emplace_back(name); }
  void providerDidFail(std::string_view name, const std::exception_ptr& error) override {
    try {
      // An exception_ptr gives access to its message only by being thrown again.
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      failed.push_back(std::string(name) + ": " + e.what());
    }
  }
  void didDisposeProvider(std::string_view name) override { disposed.emplace_back(name); }
  std::vector<std::string> added, failed, disposed;
};

// A value object that keys a family (like a broker and demo flag).
struct MarketKey {
  std::string broker;
  bool demo = false;
  // Memberwise equality makes two separately built keys count as the same market.
  bool operator==(const MarketKey&) const = default;
};

TEST(ProviderContainer, CreatesEntriesOnFirstUseAndOnlyOnce) {
  int builds = 0;
  // The value tells which build produced it: 42 for the first, 84 for the second.
  const Provider<int> answerProvider("answerProvider", [&](Ref&) { return ++builds * 42; }, Lifetime::keepAlive);
  RecordingObserver observer;
  ProviderContainer container({}, &observer);
  EXPECT_EQ(builds, 0);
  EXPECT_FALSE(container.exists(answerProvider));
  EXPECT_EQ(container.read(answerProvider), 42);
  EXPECT_EQ(container.read(answerProvider), 42);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(observer.added, std::vector<std::string>{"answerProvider"});

  // Another container has entries of its own.
  ProviderContainer other;
  EXPECT_EQ(other.read(answerProvider), 84);
}

TEST(ProviderContainer, FamiliesKeepOneEntryPerDistinctKeyValue) {
  int builds = 0;
  // The key is copied into the inner lambda because the factory gets it by reference, and the
  // build runs after the factory has returned. The counter is shared by reference across all keys.
  const Family<Provider<std::string>, MarketKey> streamProvider([&](const MarketKey& key) {
    return Provider<std::string>(
        "marketStreamProvider",
        [&builds, key](Ref&) {
          ++builds;
          return key.broker + (key.demo ? "/demo" : "/real");
        },
        Lifetime::keepAlive);
  });
  ProviderContainer container;
  EXPECT_EQ(container.read(streamProvider({"binance", true})), "binance/demo");
  // An equal key built anew finds the same entry.
  EXPECT_EQ(container.read(streamProvider(MarketKey{"binance", true})), "binance/demo");
  EXPECT_EQ(container.read(streamProvider({"binance", false})), "binance/real");
  EXPECT_EQ(container.read(streamProvider({"bybit", true})), "bybit/demo");
  // Four reads but three distinct keys, as binance/demo was asked for twice.
  EXPECT_EQ(builds, 3);
  EXPECT_EQ(container.entryCount(), 3u);
}

TEST(ProviderContainer, AutoDisposesWhenTheLastListenerGoesAndCascadesToUnusedDependencies) {
  RecordingObserver observer;
  int disposedClients = 0;
  const Provider<int> clientProvider("clientProvider", [&](Ref& ref) {
    ref.onDispose([&] { ++disposedClients; });
    return 1;
  });
  const Provider<int> repositoryProvider("repositoryProvider", [&](Ref& ref) { return ref.watch(clientProvider) + 1; });
  ProviderContainer container({}, &observer);

  auto first = container.listen(repositoryProvider, [](const int*, const int&) {});
  auto second = container.listen(repositoryProvider, [](const int*, const int&) {});
  // Two listeners share one repository entry; the second entry is the client, which is there only
  // because the repository watches it.
  EXPECT_EQ(container.entryCount(), 2u);
  first.close();
  EXPECT_TRUE(container.exists(repositoryProvider));  // one listener is left
  second.close();
  EXPECT_FALSE(container.exists(repositoryProvider));
  EXPECT_FALSE(container.exists(clientProvider));
  EXPECT_EQ(disposedClients, 1);
  // The watcher goes before what it watches, so a disposer of the repository could still rely on
  // the client.
  EXPECT_EQ(observer.disposed, (std::vector<std::string>{"repositoryProvider", "clientProvider"}));

  // A keep-alive entry stays without listeners.
  const Provider<int> keptProvider("keptProvider", [](Ref&) { return 3; }, Lifetime::keepAlive);
  // Closing the only subscription at once would dispose an entry with the default lifetime.
  container.listen(keptProvider, [](const int*, const int&) {}).close();
  EXPECT_TRUE(container.exists(keptProvider));
}

TEST(ProviderContainer, AnEntryThatIsOnlyReadIsDisposedOnTheNextTurnOfTheLoop) {
  ManualEventLoop loop;
  const Provider<int> oneProvider("oneProvider", [](Ref&) { return 1; });
  // With a loop given, the disposal after a plain read waits for the loop's next turn, so the
  // caller can still use the entry or start listening until then.
  ProviderContainer container({}, nullptr, &loop);
  EXPECT_EQ(container.read(oneProvider), 1);
  EXPECT_TRUE(container.exists(oneProvider));
  loop.runPending();
  EXPECT_FALSE(container.exists(oneProvider));

  // Not when somebody started listening in the meantime.
  container.read(oneProvider);
  // The subscription comes before the loop runs, so the disposal check left by the read finds a
  // listener and spares the entry.
  auto subscription = container.listen(oneProvider, [](const int*, const int&) {});
  loop.runPending();
  EXPECT_TRUE(container.exists(oneProvider));
}

// A counter controller, the shape of every screen controller.
class CounterNotifier : public Notifier<int> {
 public:
  int build(Ref&) override { return 0; }
  void increment() { setState(state() + 1); }
  void set(int value) { setState(value); }
};

// Follows a change through the whole chain: the notifier's setState, the rebuild of the watching
// provider, then the listener with the old and the new value.
TEST(ProviderContainer, WatchingEntriesRebuildOnChangeAndListenersHearChangesOnly) {
  const NotifierProvider<CounterNotifier> counterProvider("counterProvider");
  int doubledBuilds = 0;
  const Provider<int> doubledProvider("doubledProvider", [&](Ref& ref) {
    ++doubledBuilds;
    return ref.watch(counterProvider) * 2;
  });
  ProviderContainer container;
  std::vector<std::pair<int, int>> changes;  // previous (-1 when none), next
  // The final true delivers the current value at once with a null previous, which is logged as
  // {-1, 0}.
  auto subscription = container.listen(
      doubledProvider, [&](const int* previous, const int& next) { changes.emplace_back(previous ? *previous : -1, next); },
      true);
  auto& counter = container.notifier(counterProvider);
  counter.increment();
  counter.increment();
  counter.set(2);  // no change: nothing is rebuilt, nobody is told
  EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{-1, 0}, {0, 2}, {2, 4}}));
  // One build for the first value and one for each increment; setting 2 over 2 adds none.
  EXPECT_EQ(doubledBuilds, 3);
}

TEST(ProviderContainer, SelectTellsOnlyOfChangesOfTheSelectedPart) {
  struct Session {
    std::string user;
    int ticks = 0;
    bool operator==(const Session&) const = default;
  };
  // tick() replaces the whole state but leaves the user alone, so it changes the session without
  // changing the selected part.
  class SessionNotifier : public Notifier<Session> {
   public:
    Session build(Ref&) override { return {"ann", 0}; }
    void tick() { setState({state().user, state().ticks + 1}); }
    void signIn(std::string user) { setState({std::move(user), state().ticks}); }
  };
  const NotifierProvider<SessionNotifier> sessionProvider("sessionProvider");
  ProviderContainer container;
  std::vector<std::string> users;
  auto subscription = container.listen(
      select(sessionProvider, [](const Session& s) { return s.user; }),
      [&](const std::string*, const std::string& user) { users.push_back(user); }, true);
  auto& session = container.notifier(sessionProvider);
  session.tick();
  session.tick();
  session.signIn("bob");
  session.tick();
  // "ann" comes from the immediate first call and "bob" from the sign-in. The three ticks are not
  // heard, because the selected values are compared and not the sessions.
  EXPECT_EQ(users, (std::vector<std::string>{"ann", "bob"}));
}

TEST(ProviderContainer, InvalidateAndRefreshBuildAnewAndRunTheDisposers) {
  int builds = 0;
  int disposals = 0;
  const Provider<int> versionProvider(
      "versionProvider",
      [&](Ref& ref) {
        ref.onDispose([&] { ++disposals; });
        return ++builds;
      },
      Lifetime::keepAlive);
  ProviderContainer container;
  EXPECT_EQ(container.read(versionProvider), 1);
  container.invalidate(versionProvider);
  // The disposer runs at the invalidation itself, not when the value is next built.
  EXPECT_EQ(disposals, 1);
  EXPECT_EQ(builds, 1);  // nobody listens: rebuilt on the next read only
  EXPECT_EQ(container.read(versionProvider), 2);
  // Unlike invalidate, refresh builds straight away and returns the new value, with no listener
  // needed.
  EXPECT_EQ(container.refresh(versionProvider), 3);

  // A listened entry is rebuilt at once and its listeners hear the new value.
  std::vector<int> heard;
  // Without the immediate flag the present value 3 is not delivered, so 4 is the first value
  // heard.
  auto subscription = container.listen(versionProvider, [&](const int*, const int& v) { heard.push_back(v); });
  container.invalidate(versionProvider);
  EXPECT_EQ(heard, std::vector<int>{4});
}

TEST(ProviderContainer, OverridesReplaceProvidersAndFamiliesInOneContainerOnly) {
  const Provider<std::string> backendUrlProvider("backendUrlProvider", [](Ref&) { return std::string("https://prod"); });
  // This provider is never overridden itself. Its watch is resolved by the container that runs the
  // build, so replacing the URL alone changes its result there.
  const Provider<std::string> clientProvider("clientProvider",
                                             [&](Ref& ref) { return "client of " + ref.watch(backendUrlProvider); });
  const Family<Provider<int>, int> squareProvider(
      [](const int& n) { return Provider<int>("squareProvider", [n](Ref&) { return n * n; }); });
  const NotifierProvider<CounterNotifier> counterProvider("counterProvider");
  // Only the starting value differs; increment() is inherited, which shows that a replaced
  // notifier still works through its provider, going from 10 to 11.
  class StartsAtTen : public CounterNotifier {
   public:
    int build(Ref&) override { return 10; }
  };

  ProviderContainer test({backendUrlProvider.overrideWithValue("http://localhost"),
                          squareProvider.overrideWith([](const int& n) {
                            // The override replaces the family's factory and so applies to every
                            // key: 3 gives -3 here and 9 in the plain container.
                            return Provider<int>("squareProvider", [n](Ref&) { return -n; });
                          }),
                          counterProvider.overrideWith([] { return std::make_unique<StartsAtTen>(); })});
  EXPECT_EQ(test.read(clientProvider), "client of http://localhost");
  EXPECT_EQ(test.read(squareProvider(3)), -3);
  EXPECT_EQ(test.read(counterProvider), 10);
  test.notifier(counterProvider).increment();
  EXPECT_EQ(test.read(counterProvider), 11);

  ProviderContainer plain;
  EXPECT_EQ(plain.read(clientProvider), "client of https://prod");
  EXPECT_EQ(plain.read(squareProvider(3)), 9);
}

TEST(ProviderContainer, FailuresReachTheObserverAndTheReaderAndClearOnASuccessfulRebuild) {
  RecordingObserver observer;
  const NotifierProvider<CounterNotifier> counterProvider("counterProvider", Lifetime::keepAlive);
  // Fails for the count 1 alone, so two increments lead through a good value, a failure and a good
  // value again.
  const Provider<int> checkedProvider("checkedProvider", [&](Ref& ref) {
    const int n = ref.watch(counterProvider);
    if (n == 1) throw std::runtime_error("odd state");
    return n;
  });
  ProviderContainer container({}, &observer);
  std::vector<std::string> events;
  // The immediate flag is false, so the first value 0 is not logged and the list starts with the
  // error.
  auto subscription = container.listen(
      checkedProvider, [&](const int*, const int& v) { events.push_back(std::to_string(v)); }, false,
      [&](const std::exception_ptr&) { events.push_back("error"); });
  container.notifier(counterProvider).increment();
  EXPECT_THROW(container.read(checkedProvider), std::runtime_error);
  // Still one report after the read: the read threw the failure again without a second build to
  // report.
  EXPECT_EQ(observer.failed, std::vector<std::string>{"checkedProvider: odd state"});
  container.notifier(counterProvider).increment();
  EXPECT_EQ(container.read(checkedProvider), 2);
  EXPECT_EQ(events, (std::vector<std::string>{"error", "2"}));
}

TEST(ProviderContainer, ACycleOfWatchesFailsInsteadOfRecursing) {
  RecordingObserver observer;
  ProviderContainer container({}, &observer);
  // Building ping watches pong, whose build watches ping while that is still being built. The
  // container must notice this, or the two would call each other until the stack ran out.
  EXPECT_THROW(container.read(cycle_test::pingProvider), std::logic_error);
  EXPECT_FALSE(observer.failed.empty());
}

TEST(ProviderContainer, AsyncValuesLoadKeepEarlierDataOnReloadAndFailure) {
  RecordingObserver observer;
  std::vector<AsyncSink<int>> pending;
  // The build only stores its sink, so each load stays open until the test answers it, and pending
  // has one sink per load.
  const AsyncProvider<int> balanceProvider(
      "balanceProvider", [&](Ref&, AsyncSink<int> sink) { pending.push_back(sink); }, Lifetime::keepAlive);
  ProviderContainer container({}, &observer);
  std::vector<std::string> states;
  auto describe = [](const AsyncValue<int>& v) {
    // Loading is tested first, and the value is added whatever the state, so a reload over 100
    // reads "loading:100" and a failed one "error:100".
    std::string text = v.isLoading() ? "loading" : v.hasError() ? "error" : "data";
    if (const int* value = v.valueOrNull()) text += ":" + std::to_string(*value);
    return text;
  };
  auto subscription = container.listen(
      balanceProvider, [&](const AsyncValue<int>*, const AsyncValue<int>& v) { states.push_back(describe(v)); }, true);
  // Listening alone started the load; nobody had to read the value.
  ASSERT_EQ(pending.size(), 1u);
  pending[0].data(100);
  container.invalidate(balanceProvider);  // a reload: loading, still holding 100
  ASSERT_EQ(pending.size(), 2u);
  // The invalidation retires the old sink along with the old build, so slow work can ask alive()
  // before going on.
  EXPECT_FALSE(pending[0].alive());
  pending[0].data(5);  // a result of the superseded load is dropped
  pending[1].error(std::make_exception_ptr(std::runtime_error("offline")));
  EXPECT_EQ(states, (std::vector<std::string>{"loading", "data:100", "loading:100", "error:100"}));
  EXPECT_EQ(observer.failed, std::vector<std::string>{"balanceProvider: offline"});
  const auto last = container.read(balanceProvider);
  EXPECT_TRUE(last.hasError());
  // The pointer is null only when no data is held; here the failed reload kept the 100 of the
  // first load.
  ASSERT_NE(last.valueOrNull(), nullptr);
  EXPECT_EQ(*last.valueOrNull(), 100);
}

}  // namespace
}  // namespace zedevid
