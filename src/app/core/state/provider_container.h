#pragma once

// The state container of one window: services, repositories and controllers are its entries,
// created on first use from their providers and observed by the screens. An entry that watches
// another is rebuilt when that one changes; an auto-disposed entry goes away with its last
// listener; a container may replace any provider (tests, sub-windows) without touching the
// providers themselves. Everything runs on the window's event loop; nothing here is thread-safe.

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/core/state/async_value.h"
#include "domain/core/subscription.h"

namespace zedevid {

class EventLoop;
class ProviderContainer;
class Ref;

// Told when an entry is created, fails or is disposed; the telemetry observer reports failures.
class ProviderObserver {
 public:
  virtual ~ProviderObserver() = default;
  virtual void didAddProvider(std::string_view /*name*/) {}
  virtual void providerDidFail(std::string_view name, const std::exception_ptr& error) = 0;
  virtual void didDisposeProvider(std::string_view /*name*/) {}
};

// Whether an entry stays once nobody listens to it any more.
enum class Lifetime { autoDispose, keepAlive };

namespace provider_detail {

// The key of one member of a family, compared by value.
class FamilyKey {
 public:
  virtual ~FamilyKey() = default;
  virtual bool equals(const FamilyKey& other) const = 0;
};

template <typename K>
class TypedKey final : public FamilyKey {
 public:
  explicit TypedKey(K k) : key(std::move(k)) {}
  bool equals(const FamilyKey& other) const override {
    const auto* same = dynamic_cast<const TypedKey*>(&other);
    return same != nullptr && same->key == key;
  }
  K key;
};

struct ProviderId {
  const void* origin = nullptr;
  std::shared_ptr<const FamilyKey> key;
  bool matches(const ProviderId& other) const {
    if (origin != other.origin) return false;
    if (!key || !other.key) return !key && !other.key;
    return key->equals(*other.key);
  }
};

template <typename V>
class Entry;

template <typename V>
struct Definition {
  std::string name;
  Lifetime lifetime = Lifetime::autoDispose;
  // Computes the entry's state (by `Entry::setState`) or throws.
  std::function<void(Entry<V>&, Ref&)> build;
};

template <typename T>
constexpr bool equalityComparable = requires(const T& a, const T& b) { a == b; };

template <typename V>
bool sameValue(const std::optional<V>& a, const std::optional<V>& b) {
  if constexpr (equalityComparable<V>) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
  } else {
    return false;
  }
}

}  // namespace provider_detail

// An entry of the container, independent of its value type.
class EntryBase {
 public:
  EntryBase(ProviderContainer& container, provider_detail::ProviderId id, std::string name, Lifetime lifetime);
  virtual ~EntryBase();
  EntryBase(const EntryBase&) = delete;
  EntryBase& operator=(const EntryBase&) = delete;

  const std::string& name() const { return name_; }
  const provider_detail::ProviderId& id() const { return id_; }
  std::size_t listenerCount() const { return listenerCount_; }

 protected:
  friend class ProviderContainer;
  friend class Ref;
  template <typename V>
  friend class AsyncSink;

  // Builds the entry when it has not been built since its last invalidation.
  void ensureBuilt();
  // Forgets the current state; an observed entry is rebuilt at once, any other on its next read.
  void invalidate();
  void addDependency(EntryBase& dependency);
  bool observed() const { return listenerCount_ > 0 || !dependents_.empty(); }
  // After a change of state: rebuilds the entries that watch this one.
  void notifyDependents();
  void reportFailure(const std::exception_ptr& error);
  std::weak_ptr<void> aliveToken() const { return alive_; }
  bool isBuilding() const { return building_; }

  // Runs the definition; the typed entry records the outcome and says whether the state changed.
  virtual void runBuild(Ref& ref) = 0;
  virtual void beginBuild() = 0;
  virtual void endBuild() = 0;

  ProviderContainer& container_;

 private:
  void build();
  void runDisposers();

