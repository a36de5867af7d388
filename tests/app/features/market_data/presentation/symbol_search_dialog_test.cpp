// The symbol search dialog offscreen: Enter on an empty list is consumed and picks nothing, held
// arrow keys move once, a tap calls `onSelected` once and then closes with that market, Escape
// closes without a pick and leaves the search control's text, and the badges follow their keys.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/core/theme/app_theme_style.h"
#include "app/features/market_data/application/market_search_providers.h"
#include "app/features/market_data/presentation/market_search_anchor.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

// Opens a real dialog over a ManualEventLoop that no test here advances, and notes what the dialog
// reports. A test calls open(), sends keys or clicks to the dialog's widgets, then reads
// `selected` for the callback's calls and the dialog itself for its state, result and pick.
// input() and key() work only after open(), since they go through `dialog`.
struct DialogHarness {
  DialogHarness() : container({}, nullptr, &loop) { context.style = &obsidianHybridStyle(); }

  SymbolSearchDialog& open(const std::string& query = "") {
    // The callback holds `this`, so the harness must stay where it is while a dialog lives.
    // Opening again would destroy the earlier dialog, but only once the new one is built.
    dialog = std::make_unique<SymbolSearchDialog>(container, context, query, SupportedBroker::binance, search,
                                                  [this](const MarketData& m) { selected.push_back(m.epic()); });
    dialog->show();
    QApplication::processEvents();
    return *dialog;
  }
  QLineEdit* input() { return dialog->findChild<QLineEdit*>(QStringLiteral("symbolSearchInput")); }
  // Builds the press by hand to be able to mark it as an auto-repeat. sendEvent delivers it before
  // returning, so a test can check the result on its next line; no release follows.
  void key(int key, bool autoRepeat = false) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(input(), &press);
  }

  // Declared before the container, which takes its address: members are built in this order and
  // destroyed in reverse, so the loop outlives the container.
  ManualEventLoop loop;
  ProviderContainer container;
  ScreenContext context;
  // Answers within the call with success and no markets, so the rows the tests pick come from
  // elsewhere than this search.
  MarketSearchFunction search{[](const std::string&, MarketSearchFunction::Done done) {
    done(Outcome<std::vector<MarketData>>::success({}));
  }};
  std::vector<std::string> selected;
  // Last, so that it is destroyed first, while the container, the search and the `selected` list
  // its callback writes to still exist.
  std::unique_ptr<SymbolSearchDialog> dialog;
};

TEST(SymbolSearchDialog, EnterOnAnEmptyListIsConsumedAndPicksNothing) {
  DialogHarness h;
  auto& dialog = h.open();
  QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("category_bonds")), Qt::LeftButton);
  ASSERT_TRUE(dialog.renderedState().displayedItems.empty());
  EXPECT_TRUE(dialog.findChild<QWidget*>(QStringLiteral("symbolSearchEmpty"))->isVisible());
  // QLineEdit emits returnPressed when it handles Return itself, so a count of zero shows that the
  // key was taken before it.
  QSignalSpy returned(h.input(), &QLineEdit::returnPressed);
  h.key(Qt::Key_Return);
  EXPECT_EQ(returned.count(), 0) << "the key does not reach the input";
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(h.selected.empty());
  EXPECT_EQ(dialog.result(), 0);
}

TEST(SymbolSearchDialog, HeldArrowsMoveOnceAndEnterPicksTheHighlight) {
  DialogHarness h;
  auto& dialog = h.open();
  h.key(Qt::Key_Down);
  EXPECT_EQ(dialog.renderedState().selectedIndex, 1);
  h.key(Qt::Key_Down, true);
  h.key(Qt::Key_Down, true);
  EXPECT_EQ(dialog.renderedState().selectedIndex, 1) << "repeats of a held key are ignored";
  // From row 1 the first Up goes to 0 and the second stays there: the highlight stops at the top
  // instead of wrapping to the last row.
  h.key(Qt::Key_Up);
  h.key(Qt::Key_Up);
  EXPECT_EQ(dialog.renderedState().selectedIndex, 0);
  h.key(Qt::Key_Down);
  h.key(Qt::Key_Return);
  EXPECT_EQ(h.selected, std::vector<std::string>{"ETHUSDT"});
  EXPECT_FALSE(dialog.isVisible());
  ASSERT_TRUE(dialog.picked());
  EXPECT_EQ(dialog.picked()->epic(), "ETHUSDT");
}

TEST(SymbolSearchDialog, ATapCallsOnSelectedOnceThenCloses) {
  DialogHarness h;
  auto& dialog = h.open();
  QSignalSpy finished(&dialog, &QDialog::finished);
  QWidget* row = dialog.findChild<QWidget*>(QStringLiteral("symbolRow_2"));
  ASSERT_NE(row, nullptr);
  QTest::mouseClick(row, Qt::LeftButton);
  // The second click goes to the row of a dialog that is already closed, and must add neither a
  // callback nor another finished signal.
  QTest::mouseClick(row, Qt::LeftButton);
  EXPECT_EQ(h.selected, std::vector<std::string>{"SOLUSDT"}) << "once";
  EXPECT_EQ(finished.count(), 1);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.picked()->epic(), "SOLUSDT");
}

