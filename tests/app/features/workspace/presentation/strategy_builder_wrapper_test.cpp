// The workspace's builder pane without a chart: the route's strategy gets an offline engine of the
// pane's own, refreshed in place when the strategy loads again, built anew for another id and
// released when the pane closes; a failed save of its trigger functions is told only while the
// pane shows. The editor is a stand-in that records the engine it was given.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "app/core/state/core_providers.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/workspace/presentation/workspace_side_panels.h"
#include "app/support/recording_builder_store.h"
#include "domain/engine/trade_controller.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

class StandInEditor final : public Screen {
 public:
  using Screen::Screen;
  void applyContext(const ScreenContext&) override {}
};

struct Made {
  std::string strategyId;
  bool readOnly = false;
  TradeController* engine = nullptr;
};

struct Pane {
  ManualEventLoop loop;
  std::shared_ptr<testing::RecordingBuilderStore> store = std::make_shared<testing::RecordingBuilderStore>();
  std::map<std::string, std::string> names = {{"s-1", "First"}, {"s-2", "Second"}};
  std::vector<Made> made;
  std::unique_ptr<ProviderContainer> container;
  QWidget window;
  StrategyBuilderWrapper* wrapper = nullptr;

  Pane() {
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        eventLoopProvider.overrideWithValue(static_cast<EventLoop*>(&loop)),
        strategyBuilderStoreProvider.overrideWithValue(std::static_pointer_cast<StrategyBuilderStore>(store)),
        offlineStrategyInitProvider.overrideWith([this](const std::string& id) {
          return Provider<AsyncValue<OfflineStrategyInit>>("offlineStrategyInitProvider", [this, id](Ref&) {
            StrategyByMarket::Fields fields;
            fields.id = id;
            fields.name = names[id];
            fields.recommendedMarkets = {"BTCUSDT"};
            return AsyncValue<OfflineStrategyInit>::data(OfflineStrategyInit{StrategyByMarket(std::move(fields)), {}});
          });
        })});
    wrapper = new StrategyBuilderWrapper(
        *container,
        [this](const std::string& id, bool readOnly, TradeController* engine, std::optional<Resolution>,
               QWidget* parent) -> Screen* {
          made.push_back({id, readOnly, engine});
          return new StandInEditor(parent);
        },
        std::string("s-1"), &window);
    window.resize(600, 700);
    wrapper->resize(600, 700);
    window.show();
  }
  void open(bool shown = true) {
    BrokerWorkspaceState state = BrokerWorkspaceState::empty(SupportedBroker::bybit, true);
    state.isStrategyBuilderVisible = shown;
    wrapper->follow(state);
  }
  std::vector<QString> failures() const {
    std::vector<QString> out;
    for (auto* bar : wrapper->findChildren<QLabel*>(QStringLiteral("builderSaveFailed"))) out.push_back(bar->text());
    return out;
  }
};

TEST(StrategyBuilderWrapper, TheRoutesStrategyGetsAnOfflineEngineRefreshedInPlaceAndRebuiltForAnotherId) {
  Pane p;
  p.open();
  const OfflineTradeBundle* bundle = p.wrapper->offlineBundle();
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->strategyId(), "s-1");
  ASSERT_EQ(p.made.size(), 1u);
  EXPECT_EQ(p.made[0].engine, &bundle->controller()) << "the editor works on the pane's engine";
  EXPECT_FALSE(p.made[0].readOnly);
  EXPECT_EQ(bundle->controller().broker(), SupportedBroker::bybit) << "without its own broker, the workspace's";

  // Loaded again: the same engine, the editor kept, the new strategy held.
  TradeController* engine = &bundle->controller();
  p.names["s-1"] = "First, renamed";
  p.container->invalidate(offlineStrategyInitProvider("s-1"));
  p.loop.runPending();
  ASSERT_EQ(p.wrapper->offlineBundle(), bundle);
  EXPECT_EQ(&p.wrapper->offlineBundle()->controller(), engine);
  EXPECT_EQ(bundle->strategy().name(), "First, renamed");
  EXPECT_EQ(p.made.size(), 1u);

  // Another id: that engine goes, a new one comes with a new editor.
  p.wrapper->setRouteStrategyId(std::string("s-2"));
  EXPECT_EQ(p.wrapper->offlineBundle(), nullptr);
  p.open();
  ASSERT_NE(p.wrapper->offlineBundle(), nullptr);
  EXPECT_EQ(p.wrapper->offlineBundle()->strategyId(), "s-2");
  ASSERT_EQ(p.made.size(), 2u);
  EXPECT_EQ(p.made[1].strategyId, "s-2");
  EXPECT_EQ(p.made[1].engine, &p.wrapper->offlineBundle()->controller());

  // Closed: the engine and the editor go.
  p.open(false);
  EXPECT_EQ(p.wrapper->offlineBundle(), nullptr);
  EXPECT_EQ(p.wrapper->editorEngine(), nullptr);
}

TEST(StrategyBuilderWrapper, AFailedTriggerSaveIsToldOnlyWhileThePaneShows) {
  Pane p;
  p.open();
  ASSERT_NE(p.wrapper->offlineBundle(), nullptr);
  const auto save = p.wrapper->offlineBundle()->controller().conditionParser().onSaveTriggerFunctions();
  ASSERT_TRUE(save);
  save("s-1", {});
  ASSERT_EQ(p.store->pending.size(), 1u);
  p.store->answer(false);
  ASSERT_EQ(p.failures().size(), 1u);
  EXPECT_TRUE(p.failures()[0].startsWith(QStringLiteral("Failed to save trigger functions: "))) << p.failures()[0].toStdString();

  // A save still running when the pane closes says nothing when it fails.
  save("s-1", {});
  ASSERT_EQ(p.store->pending.size(), 1u);
  p.open(false);
  p.store->answer(false);
  EXPECT_EQ(p.failures().size(), 1u);
}

}  // namespace
}  // namespace zedevid