  provider_detail::ProviderId id_;
  std::string name_;
  Lifetime lifetime_;
  std::vector<EntryBase*> dependencies_;
  std::vector<EntryBase*> dependents_;
  std::vector<std::function<void()>> disposers_;
  // Replaced on every build and on disposal; late asynchronous results hold a weak copy.
  std::shared_ptr<int> alive_;
  std::size_t listenerCount_ = 0;
  bool stale_ = true;
  bool building_ = false;
  bool rebuildRequested_ = false;
};

// What a provider's build function sees of the container.
class Ref {
 public:
  explicit Ref(EntryBase& self) : self_(self) {}

  // The value of `provider`, rebuilding this entry whenever that value changes.
  template <typename P>
  typename P::Value watch(const P& provider);
  // The value of `provider`, without a dependency.
  template <typename P>
  typename P::Value read(const P& provider);
  // Runs before the next rebuild and on disposal.
  void onDispose(std::function<void()> disposer);
  // Rebuilds this entry (after the current build, when called during it).
  void invalidateSelf();
  ProviderContainer& container() { return self_.container_; }
  EventLoop* loop();
  // Expires when this build is superseded or the entry is disposed.
  std::weak_ptr<void> aliveToken() const { return self_.aliveToken(); }

 private:
  EntryBase& self_;
};

namespace provider_detail {

template <typename V>
class Entry final : public EntryBase {
 public:
  Entry(ProviderContainer& container, ProviderId id, std::shared_ptr<const Definition<V>> definition)
      : EntryBase(container, std::move(id), definition->name, definition->lifetime),
        definition_(std::move(definition)) {}

  using Listener = std::function<void(const V* previous, const V& next)>;
  using ErrorListener = std::function<void(const std::exception_ptr&)>;

  // The state; rethrows the build's failure.
  const V& value() {
    if (isBuilding()) throw std::logic_error("Provider " + name() + " depends on itself");
    ensureBuilt();
    if (error_) std::rethrow_exception(error_);
    if (!state_) throw std::logic_error("Provider " + name() + " was built without a value");
    return *state_;
  }
  const std::optional<V>& state() const { return state_; }

  // Sets the state and tells listeners and dependents when it changed. During a build the news
  // waits until the build ends, so that dependents never see a half-built entry.
  void setState(V next) {
    error_ = nullptr;
    if (inBuild_) {
      state_ = std::move(next);
      return;
    }
    std::optional<V> previous = std::move(state_);
    state_ = std::move(next);
    if (!sameValue(previous, state_)) announce(previous);
  }

  template <typename N>
  N* notifierAs() const {
    return static_cast<N*>(notifier_.get());
  }
  template <typename N>
  N* setNotifier(std::unique_ptr<N> notifier) {
    N* raw = notifier.get();
    notifier_ = std::shared_ptr<void>(notifier.release(), [](void* p) { delete static_cast<N*>(p); });
    return raw;
  }

  std::uint64_t addListener(Listener listener, ErrorListener onError) {
    const std::uint64_t id = ++lastListener_;
    listeners_.emplace(id, Item{std::move(listener), std::move(onError)});
    return id;
  }
  bool removeListener(std::uint64_t id) { return listeners_.erase(id) > 0; }
  // Calls one listener with the current state, as a first change.
  void fireCurrent(std::uint64_t id) {
    const auto found = listeners_.find(id);
    if (found == listeners_.end() || !state_) return;
    const V value = *state_;
    found->second.onChange(nullptr, value);
  }

 protected:
  void beginBuild() override {
    snapshot_ = state_;
    snapshotError_ = error_;
    inBuild_ = true;
  }
  void runBuild(Ref& ref) override {
    try {
      definition_->build(*this, ref);
    } catch (...) {
      state_.reset();
      error_ = std::current_exception();
    }
  }
  void endBuild() override {
    inBuild_ = false;
    std::optional<V> previous = std::move(snapshot_);
    snapshot_.reset();
    if (error_) {
      if (error_ != snapshotError_) {
        reportFailure(error_);
        announceError();
      }
      return;
    }
    if (!sameValue(previous, state_)) announce(previous);
  }

