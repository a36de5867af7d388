#include "app/features/strategies/application/tour_strategy_choice.h"

#include <memory>

#include "app/core/state/core_providers.h"
#include "app/features/strategies/application/strategies_providers.h"

namespace zedevid {

namespace {
std::optional<std::string> firstIdOf(const StrategyList* list) {
  if (list == nullptr || list->items.empty()) return std::nullopt;
  return list->items.front().id();
}

struct Wait {
  std::function<void(std::optional<std::string>)> chosen;
  Subscription stream;
  std::optional<TimerId> timer;
  EventLoop* loop = nullptr;
  bool done = false;
};

void finish(const std::shared_ptr<Wait>& wait, std::optional<std::string> id) {
  if (wait->done) return;
  wait->done = true;
  if (wait->timer) wait->loop->cancel(*wait->timer);
  // The stream's listen ends on the next turn: this may run inside its own call.
  wait->loop->post([wait] { wait->stream.close(); });
  auto chosen = std::move(wait->chosen);
  chosen(std::move(id));
}
}  // namespace

void chooseTourStrategy(ProviderContainer& container, std::function<void(std::optional<std::string> id)> chosen) {
  const AsyncValue<StrategyList> now = container.read(activeStrategiesProvider);
  if (auto id = firstIdOf(now.valueOrNull())) return chosen(std::move(id));
  EventLoop* loop = container.read(eventLoopProvider);
  if (loop == nullptr) return chosen(std::nullopt);
  auto wait = std::make_shared<Wait>();
  wait->chosen = std::move(chosen);
  wait->loop = loop;
  const std::weak_ptr<Wait> weak = wait;
  wait->timer = loop->schedule(kTourStrategyListWait, [weak] {
    if (auto w = weak.lock()) {
      w->timer.reset();
      finish(w, std::nullopt);
    }
  });
  // The wait owns itself through the stream's listener until it ends.
  wait->stream = container.listen(
      myStrategiesStreamProvider,
      [wait](const AsyncValue<StrategyList>*, const AsyncValue<StrategyList>& next) {
        if (next.hasError()) return finish(wait, std::nullopt);
        if (next.isLoading()) return;
        if (const StrategyList* list = next.valueOrNull()) finish(wait, firstIdOf(list));
      },
      false, [wait](const std::exception_ptr&) { finish(wait, std::nullopt); });
}

}  // namespace zedevid