TEST(SymbolSearchDialog, TypingFiltersAndTheClearGlyphEmptiesTheInput) {
  DialogHarness h;
  auto& dialog = h.open();
  auto* clear = dialog.findChild<QPushButton*>(QStringLiteral("symbolSearchClear"));
  EXPECT_FALSE(clear->isVisible());
  QTest::keyClicks(h.input(), QStringLiteral("doge"));
  EXPECT_TRUE(clear->isVisible());
  // The state already holds the one match for the typed text, although its row stays hidden while
  // the remote search is pending.
  ASSERT_EQ(dialog.renderedState().displayedItems.size(), 1u);
  EXPECT_TRUE(dialog.findChild<QWidget*>(QStringLiteral("symbolSearchLoading"))->isVisible())
      << "a remote search is pending: only the spinner";
  EXPECT_FALSE(dialog.findChild<QWidget*>(QStringLiteral("symbolRow_0"))->isVisible());
  QTest::mouseClick(clear, Qt::LeftButton);
  EXPECT_TRUE(h.input()->text().isEmpty());
  EXPECT_EQ(dialog.renderedState().displayedItems.size(), 7u);
  EXPECT_FALSE(dialog.renderedState().isLoading);
}

TEST(MarketSearchAnchor, EscapeKeepsTheControlsTextAndAPickWritesItsEpic) {
  DialogHarness h;
  QWidget screen;
  screen.show();
  std::vector<std::string> picked;
  MarketSearchAnchor::Config config;
  config.broker = SupportedBroker::binance;
  config.searchFunction = h.search;
  config.onSelected = [&](const MarketData& m) { picked.push_back(m.epic()); };
  MarketSearchAnchor anchor(h.container, &screen, config);
  anchor.setContext(h.context);
  anchor.controller().setText("BNB");
  anchor.controller().openView();
  QApplication::processEvents();
  auto* dialog = screen.window()->findChild<SymbolSearchDialog*>(QStringLiteral("symbolSearchDialog"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("symbolSearchInput"))->text(), QStringLiteral("BNB")) << "opens with the text";
  QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("symbolSearchInput")), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(anchor.controller().text(), "BNB");
  EXPECT_TRUE(picked.empty());

  // The control still reads BNB after the Escape, so this dialog opens filtered by it and its
  // first row is BNBUSDT.
  anchor.controller().openView();
  QApplication::processEvents();
  QApplication::processEvents();
  SymbolSearchDialog* second = nullptr;
  // The first dialog may still be a child of the window after it closed, so the visible one is
  // looked for rather than the first by name.
  for (auto* d : screen.window()->findChildren<SymbolSearchDialog*>()) {
    if (d->isVisible()) second = d;
  }
  ASSERT_NE(second, nullptr);
  QTest::mouseClick(second->findChild<QWidget*>(QStringLiteral("symbolRow_0")), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(picked, std::vector<std::string>{"BNBUSDT"}) << "the screen's callback once";
  EXPECT_EQ(anchor.controller().text(), "BNBUSDT");
}

TEST(SymbolSearchBadges, FollowTheirKeys) {
  const AppThemeStyle& style = obsidianHybridStyle();
  EXPECT_EQ(ExchangeLogoBadge("iggroup", style).content(), QStringLiteral("IG"));
  EXPECT_EQ(ExchangeLogoBadge("coinbasepro", style).content(), QStringLiteral("▪"));
  EXPECT_TRUE(ExchangeLogoBadge("coinbasepro", style).round());
  EXPECT_EQ(ExchangeLogoBadge("kraken", style).content(), QStringLiteral("FX"));
  EXPECT_EQ(ExchangeLogoBadge("bybit", style).content(), QStringLiteral("BY"));
  EXPECT_FALSE(ExchangeLogoBadge("binance", style).round());
  // Both gold keys give the same glyph although their symbols differ, so here the key decides and
  // OIL plays no part. For "index" the letter comes from the symbol: DAX gives D.
  EXPECT_EQ(AssetIconBadge("gold_bars", "OIL", style).content(), AssetIconBadge("gold", "GOLD", style).content());
  EXPECT_EQ(AssetIconBadge("gold_bars", "OIL", style).fill(), style.warning);
  EXPECT_EQ(AssetIconBadge("index", "DAX", style).content(), QStringLiteral("D"));
  EXPECT_EQ(AssetIconBadge("index", "DAX", style).fill(), style.primary);
  EXPECT_EQ(AssetIconBadge("stock", "", style).content(), QStringLiteral("S"));
}

}  // namespace
}  // namespace zedevid