 private:
  struct Item {
    Listener onChange;
    ErrorListener onError;
  };

  // A listener may dispose or rebuild this entry; the rest then hear of it from the rebuild.
  void announce(const std::optional<V>& previous) {
    const std::weak_ptr<void> alive = aliveToken();
    if (state_) {
      for (const auto& listener : snapshotListeners()) {
        if (alive.expired()) return;
        const auto found = listeners_.find(listener);
        if (found == listeners_.end() || !state_) continue;
        const V next = *state_;  // a listener may change the state again
        found->second.onChange(previous ? &*previous : nullptr, next);
      }
    }
    if (!alive.expired()) notifyDependents();
  }
  void announceError() {
    const std::weak_ptr<void> alive = aliveToken();
    for (const auto& listener : snapshotListeners()) {
      if (alive.expired()) return;
      const auto found = listeners_.find(listener);
      if (found != listeners_.end() && found->second.onError) found->second.onError(error_);
    }
    if (!alive.expired()) notifyDependents();
  }
  std::vector<std::uint64_t> snapshotListeners() const {
    std::vector<std::uint64_t> ids;
    for (const auto& [id, item] : listeners_) ids.push_back(id);
    return ids;
  }

  std::shared_ptr<const Definition<V>> definition_;
  std::optional<V> state_;
  std::exception_ptr error_;
  std::optional<V> snapshot_;
  std::exception_ptr snapshotError_;
  bool inBuild_ = false;
  std::shared_ptr<void> notifier_;
  std::map<std::uint64_t, Item> listeners_;
  std::uint64_t lastListener_ = 0;
};

}  // namespace provider_detail

// Replaces a provider (or a whole family) in one container.
class Override {
 public:
  using Make = std::function<std::shared_ptr<const void>(const provider_detail::ProviderId&)>;
  Override(provider_detail::ProviderId target, bool wholeFamily, Make make)
      : target_(std::move(target)), wholeFamily_(wholeFamily), make_(std::move(make)) {}

 private:
  friend class ProviderContainer;
  provider_detail::ProviderId target_;
  bool wholeFamily_;
  Make make_;
};

// The common part of every provider: its identity and how its entry is built.
template <typename V>
class ProviderHandle {
 public:
  using Value = V;

  provider_detail::ProviderId id() const { return {origin_, key_}; }
  const std::string& name() const { return definition_->name; }
  const std::shared_ptr<const provider_detail::Definition<V>>& definition() const { return definition_; }

  // Gives this provider the identity of a family member (used by `Family`).
  void setIdentity(const void* origin, std::shared_ptr<const provider_detail::FamilyKey> key) {
    origin_ = origin;
    key_ = std::move(key);
  }

 protected:
  explicit ProviderHandle(std::shared_ptr<const provider_detail::Definition<V>> definition)
      : origin_(definition.get()), definition_(std::move(definition)) {}

  Override replaceWith(std::shared_ptr<const provider_detail::Definition<V>> replacement) const {
    return Override(id(), false, [replacement](const provider_detail::ProviderId&) { return replacement; });
  }

 private:
  const void* origin_;
  std::shared_ptr<const provider_detail::FamilyKey> key_;
  std::shared_ptr<const provider_detail::Definition<V>> definition_;
};

// A value computed from other entries.
template <typename T>
class Provider : public ProviderHandle<T> {
 public:
  using Build = std::function<T(Ref&)>;
  Provider(std::string name, Build build, Lifetime lifetime = Lifetime::autoDispose)
      : ProviderHandle<T>(makeDefinition(std::move(name), std::move(build), lifetime)) {}

  Override overrideWithValue(T value) const {
    return overrideWith([value](Ref&) { return value; });
  }
  Override overrideWith(Build build) const {
    return this->replaceWith(makeDefinition(this->name(), std::move(build), this->definition()->lifetime));
  }

