#include "app/features/strategies/application/tour_strategy_choice.h"

#include <memory>

#include "app/core/state/core_providers.h"
#include "app/features/strategies/application/strategies_providers.h"

namespace zedevid {

namespace {
TourStrategyChoice choiceOf(const StrategyList& list) {
  if (list.items.empty()) return {TourStrategyChoice::Kind::createDefault, {}};
  return {TourStrategyChoice::Kind::existing, list.items.front().id()};
}

struct Wait {
  std::function<void(TourStrategyChoice)> chosen;
  Subscription stream;
  EventLoop* loop = nullptr;
  bool done = false;
};

void finish(const std::shared_ptr<Wait>& wait, TourStrategyChoice choice) {
  if (wait->done) return;
  wait->done = true;
  // The stream's listen ends on the next turn: this may run inside its own call.
  if (wait->loop != nullptr) {
    wait->loop->post([wait] { wait->stream.close(); });
  }
  auto chosen = std::move(wait->chosen);
  chosen(std::move(choice));
}
}  // namespace

void chooseTourStrategy(ProviderContainer& container, std::function<void(TourStrategyChoice)> chosen) {
  const AsyncValue<StrategyList> now = container.read(activeStrategiesProvider);
  if (const StrategyList* list = now.valueOrNull(); list != nullptr && !list->items.empty()) {
    return chosen(choiceOf(*list));
  }
  auto wait = std::make_shared<Wait>();
  wait->chosen = std::move(chosen);
  wait->loop = container.read(eventLoopProvider);
  // The wait owns itself through the stream's listener until it ends; a list the stream already
  // holds decides at once.
  Subscription stream = container.listen(
      myStrategiesStreamProvider,
      [wait](const AsyncValue<StrategyList>*, const AsyncValue<StrategyList>& next) {
        if (next.hasError()) return finish(wait, {});
        if (next.isLoading()) return;
        if (const StrategyList* list = next.valueOrNull()) finish(wait, choiceOf(*list));
      },
      true, [wait](const std::exception_ptr&) { finish(wait, {}); });
  if (wait->done) {
    stream.close();
  } else {
    wait->stream = std::move(stream);
  }
}

}  // namespace zedevid
