// The workspace's AI assistant panel and strategy search dialog, offscreen. The panel: which chat
// messages get a button (never the user's own; "none" is no attached strategy), what a press loads
// (a fenced block despite braces outside it, the braces after an open fence, nothing for an
// unfenced list or reversed braces, a parse error for a fenced list) and the message the outcome
// gives. The dialog: the first search after half a second, the categories with their headings, a
// search's two sections, a delete that takes the row out, a pick that closes the dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <cstdlib>

#include "app/core/state/core_providers.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/workspace/presentation/strategy_search_dialog.h"
#include "app/features/workspace/presentation/workspace_side_panels.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

// Saves a picture only when the environment names a folder; with the variable unset or empty it
// returns before doing anything, so an ordinary run writes no files. The result of the save is not
// checked, so a picture that fails to save does not fail the test.
void panelPicture(QWidget* window, const std::string& name) {
  const char* folder = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  if (folder == nullptr || *folder == '\0') return;
  // Lets pending layout and show events take effect first, so the picture has the window's current
  // state.
  QCoreApplication::processEvents();
  window->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/") + qs(name));
}

// Fills the chat's place in the panel. The tests need no chat of their own, since they call
// messageButton and pressMessageButton on the panel directly.
class BlankScreen : public Screen {
 public:
  using Screen::Screen;
  void applyContext(const ScreenContext&) override {}
};

// The epic has to equal the key under which the harness sets the active strategy id, or the panel
// would find no strategy for this market.
MarketData btc() {
  MarketData::Fields f;
  f.epic = "BTCUSDT";
  f.instrumentName = "BTCUSDT";
  return MarketData(std::move(f));
}

// With a savedId the message refers to a stored strategy, and a press opens that one instead of
// loading JSON from the text.
ChatMessage message(std::string role, std::string text, std::optional<std::string> savedId = std::nullopt) {
  ChatMessage m;
  m.role = std::move(role);
  m.text = std::move(text);
  m.strategyId = std::move(savedId);
  return m;
}

// The panel over a container with fixed strategy and log data. Nothing is really loaded: each
// request is recorded, and the test decides its outcome later. The container is declared before
// the host, so it outlives the panel that was built with a reference to it.
struct AiPanelHarness {
  AiPanelHarness() {
    StrategyByMarketChanges named;
    named.name = std::string("Attached");
    attached = StrategyByMarket::createDefault("s1", "me").copyWith(named);
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        activeStrategyByMarketProvider.overrideWith([this](const std::string&) {
          // Gives the attached strategy whatever key is asked for. Having no strategy is therefore
          // expressed only by the active id, as the "none" part of the test does.
          return AsyncProvider<StrategyByMarket>("activeStrategyByMarketProvider",
                                                 [this](Ref&, AsyncSink<StrategyByMarket> sink) { sink.data(attached); });
        }),
        aiLogsProvider.overrideWith([](const std::string&) {
          return AsyncProvider<std::vector<AiStrategyLog>>("aiLogsProvider",
                                                           [](Ref&, AsyncSink<std::vector<AiStrategyLog>> sink) { sink.data({}); });
        })});
    // Set before the panel follows the market, so the strategy is already attached when the panel
    // first shows.
    container->notifier(activeStrategyIdProvider("BTCUSDT")).setState(std::string("s1"));
    AiAssistantPanel::Actions actions;
    // Keeps the completion callback instead of calling it, so a test can look at the panel before
    // the outcome and then choose success or refusal. A load without a given strategy is recorded
    // with an empty id, which is how creating is told from applying.
    actions.loadStrategy = [this](Json map, std::optional<StrategyByMarket> given, std::function<void(AiStrategyLoadResult)> done) {
      loads.push_back({std::move(map), given ? given->id() : std::string()});
      pending = std::move(done);
    };
    actions.openStrategy = [this](const std::string& id) { opened.push_back(id); };
    host.resize(480, 720);
    panel = new AiAssistantPanel(*container, [](AiChatHooks, QWidget* parent) -> Screen* { return new BlankScreen(parent); },
                                 std::move(actions), &host);
    panel->applyContext({});
    BrokerWorkspaceChanges open;
    open.activeMarket = btc();
    open.isAiAssistantVisible = true;
    panel->follow(BrokerWorkspaceState{}.copyWith(open));
    host.show();
  }
  // A hidden label may still hold an earlier message, so its text counts only while it is visible.
  QString shownMessage() const {
    auto* label = panel->findChild<QLabel*>(QStringLiteral("aiAssistantMessage"));
    return label->isVisible() ? label->text() : QString();
  }
  struct Load {
    Json map;
    std::string attachedId;
  };
  StrategyByMarket attached = StrategyByMarket::createDefault("s1", "me");
  std::unique_ptr<ProviderContainer> container;
  QWidget host;
  AiAssistantPanel* panel = nullptr;
  std::vector<Load> loads;
  std::vector<std::string> opened;
  // The callback of the latest load; each new load replaces it.
  std::function<void(AiStrategyLoadResult)> pending;
};