 private:
  static std::shared_ptr<const provider_detail::Definition<T>> makeDefinition(std::string name, Build build,
                                                                              Lifetime lifetime) {
    auto definition = std::make_shared<provider_detail::Definition<T>>();
    definition->name = std::move(name);
    definition->lifetime = lifetime;
    definition->build = [build = std::move(build)](provider_detail::Entry<T>& entry, Ref& ref) {
      entry.setState(build(ref));
    };
    return definition;
  }
};

// The controller of a state: `build` gives the first state, the other members change it.
template <typename T>
class Notifier {
 public:
  using State = T;
  virtual ~Notifier() = default;

  virtual T build(Ref& ref) = 0;

  const T& state() const {
    if (!entry_->state()) throw std::logic_error("Notifier state read before build");
    return *entry_->state();
  }
  void setState(T next) { entry_->setState(std::move(next)); }
  bool hasState() const { return entry_->state().has_value(); }
  // Expires when the entry is disposed; asynchronous work checks it before it sets the state.
  std::weak_ptr<void> aliveToken() const { return alive_; }

 private:
  template <typename N>
  friend class NotifierProvider;
  provider_detail::Entry<T>* entry_ = nullptr;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

template <typename N>
class NotifierProvider : public ProviderHandle<typename N::State> {
 public:
  using State = typename N::State;
  using Factory = std::function<std::unique_ptr<N>()>;

  NotifierProvider(std::string name, Factory factory, Lifetime lifetime = Lifetime::autoDispose)
      : ProviderHandle<State>(makeDefinition(std::move(name), std::move(factory), lifetime)) {}
  NotifierProvider(std::string name, Lifetime lifetime = Lifetime::autoDispose)
      : NotifierProvider(std::move(name), [] { return std::make_unique<N>(); }, lifetime) {}

  // A notifier of `N` or of a class derived from it.
  Override overrideWith(Factory factory) const {
    return this->replaceWith(makeDefinition(this->name(), std::move(factory), this->definition()->lifetime));
  }

 private:
  static std::shared_ptr<const provider_detail::Definition<State>> makeDefinition(std::string name, Factory factory,
                                                                                  Lifetime lifetime) {
    auto definition = std::make_shared<provider_detail::Definition<State>>();
    definition->name = std::move(name);
    definition->lifetime = lifetime;
    definition->build = [factory = std::move(factory)](provider_detail::Entry<State>& entry, Ref& ref) {
      N* notifier = entry.template notifierAs<N>();
      if (notifier == nullptr) {
        notifier = entry.setNotifier(factory());
        static_cast<Notifier<State>*>(notifier)->entry_ = &entry;
      }
      entry.setState(notifier->build(ref));
    };
    return definition;
  }
};

// Completes an asynchronous entry; results that arrive after a rebuild or disposal are dropped.
template <typename T>
class AsyncSink {
 public:
  AsyncSink(provider_detail::Entry<AsyncValue<T>>& entry, std::weak_ptr<void> alive)
      : entry_(&entry), alive_(std::move(alive)) {}

  bool alive() const { return !alive_.expired(); }
  void data(T value) const {
    if (alive()) entry_->setState(AsyncValue<T>::data(std::move(value)));
  }
  void error(std::exception_ptr error) const {
    if (!alive()) return;
    const auto* current = entry_->state() ? &*entry_->state() : nullptr;
    auto next = AsyncValue<T>::error(error);
    entry_->setState(current ? next.copyWithPrevious(*current) : next);
    entry_->reportFailure(error);
  }

 private:
  provider_detail::Entry<AsyncValue<T>>* entry_;
  std::weak_ptr<void> alive_;
};

// A value that loads asynchronously: the entry is loading (keeping earlier data) until the build's
// work calls the sink.
template <typename T>
class AsyncProvider : public ProviderHandle<AsyncValue<T>> {
 public:
  using Build = std::function<void(Ref&, AsyncSink<T>)>;
  AsyncProvider(std::string name, Build build, Lifetime lifetime = Lifetime::autoDispose)
      : ProviderHandle<AsyncValue<T>>(makeDefinition(std::move(name), std::move(build), lifetime)) {}

