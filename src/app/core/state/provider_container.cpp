/*
 * Keeps the graph of entries that watch one another and carries out its builds, invalidations and
 * disposals. A build records what it watches through Ref; a change of state then invalidates the
 * dependents, and those that are observed rebuild at once. The links are raw pointers in both
 * directions, so loops over them check isLive before following one.
 */
#include "app/core/state/provider_container.h"

#include <algorithm>

#include "domain/core/event_loop.h"

namespace zedevid {

namespace {

void eraseOne(std::vector<EntryBase*>& list, const EntryBase* item) {
  const auto found = std::find(list.begin(), list.end(), item);
  if (found != list.end()) list.erase(found);
}

bool holds(const std::vector<EntryBase*>& list, const EntryBase* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

EntryBase::EntryBase(ProviderContainer& container, provider_detail::ProviderId id, std::string name,
                     Lifetime lifetime)
    : container_(container),
      id_(std::move(id)),
      name_(std::move(name)),
      lifetime_(lifetime),
      alive_(std::make_shared<int>(0)) {}

EntryBase::~EntryBase() = default;

void EntryBase::ensureBuilt() {
  if (stale_ && !building_) build();
}

void EntryBase::build() {
  runDisposers();
  alive_ = std::make_shared<int>(0);
  // The old links stay in the dependencies' dependents_ during the build, so none is disposed
  // midway. If the last build watched A and B and this one watches B and C, only A is unlinked
  // below.
  std::vector<EntryBase*> previousDependencies = std::move(dependencies_);
  dependencies_.clear();
  building_ = true;
  stale_ = false;
  rebuildRequested_ = false;
  beginBuild();
  {
    Ref ref(*this);
    runBuild(ref);
  }
  // Cleared before endBuild announces the change, because a listener may read this entry and
  // value() throws while it is building.
  building_ = false;
  // Dependencies that this build no longer watches may now be unused.
  for (EntryBase* dependency : previousDependencies) {
    if (holds(dependencies_, dependency) || !container_.isLive(dependency)) continue;
    eraseOne(dependency->dependents_, this);
    container_.maybeDispose(dependency);
  }
  endBuild();
  if (rebuildRequested_) invalidate();
}

void EntryBase::invalidate() {
  if (building_) {
    // Only noted here; however many requests arrive during one build, its end makes a single
    // invalidation of them.
    rebuildRequested_ = true;
    return;
  }
  stale_ = true;
  runDisposers();
  alive_ = std::make_shared<int>(0);
  if (observed()) build();
}

void EntryBase::addDependency(EntryBase& dependency) {
  if (holds(dependencies_, &dependency)) return;
  dependencies_.push_back(&dependency);
  if (!holds(dependency.dependents_, this)) dependency.dependents_.push_back(this);
}

void EntryBase::notifyDependents() {
  // A copy, since each rebuild may edit dependents_; an earlier rebuild may also dispose a later
  // dependent.
  const std::vector<EntryBase*> dependents = dependents_;
  for (EntryBase* dependent : dependents) {
    if (container_.isLive(dependent)) dependent->invalidate();
  }
}

void EntryBase::reportFailure(const std::exception_ptr& error) {
  if (auto* observer = container_.observer()) observer->providerDidFail(name_, error);
}

void EntryBase::runDisposers() {
  // Moved out first, so each disposer runs once even when invalidate and then build both come
  // here.
  auto disposers = std::move(disposers_);
  disposers_.clear();
  for (auto& disposer : disposers) disposer();
}

EventLoop* Ref::loop() { return self_.container_.loop(); }

void Ref::onDispose(std::function<void()> disposer) { self_.disposers_.push_back(std::move(disposer)); }

void Ref::invalidateSelf() { self_.invalidate(); }

ProviderContainer::ProviderContainer(std::vector<Override> overrides, ProviderObserver* observer, EventLoop* loop)
    : overrides_(std::move(overrides)), observer_(observer), loop_(loop) {}

ProviderContainer::~ProviderContainer() {
  // Expires first, so subscriptions and posted disposal checks that outlive the container do
  // nothing.
  alive_.reset();
  for (auto it = creationOrder_.rbegin(); it != creationOrder_.rend(); ++it) (*it)->runDisposers();
  live_.clear();
  creationOrder_.clear();
  entries_.clear();
}

EntryBase* ProviderContainer::find(const provider_detail::ProviderId& id) const {
  const auto found = entries_.find(id.origin);
  if (found == entries_.end()) return nullptr;
  for (const auto& entry : found->second) {
    if (entry->id().matches(id)) return entry.get();
  }
  return nullptr;
}

std::shared_ptr<const void> ProviderContainer::overrideFor(const provider_detail::ProviderId& id) const {
  // An override of one exact provider beats a whole-family one, whatever their order in the list;
  // within each kind the first match wins.
  for (const auto& replacement : overrides_) {
    if (!replacement.wholeFamily_ && replacement.target_.matches(id)) return replacement.make_(id);
  }
  for (const auto& replacement : overrides_) {
    if (replacement.wholeFamily_ && id.key && replacement.target_.origin == id.origin) return replacement.make_(id);
  }
  return nullptr;
}

void ProviderContainer::adopt(std::unique_ptr<EntryBase> entry) {
  EntryBase* raw = entry.get();
  entries_[raw->id().origin].push_back(std::move(entry));
  live_.insert(raw);
  creationOrder_.push_back(raw);
  if (observer_) observer_->didAddProvider(raw->name());
}

void ProviderContainer::maybeDispose(EntryBase* entry) {
  if (!isLive(entry) || entry->lifetime_ == Lifetime::keepAlive || entry->observed() || entry->building_) return;
  entry->runDisposers();
  entry->alive_.reset();
  // Copied, like the name below, because erasing from the bucket frees the entry.
  const std::vector<EntryBase*> dependencies = entry->dependencies_;
  for (EntryBase* dependency : dependencies) {
    if (isLive(dependency)) eraseOne(dependency->dependents_, entry);
  }
  const std::string name = entry->name();
  live_.erase(entry);
  eraseOne(creationOrder_, entry);
  auto& bucket = entries_[entry->id().origin];
  bucket.erase(std::remove_if(bucket.begin(), bucket.end(), [entry](const auto& e) { return e.get() == entry; }),
               bucket.end());
  if (observer_) observer_->didDisposeProvider(name);
  // Disposal runs down the chain: if A alone watched B and B alone watched C, all three go, but a
  // keepAlive B stops it there.
  for (EntryBase* dependency : dependencies) maybeDispose(dependency);
}

void ProviderContainer::scheduleDisposalCheck(EntryBase& entry) {
  if (entry.lifetime_ != Lifetime::autoDispose || entry.observed() || loop_ == nullptr) return;
  std::weak_ptr<int> alive = alive_;
  // Posted so that the caller can still listen after a read. The entry is looked up again by id,
  // since it may be gone by then.
  loop_->post([this, alive, id = entry.id()] {
    if (alive.expired()) return;
    if (auto* found = find(id)) maybeDispose(found);
  });
}

}  // namespace zedevid
