// Price alerts: one file per user, replaced whole; an alert fires once on the first candle that
// reaches it and stays triggered when the program starts again; another window's change is read.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/features/workspace/application/price_alert_store.h"
#include "domain/core/crypto.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

// Gives each test a directory of its own: the UUID in its name keeps parallel or repeated runs
// from reading one another's alerts. Declare it before the stores that use it, since locals are
// destroyed in reverse order and the folder must outlive them.
class AlertFolder {
 public:
  AlertFolder() : path_(std::filesystem::temp_directory_path() / ("zedevid-alerts-" + uuidV4())) {
    std::filesystem::create_directories(path_);
  }
  // remove_all takes the folder with whatever files the stores wrote into it.
  ~AlertFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TEST(PriceAlertStore, FiresOnceAndStaysTriggeredAfterRestart) {
  ManualEventLoop loop;
  AlertFolder folder;
  {
    // The inner scope destroys this store before the next is built, so what the second one knows
    // can only come from the folder.
    PriceAlertStore store(loop, folder.path());
    store.setUser(std::string("user-1"));
    // A target of 0 is refused and leaves nothing behind, which is why two alerts and not three
    // are counted after the restart.
    EXPECT_FALSE(store.add("BTCUSDT", 0.0, AlertTriggerCondition::crossesAbove, ""));
    ASSERT_TRUE(store.add("BTCUSDT", 65000.0, AlertTriggerCondition::crossesAbove, "take profit"));
    ASSERT_TRUE(store.add("BTCUSDT", 60000.0, AlertTriggerCondition::crossesBelow, ""));
    int fired = 0;
    store.setOnFired([&](const PriceAlertItem&) { ++fired; });
    // The prices are the candle's high, then its low: 64900 stays under 65000 and 64000 stays over
    // 60000, so neither alert is reached.
    EXPECT_TRUE(store.onCandle("BTCUSDT", 64900.0, 64000.0).empty());
    // This range would reach both targets, but the alerts belong to another market.
    EXPECT_TRUE(store.onCandle("ETHUSDT", 70000.0, 50000.0).empty());
    // The high of 65010 passes 65000, while the low of 64500 is still above 60000, so exactly one
    // alert comes back.
    const auto first = store.onCandle("BTCUSDT", 65010.0, 64500.0);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].note, "take profit");
    // 65500 is over the target again; the empty list and the unchanged count show that the
    // triggered mark stops a repeat.
    EXPECT_TRUE(store.onCandle("BTCUSDT", 65500.0, 64500.0).empty());
    EXPECT_EQ(fired, 1);
    ASSERT_TRUE(store.file().has_value());
    EXPECT_TRUE(std::filesystem::exists(*store.file()));
    // The temporary name must be gone once the write is done, leaving only the real file.
    EXPECT_FALSE(std::filesystem::exists(store.file()->string() + ".tmp"));
  }
  // The program starts again: the fired alert is still triggered and does not fire a second time.
  PriceAlertStore again(loop, folder.path());
  again.setUser(std::string("user-1"));
  const auto alerts = again.alertsFor("BTCUSDT");
  ASSERT_EQ(alerts.size(), 2u);
  int triggered = 0;
  for (const auto& a : alerts) triggered += a.triggered() ? 1 : 0;
  EXPECT_EQ(triggered, 1);
  // 66000 would fire the upper alert if its mark had been lost, and 64000 does not reach the lower
  // one at 60000.
  EXPECT_TRUE(again.onCandle("BTCUSDT", 66000.0, 64000.0).empty());
  // Another user has a file of their own.
  again.setUser(std::string("user-2"));
  EXPECT_TRUE(again.alerts().empty());
  // With no user the list is empty instead of keeping the last user's alerts.
  again.setUser(std::nullopt);
  EXPECT_TRUE(again.alerts().empty());
}

TEST(PriceAlertStore, ReadsAnotherWindowsChange) {
  ManualEventLoop loop;
  AlertFolder folder;
  // Two stores on one folder and one user stand for two windows; alerts pass between them only
  // through the file.
  PriceAlertStore one(loop, folder.path());
  PriceAlertStore two(loop, folder.path());
  one.setUser(std::string("user-1"));
  two.setUser(std::string("user-1"));
  int changes = 0;
  auto sub = two.onChanged().listen([&](const int&) { ++changes; });
  ASSERT_TRUE(one.add("EURUSD", 1.09, AlertTriggerCondition::crossesAbove, ""));
  two.reloadIfChanged();
  ASSERT_EQ(two.alertsFor("EURUSD").size(), 1u);
  // At least one, because the number of notices a reload sends is not part of what is tested.
  EXPECT_GE(changes, 1);
  // The fired alert is read from the file first: the second window does not fire it again.
  EXPECT_EQ(one.onCandle("EURUSD", 1.091, 1.085).size(), 1u);
  // 1.092 is over the target of 1.09 and no reload is called here, so onCandle has to pick up the
  // other store's trigger by itself.
  EXPECT_TRUE(two.onCandle("EURUSD", 1.092, 1.085).empty());
  two.remove(two.alertsFor("EURUSD")[0].id);
  one.reloadIfChanged();
  EXPECT_TRUE(one.alerts().empty());
}

TEST(PriceAlertStore, UnreadableRowsAreDropped) {
  // Of three rows, the negative target and the bare number 5 are skipped one by one; the good row
  // between them survives although it has no note.
  const auto alerts = priceAlertsFromText(R"({"alerts":[{"id":"a","epic":"X","target_price":-1},{"id":"b","epic":"X","target_price":2,"condition":"crossesBelow"},5]})");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].id, "b");
  // Text that is not JSON gives an empty list, not an exception.
  EXPECT_TRUE(priceAlertsFromText("not json").empty());
}

TEST(PriceAlertNotice, SaysTheMarketTheSideTheTargetAndTheNoteInEachLanguage) {
  struct Case {
    AlertTriggerCondition condition;
    double target;
    std::string note;
    Language language;
    std::string title, body;
  };
  // Between them the rows cover both signs, a body with and without a note, and number forms:
  // 65000 has no decimals, 0.0815 and 64000.5 keep theirs. The dash appears only when there is a
  // note to follow it.
  const Case cases[] = {
      {AlertTriggerCondition::crossesAbove, 65000, "", Language::en, "Price alert reached", "BTCUSDT ≥ 65000"},
      {AlertTriggerCondition::crossesBelow, 0.0815, "support", Language::fr, "Alerte de cours atteinte",
       "BTCUSDT ≤ 0.0815 — support"},
      {AlertTriggerCondition::crossesAbove, 64000.5, "", Language::ru, "Ценовое оповещение сработало", "BTCUSDT ≥ 64000.5"},
  };
  for (const auto& c : cases) {
    PriceAlertItem alert;
    alert.id = "a";
    alert.epic = "BTCUSDT";
    alert.condition = c.condition;
    alert.targetPrice = c.target;
    alert.note = c.note;
    const PriceAlertNotice notice = priceAlertNotice(alert, c.language);
    EXPECT_EQ(notice.title, c.title);
    EXPECT_EQ(notice.body, c.body);
  }
}

}  // namespace
}  // namespace zedevid