  Override overrideWith(Build build) const {
    return this->replaceWith(makeDefinition(this->name(), std::move(build), this->definition()->lifetime));
  }
  Override overrideWithValue(T value) const {
    return overrideWith([value](Ref&, AsyncSink<T> sink) { sink.data(value); });
  }

 private:
  static std::shared_ptr<const provider_detail::Definition<AsyncValue<T>>> makeDefinition(std::string name,
                                                                                          Build build,
                                                                                          Lifetime lifetime) {
    auto definition = std::make_shared<provider_detail::Definition<AsyncValue<T>>>();
    definition->name = std::move(name);
    definition->lifetime = lifetime;
    definition->build = [build = std::move(build)](provider_detail::Entry<AsyncValue<T>>& entry, Ref& ref) {
      const auto& previous = entry.state();
      entry.setState(previous ? AsyncValue<T>::loading().copyWithPrevious(*previous) : AsyncValue<T>::loading());
      build(ref, AsyncSink<T>(entry, ref.aliveToken()));
    };
    return definition;
  }
};

// Providers keyed by a value object: `family(key)` names one entry per distinct key.
template <typename P, typename K>
class Family {
 public:
  using Make = std::function<P(const K&)>;
  explicit Family(Make make) : origin_(std::make_shared<int>(0)), make_(std::move(make)) {}

  P operator()(const K& key) const {
    P provider = make_(key);
    provider.setIdentity(origin_.get(), std::make_shared<provider_detail::TypedKey<K>>(key));
    return provider;
  }

  // Replaces every member of the family in one container.
  Override overrideWith(Make make) const {
    return Override(provider_detail::ProviderId{origin_.get(), nullptr}, true,
                    [make = std::move(make)](const provider_detail::ProviderId& id) -> std::shared_ptr<const void> {
                      const auto& key = static_cast<const provider_detail::TypedKey<K>&>(*id.key).key;
                      return make(key).definition();
                    });
  }

 private:
  std::shared_ptr<int> origin_;
  Make make_;
};

// A part of a provider's value: its listeners hear only of changes of that part.
template <typename P, typename R>
struct Selection {
  P provider;
  std::function<R(const typename P::Value&)> select;
};

template <typename P, typename F>
auto select(const P& provider, F selector) {
  using R = std::decay_t<std::invoke_result_t<F, const typename P::Value&>>;
  return Selection<P, R>{provider, std::function<R(const typename P::Value&)>(std::move(selector))};
}

class ProviderContainer {
 public:
  // `loop` (optional) receives the disposal of auto-disposed entries that were only read.
  explicit ProviderContainer(std::vector<Override> overrides = {}, ProviderObserver* observer = nullptr,
                             EventLoop* loop = nullptr);
  ~ProviderContainer();
  ProviderContainer(const ProviderContainer&) = delete;
  ProviderContainer& operator=(const ProviderContainer&) = delete;

  template <typename P>
  typename P::Value read(const P& provider) {
    auto& entry = entryFor(provider);
    typename P::Value value = entry.value();
    scheduleDisposalCheck(entry);
    return value;
  }

  // Calls `onChange` on every change of the value (and at once, when `fireImmediately`).
  template <typename P>
  Subscription listen(const P& provider,
                      std::function<void(const typename P::Value* previous, const typename P::Value& next)> onChange,
                      bool fireImmediately = false, std::function<void(const std::exception_ptr&)> onError = {}) {
    auto& entry = entryFor(provider);
    entry.ensureBuilt();
    const auto listener = entry.addListener(std::move(onChange), std::move(onError));
    ++entry.listenerCount_;
    if (fireImmediately) entry.fireCurrent(listener);
    return subscriptionFor(entry, listener);
  }