TEST(WorkspaceAiPanel, OnlyTheAssistantsJsonLoadsAndTheOutcomeIsTold) {
  AiPanelHarness h;
  EXPECT_TRUE(h.panel->isVisible());
  EXPECT_EQ(h.panel->findChild<QTabWidget*>(QStringLiteral("aiAssistantTabs"))->tabText(0), QStringLiteral("Generator Chat"));
  ASSERT_EQ(h.panel->activeStrategyId(), "s1");
  // Taking everything from the first brace to the last would give "{outside} ... {after}", which
  // is not JSON. Only the content of the fence parses, to a map with "name".
  const std::string fenced = "Braces {outside} first\n```json\n{\"name\": \"Next\"}\n```\nand {after}";
  struct Case {
    std::string name;
    ChatMessage m;
    // Empty when the message gets no button.
    std::string button;
    bool loads;
    // The start of the expected message; the parser's own words after the colon are not compared.
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a user's JSON is not loadable", message("user", fenced), "", false, ""},
      {"fenced block with braces outside", message("model", fenced), "Apply Changes to Strategy", true, ""},
      {"open fence only: the braces", message("model", "```json\n{\"name\": \"Open\"} trailing"), "Apply Changes to Strategy", true, ""},
      {"fenced list", message("model", "```json\n[1, 2]\n```"), "Apply Changes to Strategy", false,
       "Failed to parse AI Strategy JSON: "},
      {"unfenced numbers after an open fence", message("model", "```json 1, 2, 3"), "Apply Changes to Strategy", false, ""},
      {"reversed braces", message("model", "```json } then {"), "Apply Changes to Strategy", false, ""},
      {"no fence, no button", message("model", "{\"name\": \"x\"}"), "", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Loads and message are reset for each case, so that neither can be taken from the case
    // before.
    h.loads.clear();
    h.panel->findChild<QLabel*>(QStringLiteral("aiAssistantMessage"))->hide();
    EXPECT_EQ(h.panel->messageButton(c.m, Language::en), c.button);
    // Pressed even where no button is offered, so the press itself has to refuse a user's message
    // or one without a fence.
    h.panel->pressMessageButton(c.m);
    EXPECT_EQ(h.loads.size(), c.loads ? 1u : 0u);
    if (c.loads) {
      EXPECT_TRUE(h.loads[0].map.contains("name"));
      EXPECT_EQ(h.loads[0].attachedId, "s1") << "applied to the attached strategy";
    }
    EXPECT_EQ(toStd(h.shownMessage()).substr(0, c.message.size()), c.message);
  }
  // A saved strategy opens in the builder.
  h.panel->pressMessageButton(message("model", "Saved", "s9"));
  // The saved id goes to openStrategy as it is, and no JSON is looked for in the text "Saved".
  EXPECT_EQ(h.opened, std::vector<std::string>{"s9"});
  EXPECT_EQ(h.panel->messageButton(message("model", "Saved", "s9"), Language::fr), "Ouvrir dans le générateur de stratégie");

  // The outcome: validator errors refuse, a success is told only once stored.
  h.panel->pressMessageButton(message("model", fenced));
  AiStrategyLoadResult refused;
  refused.errors = {"\"indicator_settings\" must be a map or a list."};
  // Any error in the result means a refusal, and the error's text is shown after the fixed opening
  // words.
  h.pending(refused);
  EXPECT_EQ(h.shownMessage(), QStringLiteral("Failed to load strategy: \"indicator_settings\" must be a map or a list."));
  // Pressed again so that the second outcome answers a load of its own.
  h.panel->pressMessageButton(message("model", fenced));
  AiStrategyLoadResult stored;
  // A strategy and no errors make a success.
  stored.strategy = h.attached;
  h.pending(stored);
  EXPECT_EQ(h.shownMessage(), QStringLiteral("AI Strategy changes successfully applied!"));

  // "none" is no attached strategy: a new one is loaded, and the logs have nothing to show.
  h.container->notifier(activeStrategyIdProvider("BTCUSDT")).setState(std::string("none"));
  // The same message now gets another button, because the text depends on whether a strategy is
  // attached.
  EXPECT_EQ(h.panel->messageButton(message("model", fenced), Language::en), "Load Strategy to Workspace");
  h.loads.clear();
  h.panel->pressMessageButton(message("model", fenced));
  ASSERT_EQ(h.loads.size(), 1u);
  EXPECT_EQ(h.loads[0].attachedId, "") << "created, not applied";
  // The same result as before, yet another message: the panel tells a new strategy from a changed
  // one by how the load was started, not by what came back.
  h.pending(stored);
  EXPECT_EQ(h.shownMessage(), QStringLiteral("AI Strategy successfully loaded into workspace!"));
  auto* noStrategy = h.panel->findChild<QLabel*>(QStringLiteral("aiLogsNoStrategy"));
  ASSERT_NE(noStrategy, nullptr);
  EXPECT_EQ(noStrategy->text(), QStringLiteral("No active strategy loaded in workspace."));
}

// The dialog over a fake store and community list, on the fake clock.
struct SearchDialogHarness {
  explicit SearchDialogHarness(Language language = Language::en, QSize window = QSize(1280, 720)) {
    StrategySearchDeps deps;
    deps.loop = &loop;
    // Each query is noted exactly as it arrives, before filtering, so a test can check both its
    // text and how many searches were made.
    deps.search = [this](const std::string& q, std::function<void(Outcome<std::vector<StrategySearchItem>>)> done) {
      queries.push_back(q);
      std::vector<StrategySearchItem> out;
      for (const auto& item : own) {
        if (searchItemMatches(item, q)) out.push_back(item);
      }
      done(Outcome<std::vector<StrategySearchItem>>::success(out));
    };
    deps.community = [this](std::function<void(std::vector<StrategySearchItem>)> done) { done(community); };
    // Removes the strategy from the store too, so a later search would agree with the list. The
    // null exception means success.
    deps.deleteStrategy = [this](const std::string& id, std::function<void(std::exception_ptr)> done) {
      std::erase_if(own, [&id](const StrategySearchItem& i) { return i.id == id; });
      done(nullptr);
    };
    deps.toggleFavorite = [](bool, const std::string&, const std::string&, std::function<void(std::exception_ptr)> done) {
      done(nullptr);
    };
    // The user's one favourite is "o2", Mean Revert, which is also one of their own strategies and
    // so can appear in two sections at once.
    deps.readUser = [](std::function<void(std::optional<StrategySearchUser>)> done) { done(StrategySearchUser{"me", {"o2"}}); };
    // The host has its size before the dialog opens, so the dialog starts in the layout for that
    // width.
    host.resize(window);
    host.show();
    dialog = StrategySearchDialog::open(&host, std::make_unique<StrategySearchController>(std::move(deps)),
                                        [this](const StrategySearchItem& item) { picked.push_back(item.id); },
                                        ScreenContext{language, nullptr});
  }
  // Visible widgets only, in the order in which they were added. Of a button's text just the first
  // line is taken: the row's name without the details below it.
  std::vector<QString> texts(const char* name) const {
    std::vector<QString> out;
    for (auto* w : host.findChildren<QWidget*>(QString::fromLatin1(name))) {
      if (!w->isVisible()) continue;
      if (auto* l = qobject_cast<QLabel*>(w)) out.push_back(l->text());
      if (auto* b = qobject_cast<QPushButton*>(w)) out.push_back(b->text().section(QLatin1Char('\n'), 0, 0));
    }
    return out;
  }
  // Runs what is due on the fake loop without moving its clock, then lets Qt catch up. Time passes
  // only through loop.advance.
  void settle() {
    loop.runPending();
    // Rows added to a shown list show on the next turn; the old ones are deleted then.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  ManualEventLoop loop;
  std::vector<StrategySearchItem> own = {{"o1", "Golden Cross", "me", {"BTCUSDT"}, 0, 0}, {"o2", "Mean Revert", "me", {}, 0, 0}};
  // Listed in rising order of rating, 3.0 before 4.5, so that Top has to turn the order round to
  // pass.
  std::vector<StrategySearchItem> community = {{"p1", "Breakout", "x", {"ETHUSDT"}, 3.0, 4}, {"p2", "Carry", "y", {}, 4.5, 9}};
  std::vector<std::string> queries;
  std::vector<std::string> picked;
  QWidget host;
  StrategySearchDialog* dialog = nullptr;
};

TEST(StrategySearchDialog, CategoriesSearchDeleteAndPick) {
  SearchDialogHarness h;
  h.settle();
  // No time has passed on the fake clock, so the first search has not been made and the prompt
  // still stands.
  EXPECT_EQ(h.texts("strategySearchStartTyping"), std::vector<QString>{QStringLiteral("Start typing to search strategies")});
  h.loop.advance(milliseconds(500));
  h.settle();
  EXPECT_EQ(h.texts("strategySearchHeader"), std::vector<QString>{QStringLiteral("MY STRATEGIES")});
  EXPECT_EQ(h.texts("strategySearchOpen"), (std::vector<QString>{QStringLiteral("Golden Cross"), QStringLiteral("Mean Revert")}));
  // One delete button for each of the user's own two rows.
  EXPECT_EQ(h.host.findChildren<QToolButton*>(QStringLiteral("strategySearchDelete")).size(), 2u);

  // Top: the community's published strategies by rating, none of them deletable here.
  QTest::mouseClick(h.host.findChild<QPushButton*>(QStringLiteral("strategySearchTop")), Qt::LeftButton);
  h.settle();
  EXPECT_EQ(h.texts("strategySearchHeader"), std::vector<QString>{QStringLiteral("TOP")});
  EXPECT_EQ(h.texts("strategySearchOpen"), (std::vector<QString>{QStringLiteral("Carry"), QStringLiteral("Breakout")}));
  EXPECT_TRUE(h.host.findChildren<QToolButton*>(QStringLiteral("strategySearchDelete")).empty());
  // An empty favourites category would still show its heading; here one own favourite.
  QTest::mouseClick(h.host.findChild<QPushButton*>(QStringLiteral("strategySearchFavorites")), Qt::LeftButton);
  h.settle();
  EXPECT_EQ(h.texts("strategySearchOpen"), std::vector<QString>{QStringLiteral("Mean Revert")});

  // Spaces only: a search (the sidebar is off) whose store search returns everything.
  auto* field = h.host.findChild<QLineEdit*>(QStringLiteral("strategySearchField"));
  QTest::keyClicks(field, QStringLiteral("  "));
  h.settle();
  // The sidebar goes off with the typing itself, before the half second that delays the search.
  EXPECT_FALSE(h.host.findChild<QPushButton*>(QStringLiteral("strategySearchTop"))->isEnabled());
  h.loop.advance(milliseconds(500));
  h.settle();
  // The spaces reach the store untrimmed, which shows that this was a search and not a return to
  // browsing.
  EXPECT_EQ(h.queries.back(), "  ");
  EXPECT_EQ(h.texts("strategySearchHeader"), (std::vector<QString>{QStringLiteral("FAVORITES"), QStringLiteral("MY STRATEGIES")}));
  // Mean Revert comes twice, once as a favourite and once among the user's own, and the favourites
  // come first.
  EXPECT_EQ(h.texts("strategySearchOpen"),
            (std::vector<QString>{QStringLiteral("Mean Revert"), QStringLiteral("Golden Cross"), QStringLiteral("Mean Revert")}));
  panelPicture(&h.host, "strategy_search_en_1280x720.png");

  // Delete "Golden Cross": confirmed, the row goes without a new search.
  const std::size_t searches = h.queries.size();
  // The tiles follow the order checked above: 0 is the favourite Mean Revert, 1 is Golden Cross
  // and 2 is Mean Revert again.
  auto* tile = h.host.findChildren<QFrame*>(QStringLiteral("strategySearchTile"))[1];
  QTest::mouseClick(tile->findChild<QToolButton*>(QStringLiteral("strategySearchDelete")), Qt::LeftButton);
  // The confirmation exists only after the press on the row's delete button, so it is looked up
  // here and not earlier.
  auto* confirm = h.host.findChild<QPushButton*>(QStringLiteral("strategySearchDeleteConfirm"));
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(h.host.findChild<QLabel*>(QStringLiteral("strategySearchDeleteText"))->text(),
            QStringLiteral("Are you sure you want to delete \"Golden Cross\"? This action cannot be undone."));
  QTest::mouseClick(confirm, Qt::LeftButton);
  h.settle();
  // A single pass runs the fake loop before Qt's events, so anything those events put on the loop
  // needs this second pass.
  h.settle();
  // An unchanged count shows that the row was taken out of the results already held, not left out
  // by a new search.
  EXPECT_EQ(h.queries.size(), searches);
  EXPECT_EQ(h.texts("strategySearchOpen"), (std::vector<QString>{QStringLiteral("Mean Revert"), QStringLiteral("Mean Revert")}));
  EXPECT_EQ(h.texts("strategySearchMessage"), std::vector<QString>{QStringLiteral("Strategy \"Golden Cross\" deleted successfully")});

  // A pick is handed on and the dialog closes at once.
  QTest::mouseClick(h.host.findChildren<QPushButton*>(QStringLiteral("strategySearchOpen"))[0], Qt::LeftButton);
  // The first row is the favourite Mean Revert, whose id is "o2".
  EXPECT_EQ(h.picked, std::vector<std::string>{"o2"});
  auto* layer = h.host.findChild<ModalOverlay*>(QStringLiteral("strategySearchLayer"));
  ASSERT_NE(layer, nullptr);
  // The layer is still a child of the host at this point, so closing is read from its flag and not
  // from its absence. No events are run in between, since the dialog has to close within the
  // click.
  EXPECT_TRUE(layer->dismissed());
}

TEST(StrategySearchDialog, APhoneSizedWindowHasChipsForTheCategories) {
  SearchDialogHarness h(Language::en, QSize(700, 900));
  h.settle();
  h.loop.advance(milliseconds(500));
  h.settle();
  // In a narrow window the sidebar still exists but is hidden, and the chips take over its
  // categories.
  EXPECT_FALSE(h.host.findChild<QWidget*>(QStringLiteral("strategySearchSidebar"))->isVisible());
  auto* top = h.host.findChild<QPushButton*>(QStringLiteral("strategySearchTopChip"));
  ASSERT_NE(top, nullptr);
  ASSERT_TRUE(top->isVisible());
  // The user's own strategies are selected from the start, as in the wide layout.
  EXPECT_TRUE(h.host.findChild<QPushButton*>(QStringLiteral("strategySearchMineChip"))->isChecked());
  QTest::mouseClick(top, Qt::LeftButton);
  h.settle();
  EXPECT_EQ(h.texts("strategySearchHeader"), std::vector<QString>{QStringLiteral("TOP")});
  // Pressing the selected chip again leaves it selected.
  QTest::mouseClick(top, Qt::LeftButton);
  h.settle();
  // A checkable button on its own would switch off at the second click, which would leave no
  // category selected.
  EXPECT_TRUE(top->isChecked());
  // The 700 px window leaves room for more, so this holds the dialog to its own upper limit.
  EXPECT_LE(h.host.findChild<QWidget*>(QStringLiteral("strategySearchDialog"))->width(), 600);
  panelPicture(&h.host, "strategy_search_phone_en_700.png");
}

TEST(StrategySearchDialog, TextsInEachLanguage) {
  for (Language language : {Language::fr, Language::ru}) {
    SearchDialogHarness h(language);
    h.loop.runPending();
    h.loop.advance(milliseconds(500));
    h.settle();
    // Used only in the names of the pictures, for example "strategy_search_fr_1280.png".
    const char* code = language == Language::fr ? "fr" : "ru";
    for (QSize size : {QSize(1280, 720), QSize(1440, 900)}) {
      // The open dialog is resized together with its host, so the second picture also shows how it
      // adapts to a new size.
      h.host.resize(size);
      panelPicture(&h.host, std::string("strategy_search_") + code + "_" + std::to_string(size.width()) + ".png");
    }
    EXPECT_EQ(h.texts("strategySearchTitle"),
              std::vector<QString>{language == Language::fr ? QStringLiteral("Stratégies") : QStringLiteral("Стратегии")});
    EXPECT_EQ(h.texts("strategySearchHeader"), std::vector<QString>{QStringLiteral("MY STRATEGIES")}) << "browse headings stay English";
  }
}

}  // namespace
}  // namespace zedevid
