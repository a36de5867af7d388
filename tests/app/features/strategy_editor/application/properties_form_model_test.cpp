// The properties form's autosave on the fake clock against a recording store: one write 400 ms
// after the last keystroke, a switch writing at once, leaving and another strategy flushing the
// pending save, the properties the form does not show kept, the refused texts (no write while a
// field error shows) in three languages, the decimal comma of French and Russian screens, and the
// controller's one-write-at-a-time queue that keeps only the newest waiting save, beside which a
// market list change is written on its own.

#include <gtest/gtest.h>

#include "app/core/state/core_providers.h"
#include "app/features/strategy_editor/application/properties_form_model.h"
#include "app/features/strategy_editor/application/strategy_properties_controller.h"
#include "app/features/strategy_editor/domain/properties_fields.h"
#include "app/support/recording_builder_store.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace properties_form_model_test {

using std::chrono::milliseconds;
using testing::RecordingBuilderStore;

StrategyByMarket strategy(std::string id, PositionSizingModel model = PositionSizingModel::fixedRiskFraction) {
  StrategyByMarket::Fields f;
  f.id = std::move(id);
  f.name = "Trend";
  f.recommendedMarkets = {"BTCUSDT"};
  StrategyProperties::Fields p;
  p.positionSizingModel = model;
  p.fallbackOrderSize = 7.5;
  p.pyramiding = 0;  // stored, never touched: it stays
  f.properties = StrategyProperties(p);
  return StrategyByMarket(f);
}

class PropertiesForm : public ::testing::Test {
 protected:
  PropertiesForm() {
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        eventLoopProvider.overrideWithValue(static_cast<EventLoop*>(&loop)),
        strategyBuilderStoreProvider.overrideWithValue(std::static_pointer_cast<StrategyBuilderStore>(store))});
    form = std::make_unique<PropertiesFormModel>(*container, loop);
    form->show(strategy("s1"));
  }
  ~PropertiesForm() override {
    form.reset();
    container.reset();
  }
  void type(const std::string& key, const std::string& text) {
    // One keystroke at a time, as the field reports them.
    std::string shown;
    for (char c : text) {
      shown += c;
      form->editText(key, shown);
    }
  }
  Json written(std::size_t i, const char* key) { return store->fieldWrites.at(i)["properties"][key]; }

  ManualEventLoop loop{DateTime::utc(2026, 12, 18, 9, 0)};
  std::shared_ptr<RecordingBuilderStore> store = std::make_shared<RecordingBuilderStore>();
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<PropertiesFormModel> form;
};

TEST_F(PropertiesForm, FiveKeystrokesAHundredMillisecondsApartWriteOnceFourHundredAfterTheLast) {
  for (const char* text : {"2", "25", "250", "2500", "25000"}) {
    form->editText("initial_capital", text);
    loop.advance(milliseconds(100));
  }
  loop.advance(milliseconds(299));  // 399 ms after the last key
  EXPECT_TRUE(store->fieldWrites.empty());
  loop.advance(milliseconds(1));
  ASSERT_EQ(store->fieldWrites.size(), 1u);
  EXPECT_EQ(written(0, "initial_capital"), 25000.0);
  EXPECT_EQ(store->fieldWrites[0]["name"], "Trend");
  EXPECT_EQ(store->fieldWrites[0]["contract_size"], 10.0);
  // Unshown properties are written back as stored; an untouched pyramiding of 0 is not judged.
  EXPECT_EQ(written(0, "fallback_order_size"), 7.5);
  EXPECT_EQ(written(0, "pyramiding"), 0);
}