  template <typename P, typename R>
  Subscription listen(const Selection<P, R>& selection,
                      std::type_identity_t<std::function<void(const R* previous, const R& next)>> onChange,
                      bool fireImmediately = false) {
    auto last = std::make_shared<std::optional<R>>();
    auto select = selection.select;
    auto subscription = listen(
        selection.provider,
        [last, select, onChange](const typename P::Value*, const typename P::Value& next) {
          R selected = select(next);
          if (*last && provider_detail::sameValue(*last, std::optional<R>(selected))) return;
          std::optional<R> previous = std::exchange(*last, selected);
          onChange(previous ? &*previous : nullptr, selected);
        },
        false);
    auto& entry = entryFor(selection.provider);
    if (entry.state()) {
      *last = select(*entry.state());
      if (fireImmediately) onChange(nullptr, **last);
    }
    return subscription;
  }

  // The controller of a notifier entry (built on first use). Hold a listener while using the
  // controller of an auto-disposed entry.
  template <typename N>
  N& notifier(const NotifierProvider<N>& provider) {
    auto& entry = entryFor(provider);
    entry.ensureBuilt();
    N* notifier = entry.template notifierAs<N>();
    if (notifier == nullptr) entry.value();  // rethrows the failure of the build
    return *notifier;
  }

  template <typename P>
  void invalidate(const P& provider) {
    if (auto* entry = find(provider.id())) entry->invalidate();
  }
  template <typename P>
  typename P::Value refresh(const P& provider) {
    invalidate(provider);
    return read(provider);
  }
  template <typename P>
  bool exists(const P& provider) const {
    return find(provider.id()) != nullptr;
  }

  std::size_t entryCount() const { return live_.size(); }
  EventLoop* loop() const { return loop_; }
  ProviderObserver* observer() const { return observer_; }

 private:
  friend class EntryBase;
  friend class Ref;

  template <typename V>
  provider_detail::Entry<V>& entryFor(const ProviderHandle<V>& provider) {
    const auto id = provider.id();
    if (auto* existing = find(id)) return static_cast<provider_detail::Entry<V>&>(*existing);
    auto definition = provider.definition();
    if (auto replacement = overrideFor(id)) {
      definition = std::static_pointer_cast<const provider_detail::Definition<V>>(replacement);
    }
    auto entry = std::make_unique<provider_detail::Entry<V>>(*this, id, std::move(definition));
    auto& added = *entry;
    adopt(std::move(entry));
    return added;
  }

  EntryBase* find(const provider_detail::ProviderId& id) const;
  std::shared_ptr<const void> overrideFor(const provider_detail::ProviderId& id) const;
  void adopt(std::unique_ptr<EntryBase> entry);
  bool isLive(const EntryBase* entry) const { return live_.count(entry) > 0; }
  // Disposes an auto-disposed entry that nobody observes, and then what it alone kept alive.
  void maybeDispose(EntryBase* entry);
  void scheduleDisposalCheck(EntryBase& entry);

  template <typename V>
  Subscription subscriptionFor(provider_detail::Entry<V>& entry, std::uint64_t listener) {
    std::weak_ptr<int> alive = alive_;
    EntryBase* base = &entry;
    return Subscription([this, alive, base, &entry, listener] {
      if (alive.expired() || !isLive(base)) return;
      if (entry.removeListener(listener)) {
        --base->listenerCount_;
        maybeDispose(base);
      }
    });
  }

  std::vector<Override> overrides_;
  ProviderObserver* observer_;
  EventLoop* loop_;
  std::map<const void*, std::vector<std::unique_ptr<EntryBase>>> entries_;
  std::set<const EntryBase*> live_;
  std::vector<EntryBase*> creationOrder_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

template <typename P>
typename P::Value Ref::watch(const P& provider) {
  auto& entry = self_.container_.entryFor(provider);
  entry.ensureBuilt();
  self_.addDependency(entry);
  return entry.value();
}

template <typename P>
typename P::Value Ref::read(const P& provider) {
  return self_.container_.read(provider);
}

}  // namespace zedevid
