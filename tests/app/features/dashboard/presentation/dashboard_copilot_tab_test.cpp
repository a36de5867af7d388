// The copilot tab offscreen over scripted ports: templates go into the conversation unless it is
// busy, the resources say what the store wrote (never a success with nothing written), the pace
// prompt follows switching the pace on, and a strategy without a known broker asks for one.

#include "app/features/dashboard/presentation/dashboard_copilot_tab.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "app/core/widgets/qt_text.h"

namespace zedevid::dashboard_copilot_tab_test {
namespace {

// Runs the real copilot tab over a Fixture whose lambdas play its ports: strategies come from a
// vector, while prompts, profile writes, attachments and routes are recorded in others. A test
// fills the fixture, calls open(), clicks widgets found by object name or calls the chat's
// captured callback, and then reads the records and the message label. The ports answer inside the
// call, so results can be checked straight after a click.
StrategyByMarket running(const std::string& id, std::optional<AiManagerProfile> ai,
                         std::optional<SupportedBroker> broker = std::nullopt, std::string epic = "XAUUSD") {
  StrategyByMarket::Fields f;
  f.id = id;
  f.name = "Strategy " + id;
  f.status = StrategyStatus::running;
  f.aiManager = std::move(ai);
  f.broker = broker;
  f.recommendedMarkets = {std::move(epic)};
  return StrategyByMarket(std::move(f));
}

// Leaves isAiPaceEnabled at its default, which the pace test relies on to find the switch on. The
// provider is the text the monitoring list shows in capitals.
AiManagerProfile enabledProfile() {
  AiManagerProfile::Fields f;
  f.isEnabled = true;
  f.provider = "gpt-4o";
  return AiManagerProfile(f);
}

// Takes the chat's place in the layout and ignores the language, so the texts a test reads come
// from the tab itself.
class ChatStub : public Screen {
 public:
  using Screen::Screen;
  void applyContext(const ScreenContext&) override {}
};

// The lambdas capture this, so a fixture must stay where it was built: a moved one would leave the
// tab calling into the old object. They read busy, mine and workspace at the time of the call, so
// a test may change these after open().
struct Fixture {
  Fixture() {
    DashboardCopilotDeps deps;
    // Keeps the callback the tab gives its chat, so a test can ask for a strategy to be opened as
    // the chat would. The stub belongs to its Qt parent, which deletes it.
    deps.chat = [this](QWidget* parent, std::function<void(const std::string&)> open) -> Screen* {
      openFromChat = std::move(open);
      return new ChatStub(parent);
    };
    deps.send = [this](const std::string& prompt) { sent.push_back(prompt); };
    deps.chatBusy = [this] { return busy; };
    deps.resources.myStrategies = [this](std::function<void(Outcome<std::vector<StrategyByMarket>>)> done) {
      // Answers at once with what mine holds now, so tests that check the tab's first state fill
      // mine before open().
      done(Outcome<std::vector<StrategyByMarket>>::success(mine));
    };
    deps.resources.writeProfile = [this](const std::string& id, const Json&, std::function<void(std::optional<std::string>)> done) {
      // Only the id is recorded; the JSON is not looked at. The empty optional answered below
      // means the write had no error, and the tab counts it as an updated strategy.
      writes.push_back(id);
      done(std::nullopt);
    };
    deps.fullStrategy = [this](const std::string& id, std::function<void(std::optional<StrategyByMarket>)> done) {
      for (const auto& s : mine) {
        // Returning here keeps the callback to a single call; falling through would answer a
        // second time with nothing.
        if (s.id() == id) return done(s);
      }
      done(std::nullopt);
    };
    deps.attach = [this](const std::string& epic, const std::string& id) { attached.emplace_back(epic, id); };
    deps.workspaceBroker = [this] { return workspace; };
    // No broker is linked, yet the broker choice must still offer IG Group in the last test.
    deps.linkedBrokers = [] { return std::vector<SupportedBroker>{}; };
    deps.go = [this](const std::string& to) { visited.push_back(to); };
    // The local deps hides the member of the same name, hence the explicit this.
    this->deps = std::move(deps);
  }
  DashboardCopilotTab& open() {
    tab = std::make_unique<DashboardCopilotTab>(deps);
    tab->resize(1400, 800);
    tab->show();
    return *tab;
  }
  // Gives an empty string unless the label is showing, so a text left in a hidden label does not
  // count as a message.
  QString message() const {
    auto* label = tab->findChild<QLabel*>(QStringLiteral("copilotMessage"));
    return label != nullptr && label->isVisibleTo(tab.get()) ? label->text() : QString();
  }