TEST_F(PropertiesForm, ASwitchDuringTypingWritesAtOnceAndTheTimerWritesAgain) {
  form->editText("name", "Trend 2");
  loop.advance(milliseconds(200));
  form->setFlag("hedging_enabled", true);
  ASSERT_EQ(store->fieldWrites.size(), 1u);
  EXPECT_EQ(written(0, "hedging_enabled"), true);
  store->answer(true);
  loop.advance(milliseconds(200));
  ASSERT_EQ(store->fieldWrites.size(), 2u);
  EXPECT_EQ(store->fieldWrites[1]["name"], "Trend 2");
  EXPECT_EQ(written(1, "hedging_enabled"), true);
}

TEST_F(PropertiesForm, LeavingOrAnotherStrategyWritesThePendingSaveAtOnce) {
  form->editText("slippage", "5");
  loop.advance(milliseconds(100));
  form->show(strategy("s2"));
  ASSERT_EQ(store->fieldWrites.size(), 1u);
  EXPECT_EQ(store->calls.back(), "updateStrategyByMarketByFields s1");
  EXPECT_EQ(written(0, "slippage"), 5);
  EXPECT_EQ(form->text("slippage"), "2");  // the new strategy's own value
  store->answer(true);

  form->editText("slippage", "6");
  loop.advance(milliseconds(100));
  form.reset();
  ASSERT_EQ(store->fieldWrites.size(), 2u);
  EXPECT_EQ(store->calls.back(), "updateStrategyByMarketByFields s2");
  loop.advance(milliseconds(1000));
  EXPECT_EQ(store->fieldWrites.size(), 2u);
}

TEST_F(PropertiesForm, RefusedTextsShowTheirMessageInEachLanguageAndWriteNothing) {
  struct Case {
    const char* key;
    const char* text;
    const char* en;
  };
  const std::vector<Case> cases{
      {"initial_capital", "abc", "Enter a number"},
      {"initial_capital", "", "Enter a number"},
      {"initial_capital", "-5", "Enter a value greater than 0"},
      {"margin_long", "0", "Enter a value greater than 0"},
      {"pyramiding", "0.5", "Enter a whole number"},
      {"pyramiding", "0", "Enter a value of at least 1"},
      {"walk_forward_window_size", "250.5", "Enter a whole number"},
      {"initial_capital", "1,5", "Enter a number"},
  };
  for (const Case& c : cases) {
    form->setLanguage(Language::en);
    form->editText(c.key, c.text);
    EXPECT_EQ(form->error(c.key).value_or("(none)"), c.en) << c.key << " " << c.text;
    for (Language l : {Language::fr, Language::ru}) {
      form->setLanguage(l);
      const auto message = form->error(c.key);
      if (std::string(c.text) == "1,5") {
        EXPECT_EQ(message, std::nullopt);  // a number on these screens
        continue;
      }
      ASSERT_TRUE(message.has_value()) << c.key << " " << c.text;
      EXPECT_NE(*message, c.en);
    }
    form->setLanguage(Language::en);
    loop.advance(milliseconds(1000));
    EXPECT_TRUE(store->fieldWrites.empty()) << c.key << " " << c.text;
    form->editText(c.key, "10");
    loop.advance(milliseconds(1000));
    store->answerAll(true);
    store->fieldWrites.clear();
  }
  EXPECT_EQ(propertyFieldError("1,5", PropertyFieldRule::positiveDecimal, Language::fr), std::nullopt);
  EXPECT_EQ(propertyFieldError("abc", PropertyFieldRule::decimal, Language::fr), std::optional<std::string>("Saisissez un nombre"));
  EXPECT_EQ(propertyFieldError("abc", PropertyFieldRule::decimal, Language::ru), std::optional<std::string>("Введите число"));
}

TEST_F(PropertiesForm, AFrenchScreenSavesADecimalComma) {
  form->setLanguage(Language::fr);
  form->editText("default_order_size", "1,5");
  form->editText("trailing_stop_distance", "");
  loop.advance(milliseconds(400));
  ASSERT_EQ(store->fieldWrites.size(), 1u);
  EXPECT_EQ(written(0, "default_order_size"), 1.5);
  EXPECT_EQ(store->fieldWrites[0]["contract_size"], 1.5);
  EXPECT_TRUE(written(0, "trailing_stop_distance").is_null());
}