  DashboardCopilotDeps deps;
  std::unique_ptr<DashboardCopilotTab> tab;
  std::function<void(const std::string&)> openFromChat;
  std::vector<StrategyByMarket> mine;
  std::vector<std::string> sent, writes, visited;
  std::vector<std::pair<std::string, std::string>> attached;
  std::optional<SupportedBroker> workspace;
  bool busy = false;
};

TEST(DashboardCopilotTab, TemplatesGoIntoTheConversationInTheTabsLanguageUnlessItIsBusy) {
  Fixture f;
  DashboardCopilotTab& tab = f.open();
  auto* trend = tab.findChild<QPushButton*>(QStringLiteral("copilotTemplate0"));
  // Stops the test here, since a mouse click on a null widget would crash instead of failing.
  ASSERT_NE(trend, nullptr);
  QTest::mouseClick(trend, Qt::LeftButton);
  ASSERT_EQ(f.sent.size(), 1u);
  EXPECT_EQ(f.sent[0], "Create a Trend Following strategy on Bitcoin using EMA(20) crossing above EMA(50) with an "
                       "ATR(14) stop loss.");
  EXPECT_EQ(f.message(), QStringLiteral("Template prompt sent to Copilot!"));

  // Set after the tab was opened: the tab has to ask again at the click, not remember an earlier
  // answer.
  f.busy = true;
  QTest::mouseClick(tab.findChild<QPushButton*>(QStringLiteral("copilotTemplate1")), Qt::LeftButton);
  EXPECT_EQ(f.sent.size(), 1u) << "a template while an answer is awaited is dropped";

  f.busy = false;
  ScreenContext french;
  french.language = Language::fr;
  // The language changes on an open tab, and the next template must already use it.
  tab.applyContext(french);
  QTest::mouseClick(tab.findChild<QPushButton*>(QStringLiteral("copilotTemplate2")), Qt::LeftButton);
  ASSERT_EQ(f.sent.size(), 2u);
  EXPECT_NE(f.sent[1].find("retour à la moyenne"), std::string::npos) << f.sent[1];
}

TEST(DashboardCopilotTab, ResourcesSayWhatTheStoreWroteAndThePaceOnAsksTheCopilotToWatch) {
  // One row of the switch-off table; writes counts the profiles written, not the running
  // strategies.
  struct Case {
    const char* name;
    std::vector<StrategyByMarket> mine;
    bool paceOn;          // the switch after the click
    std::size_t writes;
    const char* message;
    bool prompt;
  };
  const std::vector<Case> cases = {
      {"nothing runs", {}, false, 0, "Nothing was changed: none of your strategies is running.", false},
      {"none has an AI manager", {running("a", std::nullopt)}, false, 0,
       "Nothing was changed: no running strategy has an AI manager.", false},
      {"two written, one left alone",
       {running("a", enabledProfile()), running("b", std::nullopt), running("c", enabledProfile())}, false, 2,
       "Copilot configuration updated for 2 of 3 running strategies (1 without an AI manager left alone)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case, so writes and prompts of an earlier one are not counted.
    Fixture f;
    f.mine = c.mine;
    DashboardCopilotTab& tab = f.open();
    auto* pace = tab.findChild<QCheckBox*>(QStringLiteral("copilotPace"));
    ASSERT_NE(pace, nullptr);
    // Every profile here lets the AI set the pace, and none-at-all shows on: the click switches it off.
    ASSERT_TRUE(pace->isChecked());
    QTest::mouseClick(pace, Qt::LeftButton);
    // Strategies without an AI manager are skipped: of a, b and c only a and c are written, giving
    // 2 writes for 3 running.
    EXPECT_EQ(f.writes.size(), c.writes);
    EXPECT_EQ(f.message(), QString::fromUtf8(c.message));
    EXPECT_TRUE(f.sent.empty()) << "switching the pace off sends nothing";
  }

  // Switched on, the copilot is asked to watch even though nothing was written.
  Fixture f;
  AiManagerProfile::Fields off;
  // With the pace off in the only profile the switch starts unchecked, so the click turns it on.
  off.isAiPaceEnabled = false;
  f.mine = {running("a", AiManagerProfile(off))};
  DashboardCopilotTab& tab = f.open();
  auto* pace = tab.findChild<QCheckBox*>(QStringLiteral("copilotPace"));
  ASSERT_FALSE(pace->isChecked());
  QTest::mouseClick(pace, Qt::LeftButton);
  EXPECT_EQ(f.writes, std::vector<std::string>{"a"});
  ASSERT_EQ(f.sent.size(), 1u);
  // With start position 0, rfind can match only at the very beginning, so this is a prefix check.
  EXPECT_EQ(f.sent[0].rfind("I have just enabled AI Pace Determination.", 0), 0u);
}

TEST(DashboardCopilotTab, LiveMonitoringListsFiveRunningStrategiesWithTheModelOfEnabledManagers) {
  Fixture f;
  // Seven run but five are listed, and only the first has an enabled manager. The explicit
  // std::optional gives the conditional a type that std::nullopt converts to.
  for (int i = 0; i < 7; ++i) f.mine.push_back(running(std::to_string(i), i == 0 ? std::optional(enabledProfile()) : std::nullopt));
  DashboardCopilotTab& tab = f.open();
  const auto items = tab.findChildren<QLabel*>(QStringLiteral("copilotMonitoringItem"));
  ASSERT_EQ(items.size(), 5);
  EXPECT_TRUE(items[0]->text().contains(QStringLiteral("[GPT-4O]"))) << toStd(items[0]->text());
  EXPECT_FALSE(items[1]->text().contains(QStringLiteral("["))) << toStd(items[1]->text());
}

TEST(DashboardCopilotTab, ThreeColumnsOnADesktopAndOneColumnChatFirstWhenNarrow) {
  Fixture f;
  DashboardCopilotTab& tab = f.open();
  // Positions are mapped to the tab's own coordinates, so columns with different parents can be
  // compared. A missing widget gives an empty rectangle, whose zero size then fails the checks
  // below.
  auto at = [&](const char* name) {
    auto* w = tab.findChild<QWidget*>(QString::fromLatin1(name));
    return w != nullptr ? QRect(w->mapTo(&tab, QPoint(0, 0)), w->size()) : QRect();
  };
  struct Case {
    int width;
    bool columns;
  };
  // 1100: a desktop width where the chat and two full side columns do not fit side by side; the
  // side columns give way.
  for (const Case c : {Case{1400, true}, Case{900, false}, Case{500, false}, Case{1280, true}, Case{1100, true}}) {
    SCOPED_TRACE(c.width);
    // The same tab is resized through all widths, from columns to stacked and back, so a layout
    // that does not undo the previous arrangement fails.
    tab.resize(c.width, 800);
    // Handling one layout event can post another, so a single round may leave old geometry.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    const QRect history = at("copilotHistoryColumn"), chat = at("copilotChatColumn"), resources = at("copilotResourcesColumn");
    // Nothing is cut at the side: the page never scrolls sideways.
    auto* page = tab.findChild<QScrollArea*>(QStringLiteral("copilotPage"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->horizontalScrollBar()->maximum(), 0);
    if (c.columns) {
      // Both side columns have the same width: the full 300 from 1280 up, and at 1100 anything
      // from 220 to 300, leaving the rest to the chat.
      EXPECT_EQ(history.width(), resources.width());
      EXPECT_GE(history.width(), 220);
      EXPECT_LE(history.width(), 300);
      if (c.width >= 1280) EXPECT_EQ(history.width(), 300);
      EXPECT_LT(history.right(), chat.left());
      EXPECT_LT(chat.right(), resources.left());
    } else {
      // Stacked from top to bottom: chat at a fixed 550, resources, history. At a width of 500 the
      // history must be wider than 250, so it is no longer a side column.
      EXPECT_EQ(chat.height(), 550);
      EXPECT_LT(chat.bottom(), resources.top());
      EXPECT_LT(resources.bottom(), history.top());
      EXPECT_GT(history.width(), c.width / 2);
    }
  }
}

TEST(DashboardCopilotTab, AStrategyWithoutAKnownBrokerAsksForOneInsteadOfOpeningADefault) {
  Fixture f;
  // Both trade XAUUSD and only one has a broker, so the market cannot be what decides it.
  f.mine = {running("own", std::nullopt, SupportedBroker::bybit, "XAUUSD"), running("unknown", std::nullopt)};
  DashboardCopilotTab& tab = f.open();
  // Set only if the tab built its chat through the port; calling an empty std::function would
  // throw.
  ASSERT_TRUE(f.openFromChat);
  auto* choice = tab.findChild<QWidget*>(QStringLiteral("copilotBrokerChoice"));
  ASSERT_NE(choice, nullptr);

  f.openFromChat("own");
  ASSERT_EQ(f.visited.size(), 1u);
  // The question mark in the prefix makes sure the whole broker segment is matched.
  EXPECT_EQ(f.visited[0].rfind("/broker-workspace/bybit?", 0), 0u) << f.visited[0];
  EXPECT_FALSE(choice->isVisibleTo(&tab));

  f.openFromChat("unknown");
  EXPECT_EQ(f.visited.size(), 1u) << "nothing opens until a broker is chosen";
  ASSERT_TRUE(choice->isVisibleTo(&tab));
  auto* ig = tab.findChild<QPushButton*>(QStringLiteral("copilotBroker_igGroup"));
  ASSERT_NE(ig, nullptr);
  // The click carries no strategy: the tab has to remember "unknown" from the request that brought
  // up the choice.
  QTest::mouseClick(ig, Qt::LeftButton);
  ASSERT_EQ(f.visited.size(), 2u);
  EXPECT_EQ(f.visited[1].rfind("/broker-workspace/igGroup?", 0), 0u) << f.visited[1];
  EXPECT_NE(f.visited[1].find("showBuilder=true"), std::string::npos);
  EXPECT_FALSE(choice->isVisibleTo(&tab));
  // The market comes first, then the strategy id, and both belong to the strategy that was waiting
  // for a broker.
  EXPECT_EQ(f.attached.back(), (std::pair<std::string, std::string>{"XAUUSD", "unknown"}));

  // With a workspace on screen that broker is taken without asking; an unreadable strategy does nothing.
  f.workspace = SupportedBroker::binance;
  f.openFromChat("unknown");
  ASSERT_EQ(f.visited.size(), 3u);
  EXPECT_EQ(f.visited[2].rfind("/broker-workspace/binance?", 0), 0u);
  // This id is not in mine, so fullStrategy answers with an empty optional and no route is added.
  f.openFromChat("gone");
  EXPECT_EQ(f.visited.size(), 3u);
}

}  // namespace
}  // namespace zedevid::dashboard_copilot_tab_test