TEST_F(PropertiesForm, OneWriteAtATimeAndOnlyTheNewestWaits) {
  form->setChoice("base_currency", "EUR");
  form->setChoice("base_currency", "GBP");
  form->setChoice("base_currency", "JPY");
  EXPECT_EQ(store->fieldWrites.size(), 1u);
  EXPECT_EQ(container->read(strategyPropertiesControllerProvider).kind, PropertiesSaveState::Kind::saving);
  store->answer(false);  // the first fails; the newest waiting one still goes
  ASSERT_EQ(store->fieldWrites.size(), 2u);
  EXPECT_EQ(written(1, "base_currency"), "JPY");
  EXPECT_EQ(container->read(strategyPropertiesControllerProvider).kind, PropertiesSaveState::Kind::saving);
  store->answer(true);
  EXPECT_EQ(container->read(strategyPropertiesControllerProvider).kind, PropertiesSaveState::Kind::idle);
  form->setChoice("base_currency", "USD");
  store->answer(false);
  EXPECT_EQ(container->read(strategyPropertiesControllerProvider).kind, PropertiesSaveState::Kind::failed);
}

TEST_F(PropertiesForm, AMarketListIsWrittenWithItsPrimaryMarketAndNeverTakesAWaitingSavesPlace) {
  auto& controller = container->notifier(strategyPropertiesControllerProvider);
  struct Case {
    std::vector<std::string> markets;
    const char* epic;
  };
  // Adding, removing the first (the next one becomes primary) and removing the last.
  const std::vector<Case> cases{{{"BTCUSDT", "ETHUSDT"}, "BTCUSDT"}, {{"ETHUSDT"}, "ETHUSDT"}, {{}, ""}};
  std::vector<std::string> previous{"BTCUSDT"};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    controller.updateRecommendedMarkets(cases[i].markets, previous, "s1");
    ASSERT_EQ(store->fieldWrites.size(), i + 1);
    const Json& columns = store->fieldWrites.back();
    EXPECT_EQ(columns.size(), 2u) << columns.dump();
    EXPECT_EQ(columns["recommended_markets"], Json(cases[i].markets));
    EXPECT_EQ(columns["epic"], cases[i].epic);
    store->answer(true);
    previous = cases[i].markets;
  }
  EXPECT_EQ(container->read(strategyPropertiesControllerProvider).kind, PropertiesSaveState::Kind::idle);

  // A form save runs and another waits: the market write goes beside them and replaces neither.
  store->fieldWrites.clear();
  form->setChoice("base_currency", "EUR");
  form->setChoice("base_currency", "GBP");
  controller.updateRecommendedMarkets({"BTCUSDT"}, {}, "s1");
  ASSERT_EQ(store->fieldWrites.size(), 2u);
  EXPECT_EQ(store->fieldWrites[1]["recommended_markets"], Json(std::vector<std::string>{"BTCUSDT"}));
  store->answer(true);  // the first form save: the waiting one goes next
  ASSERT_EQ(store->fieldWrites.size(), 3u);
  EXPECT_EQ(written(2, "base_currency"), "GBP");
  store->answer(false);  // the market write fails
  EXPECT_EQ(container->read(strategyPropertiesControllerProvider).kind, PropertiesSaveState::Kind::saving);
  store->answer(true);
  // The state tells the last write's outcome once all have settled (the chips show the stored list).
  EXPECT_EQ(container->read(strategyPropertiesControllerProvider).kind, PropertiesSaveState::Kind::idle);
  controller.updateRecommendedMarkets({}, {"BTCUSDT"}, "s1");
  store->answer(false);
  EXPECT_EQ(container->read(strategyPropertiesControllerProvider).kind, PropertiesSaveState::Kind::failed);
}

}  // namespace properties_form_model_test
}  // namespace zedevid
