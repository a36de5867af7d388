// The deal ticket panel: typed values reach its state as they are (a comma as the point, a change
// of 0.0005 kept, "1e400" refused), the estimate follows every keystroke with the levels and the
// costs (unknown without a price), units convert, the ticket's own checks refuse in the panel, and a
// refused order leaves the ticket open with its inputs. With ZEDEVID_SCREENSHOT_DIR set it saves the
// ticket in each language at two window sizes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/market_data/domain/market_detail_rules.h"
#include "app/features/workspace/application/price_alert_store.h"
#include "domain/core/crypto.h"
#include "domain/services/manual_event_loop.h"
#include "app/features/workspace/presentation/deal_ticket_panel.h"

namespace zedevid {
namespace {

// Builds a ticket on a feed that holds one candle and plays the host: closing is counted, and
// every order is recorded in sent and refused at once. A test types into boxes by their object
// names, then reads labels and the panel's state. The panel's callbacks hold this, so the fixture
// has to stay where it was built.
struct TicketFixture {
  explicit TicketFixture(SupportedBroker broker = SupportedBroker::binance, const std::string& epic = "BTCUSDT",
                         double ask = 64000.0, double bid = 63999.0) {
    const DateTime t = DateTime::utc(2024, 5, 7, 10);
    // An ask of 0 skips the candle and leaves the feed without a price, the case in which every
    // cost is unknown. The last two arguments carry the ask and the bid.
    if (ask > 0) feed.onNewCandle(Candle(t, t.add(minutes(1)), bid, ask, bid, ask, 3, ask, bid), Resolution::MINUTE);
    DealTicketInputs inputs;
    inputs.broker = broker;
    inputs.epic = epic;
    inputs.marketDetail = marketDetailFromRules(epic, broker);
    // The limits are read from the detail set just above, so these two steps cannot be swapped.
    inputs.limits = DealTicketLimits::fromDetail(broker, &*inputs.marketDetail);
    inputs.feed = &feed;
    // The flag is read at each call rather than copied, so a test can cut the connection after the
    // panel is built.
    inputs.connectionDown = [this] { return down; };
    panel = std::make_unique<DealTicketPanel>(
        std::move(inputs), [this] { ++closes; },
        [this](const CreatePositionRequest& request, std::function<void(std::optional<DealTicketPanel::Refusal>)> done) {
          sent.push_back(request);
          // Worded in the language asked for, as the workspace words its refusals.
          done([](Language l) {
            // The refusal is handed over as a function of the language, not as finished text,
            // which lets the panel word it again when the language changes.
            return std::string(l == Language::fr   ? "Échec du placement de l'ordre : aucun ordre direct."
                               : l == Language::ru ? "Не удалось разместить ордер: прямых ордеров нет."
                                                   : "Failed to place order: direct orders are not available; strategies trade through a runner.");
          });
        });
    // The language and style arrive after construction. The tests compare English texts, so this
    // must run before anything is read.
    panel->applyContext({Language::en, &obsidianHybridStyle()});
  }
  template <typename W = QWidget>
  W* child(const char* name) {
    // Gives null when no child of that type has the name. The helpers type and text use the result
    // directly and need a name that exists.
    return panel->findChild<W*>(QString::fromLatin1(name));
  }
  void type(const char* box, const QString& text) {
    auto* edit = child<QLineEdit>(box);
    // With the old text selected the first key replaces it. The keys then arrive one by one, so
    // the panel also handles the values in between: typing 20 passes through 2.
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  QString text(const char* label) { return child<QLabel>(label)->text(); }

  // Declared before the panel, which keeps a pointer to it: members are destroyed in reverse
  // order, so the feed outlives the panel.
  CandlesFeed feed{100};
  bool down = false;
  int closes = 0;
  std::vector<CreatePositionRequest> sent;
  std::unique_ptr<DealTicketPanel> panel;
};

// One ticket is carried through the whole test, and the later figures build on what was typed
// before: the 0.5 units and the two distances stay in place for the costs and the unit change.
TEST(DealTicketPanel, TypedValuesAreStoredAsTheyAreAndTheEstimateFollowsEachKeystroke) {
  TicketFixture t;
  // Opens with the market's smallest size (0.001) and its minimum stop distance.
  EXPECT_EQ(t.child<QLineEdit>("ticketQuantity")->text(), QStringLiteral("0.001"));
  // The state is read beside the box text because rounding in either one could hide behind the
  // other.
  EXPECT_DOUBLE_EQ(t.panel->state().quantity, 0.001);
  // 0.0015 is 0.0005 away from the stored 0.001: it is kept, not dropped.
  t.type("ticketQuantity", QStringLiteral("0.0015"));
  EXPECT_DOUBLE_EQ(t.panel->state().quantity, 0.0015);
  t.type("ticketQuantity", QStringLiteral("0,25"));
  EXPECT_DOUBLE_EQ(t.panel->state().quantity, 0.25);
  // The total uses the ask: 0.25 * 64000 = 16000.
  EXPECT_EQ(t.text("ticketQuantityCaption"), QStringLiteral("Total: 16000 $"));
  // Too large for a number: the box's fallback, the minimum size.
  t.type("ticketQuantity", QStringLiteral("1e400"));
  EXPECT_DOUBLE_EQ(t.panel->state().quantity, 0.001);
  t.type("ticketQuantity", QStringLiteral("0.5"));
  // 20 points below the ask (one point is 1 on Binance), 30 above: levels, money and the ratio.
  t.type("ticketStop", QStringLiteral("20"));
  t.type("ticketLimit", QStringLiteral("30"));
  // A buy starts from the ask: 64000 - 20 = 63980, and 20 points on 0.5 units lose 10.
  EXPECT_EQ(t.text("ticketStopCaption"), QStringLiteral("63980 / -10 $"));
  EXPECT_EQ(t.text("ticketLimitCaption"), QStringLiteral("64030 / +15 $"));
  // The ratio is the gain over the loss, 15 / 10, and stays the same for another quantity because
  // both sides scale with it.
  EXPECT_EQ(t.text("ticketRewardRisk"), QStringLiteral("R:R 1.5:1"));
  // Costs from the broker tables; spot crypto shows the notional and pays no funding.
  EXPECT_EQ(t.text("ticketMargin"), QStringLiteral("32000.00 $"));
  // Only a known value is asked for here, so a change in the broker's fee table does not break
  // this line.
  EXPECT_NE(t.text("ticketOpeningCost"), QStringLiteral("unknown"));
  EXPECT_EQ(t.text("ticketFunding"), QStringLiteral("0.00 $"));
  // As a level, the stop is the computed one.
  t.child<QComboBox>("ticketStopUnit")->setCurrentIndex(0);
  EXPECT_EQ(t.panel->state().stopDistanceType, DealDistanceType::level);
  EXPECT_DOUBLE_EQ(t.panel->state().stopLevel, 63980);
  // The box has to be rewritten with the converted value, since a leftover 20 would now read as a
  // price level.
  EXPECT_EQ(t.child<QLineEdit>("ticketStop")->text(), QStringLiteral("63980"));
}

// With no candle in the feed the prices, the costs and the stop's level have nothing to be
// computed from, and each must say so instead of showing zero.
TEST(DealTicketPanel, WithoutAPriceEveryCostReadsUnknown) {
  TicketFixture t(SupportedBroker::igGroup, "EURUSD", 0, 0);
  // The button's text has the price on its second line. With value(1) a missing line gives an
  // empty string and a failed comparison rather than an access out of range.
  EXPECT_EQ(t.child<QPushButton>("ticketBuyBox")->text().split(QLatin1Char('\n')).value(1), QStringLiteral("--"));
  EXPECT_EQ(t.text("ticketOpeningCost"), QStringLiteral("unknown"));
  EXPECT_EQ(t.text("ticketMargin"), QStringLiteral("unknown"));
  EXPECT_EQ(t.text("ticketTotalCost"), QStringLiteral("unknown"));
  EXPECT_TRUE(t.text("ticketStopCaption").startsWith(QStringLiteral("--")));
  t.panel->applyContext({Language::ru, &obsidianHybridStyle()});
  // The language change alone rewrites the cost labels: no candle arrives between the two
  // contexts.
  EXPECT_EQ(t.text("ticketOpeningCost"), QStringLiteral("неизвестно"));
}

// The submits walk through the refusals in turn: a negative level, a level on the wrong side of
// the price, no connection, and at last the host. Each step mends only what the one before was
// refused for, so the message shows which check stopped the order.
TEST(DealTicketPanel, RefusalsStayInTheOpenTicketWithItsInputs) {
  TicketFixture t;
  t.type("ticketQuantity", QStringLiteral("0.002"));
  // A stop level below 0 is refused.
  t.child<QComboBox>("ticketStopUnit")->setCurrentIndex(0);
  EXPECT_EQ(t.child<QLineEdit>("ticketStop")->text(), QString()) << "no stop stays none in a new unit";
  // A minus sign must be accepted by the box for this check to be reached at all.
  t.type("ticketStop", QStringLiteral("-1"));
  QTest::mouseClick(t.child<QPushButton>("ticketSubmit"), Qt::LeftButton);
  EXPECT_EQ(t.text("ticketMessage"), QStringLiteral("Stop level must be above 0"));
  EXPECT_TRUE(t.sent.empty());
  // Above the ask: not protective.
  t.type("ticketStop", QStringLiteral("64100"));
  QTest::mouseClick(t.child<QPushButton>("ticketSubmit"), Qt::LeftButton);
  // 64100 lies above the ask of 64000, so a buy would already be past its stop.
  EXPECT_EQ(t.text("ticketMessage"), QStringLiteral("Buy Stop level must be below the Ask price"));
  // Offline: the warning, nothing sent.
  t.type("ticketStop", QStringLiteral("63900"));
  // The stop of 63900 is valid by now, which leaves the connection as the one reason to refuse.
  t.down = true;
  QTest::mouseClick(t.child<QPushButton>("ticketSubmit"), Qt::LeftButton);
  EXPECT_EQ(t.text("ticketMessage"), QStringLiteral("Network connection interrupted — Reconnecting..."));
  EXPECT_TRUE(t.sent.empty());
  // Valid: the host refuses (no route); the ticket stays open with what was typed.
  t.down = false;
  QTest::mouseClick(t.child<QPushButton>("ticketSubmit"), Qt::LeftButton);
  // Exactly one order after four clicks proves that the three earlier refusals never reached the
  // host, and the fatal form protects the indexing below.
  ASSERT_EQ(t.sent.size(), 1u);
  EXPECT_DOUBLE_EQ(t.sent[0].size().toDouble(), 0.002);
  ASSERT_TRUE(t.sent[0].stopLevel());
  EXPECT_DOUBLE_EQ(t.sent[0].stopLevel()->toDouble(), 63900);
  // The host's refusal must not close the ticket, or what was typed would be lost.
  EXPECT_EQ(t.closes, 0);
  EXPECT_EQ(t.text("ticketMessage"),
            QStringLiteral("Failed to place order: direct orders are not available; strategies trade through a runner."));
  EXPECT_EQ(t.child<QLineEdit>("ticketQuantity")->text(), QStringLiteral("0.002"));
  EXPECT_EQ(t.child<QLineEdit>("ticketStop")->text(), QStringLiteral("63900"));
  // The button has to be usable again once the refusal has come back, so that the order can be
  // corrected and sent anew.
  EXPECT_TRUE(t.child<QPushButton>("ticketSubmit")->isEnabled());
  // A refusal on screen follows a change of language, the host's and the ticket's own.
  t.panel->applyContext({Language::ru, &obsidianHybridStyle()});
  // The panel calls the stored refusal with the new language; nothing is submitted again for this
  // text.
  EXPECT_EQ(t.text("ticketMessage"), QStringLiteral("Не удалось разместить ордер: прямых ордеров нет."));
  t.type("ticketStop", QStringLiteral("64100"));
  QTest::mouseClick(t.child<QPushButton>("ticketSubmit"), Qt::LeftButton);
  // Keeps the ticket's own message as worded in Russian, to show below that the switch to English
  // really changed it.
  const QString russian = t.text("ticketMessage");
  t.panel->applyContext({Language::en, &obsidianHybridStyle()});
  EXPECT_EQ(t.text("ticketMessage"), QStringLiteral("Buy Stop level must be below the Ask price")) << toStd(russian);
  EXPECT_NE(russian, t.text("ticketMessage"));
}

// The ticket opens with no stop and no limit (empty boxes under "None"): an order sent at once
// carries neither and reaches the refusal that matters, the host's, in each broker family.
TEST(DealTicketPanel, OpensWithNoStopAndNoLimitAndSendsNeither) {
  struct Case {
    SupportedBroker broker;
    const char* epic;
    double ask, bid;
  };
  // The same steps run for three brokers with markets of very different price sizes, from 1.0850
  // to 64000, each in a fresh fixture.
  for (const Case& c : {Case{SupportedBroker::binance, "BTCUSDT", 64000, 63999}, Case{SupportedBroker::igGroup, "EURUSD", 1.0850, 1.0849},
                        Case{SupportedBroker::alpaca, "AAPL", 190.5, 190.4}}) {
    SCOPED_TRACE(c.epic);
    TicketFixture t(c.broker, c.epic, c.ask, c.bid);
    for (const char* box : {"ticketStop", "ticketLimit"}) {
      // The empty box and its placeholder are checked separately: the word "None" is only a hint,
      // not text that could be parsed as a value.
      EXPECT_EQ(t.child<QLineEdit>(box)->text(), QString()) << box;
      EXPECT_EQ(t.child<QLineEdit>(box)->placeholderText(), QStringLiteral("None")) << box;
    }
    EXPECT_FALSE(t.panel->state().hasStop());
    EXPECT_FALSE(t.panel->state().hasLimit());
    QTest::mouseClick(t.child<QPushButton>("ticketSubmit"), Qt::LeftButton);
    ASSERT_EQ(t.sent.size(), 1u);
    const CreatePositionRequest& r = t.sent[0];
    // A stop or limit can travel as a level or as a distance, and a stop also as trailing, so
    // every form has to be absent. The trailing flag may be unset or false.
    EXPECT_FALSE(r.stopLevel() || r.stopDistance() || r.limitLevel() || r.limitDistance() || r.trailingStop().value_or(false));
    EXPECT_EQ(t.text("ticketMessage"),
              QStringLiteral("Failed to place order: direct orders are not available; strategies trade through a runner."));
  }
  TicketFixture fr;
  fr.panel->applyContext({Language::fr, &obsidianHybridStyle()});
  EXPECT_EQ(fr.child<QLineEdit>("ticketStop")->placeholderText(), QStringLiteral("Aucun"));
}

// Typing 0 means no limit and no stop, so the caption and the ratio show a dash instead of figures
// computed from a distance of zero. Each side is judged alone: clearing the limit leaves the stop
// at 63980 and -10.
TEST(DealTicketPanel, WithoutALimitTheRewardReadsADashNotZero) {
  TicketFixture t;
  t.type("ticketQuantity", QStringLiteral("0.5"));
  t.type("ticketStop", QStringLiteral("20"));
  t.type("ticketLimit", QStringLiteral("0"));
  EXPECT_EQ(t.text("ticketLimitCaption"), QStringLiteral("--"));
  EXPECT_EQ(t.text("ticketRewardRisk"), QStringLiteral("R:R --"));
  EXPECT_EQ(t.text("ticketStopCaption"), QStringLiteral("63980 / -10 $")) << "the stop side is unchanged";
  t.type("ticketStop", QStringLiteral("0"));
  EXPECT_EQ(t.text("ticketStopCaption"), QStringLiteral("--"));
}

// Layout requests and paints inside the ticket while it is counting.
struct TicketRedraws : QObject {
  // Has to be set before the filter is installed, because each widget event in the application is
  // tested against it.
  QWidget* ticket = nullptr;
  int layouts = 0;
  int paints = 0;
  // Installed on the application, the filter sees the events of all its objects and keeps only
  // those of the ticket and the widgets inside it. The ticket is compared separately because
  // isAncestorOf does not count a widget as its own ancestor.
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(o);
    if (w != nullptr && (w == ticket || ticket->isAncestorOf(w))) {
      if (e->type() == QEvent::LayoutRequest) ++layouts;
      if (e->type() == QEvent::Paint) ++paints;
    }
    // Returning false passes the event on, so counting changes nothing about what is laid out or
    // painted.
    return false;
  }
};

// A live candle whose prices read as before (only its volume moved) neither lays the ticket out
// again nor paints it; one with new prices paints the prices.
TEST(DealTicketPanel, ACandleThatChangesNoTextNeitherRelaysNorRepaintsTheTicket) {
  TicketFixture t;
  t.panel->resize(320, 700);
  // A hidden widget gets no paint events, and the counts would then be zero for every row.
  t.panel->show();
  // The first layout settles over a few turns of the loop.
  const auto settle = [] {
    // Handling one layout request can post another, so a single turn might leave work that would
    // be counted against the next candle.
    for (int i = 0; i < 4; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  };
  // The same minute as the fixture's own candle, so each row updates the live candle instead of
  // starting a new one.
  const DateTime open = DateTime::utc(2024, 5, 7, 10);
  struct Row {
    const char* what;
    double ask;
    double bid;
    double volume;
    bool redrawn;
  };
  // The first row changes only the volume, from the fixture's 3 to 9, the second repeats it
  // exactly, and the third moves both prices by 10. The last row also proves that the counter
  // notices a redraw when one is due.
  const std::vector<Row> rows{
      {"only the volume moved", 64000.0, 63999.0, 9, false},
      {"the same again", 64000.0, 63999.0, 9, false},
      {"new prices", 64010.0, 64009.0, 9, true},
  };
  // Counts what the feed announces. Without it a silent feed would pass for a panel that rightly
  // left its texts alone.
  int changes = 0;
  const auto listening = t.feed.onInfoChanged().listen([&](const FeedChangeType&) { ++changes; });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Finishes pending layouts and paints before the filter goes in, so that the counts belong to
    // this row's candle alone.
    settle();
    TicketRedraws redraws;
    redraws.ticket = t.panel.get();
    qApp->installEventFilter(&redraws);
    const int before = changes;
    t.feed.onNewCandle(Candle(open, open.add(minutes(1)), row.bid, row.ask, row.bid, row.ask, row.volume, row.ask, row.bid),
                       Resolution::MINUTE);
    settle();
    qApp->removeEventFilter(&redraws);
    ASSERT_GT(changes, before) << "the feed told nobody";
    // A layout request or a paint counts as a redraw, and one of them is enough for the row with
    // new prices.
    EXPECT_EQ(redraws.layouts > 0 || redraws.paints > 0, row.redrawn)
        << redraws.layouts << " layout requests, " << redraws.paints << " paints";
  }
}

// The side's box is filled with its colour and the other only tinted, as painted; a turn of side
// moves the fill and the submit button's colour, and a new price leaves them where they are.
TEST(DealTicketPanel, TheChosenSidesBoxIsFilledAndFollowsATurnOfSide) {
  TicketFixture t;
  t.panel->resize(320, 700);
  t.panel->show();
  QApplication::processEvents();
  const AppThemeStyle& style = obsidianHybridStyle();
  // Near the box's left edge, inside its border and clear of its text.
  const auto pixelAt = [&](QWidget* w, QPoint at) { return t.panel->grab().toImage().pixelColor(w->mapTo(t.panel.get(), at)); };
  const auto fillOf = [&](const char* name) {
    auto* box = t.child<QPushButton>(name);
    // Four pixels in from the left and halfway down, read from a grab of the whole panel, so it is
    // the painted result that is tested and not a style setting.
    return pixelAt(box, QPoint(4, box->height() / 2));
  };
  // Adds up the differences of the three channels: colours 10 apart in each give 30 and pass, 15
  // apart give 45 and fail. The tint must fall outside this margin, or filled and tinted could not
  // be told apart.
  const auto near = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
  };
  // Buy, sell and buy again: the third row shows that the fill also returns to a box that had lost
  // it.
  const struct {
    TradeDirection side;
    const char* filled;
    Argb filledColour;
    const char* tinted;
    Argb tintedColour;
  } cases[] = {
      {TradeDirection::buy, "ticketBuyBox", style.primary, "ticketSellBox", style.error},
      {TradeDirection::sell, "ticketSellBox", style.error, "ticketBuyBox", style.primary},
      {TradeDirection::buy, "ticketBuyBox", style.primary, "ticketSellBox", style.error},
  };
  const DateTime open = DateTime::utc(2024, 5, 7, 10);
  double ask = 64000.0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filled);
    t.panel->setDirection(c.side);
    // Rises in every row, to 64010, 64020 and 64030, so a fresh price text is always painted after
    // the turn of side.
    ask += 10;
    t.feed.onNewCandle(Candle(open, open.add(minutes(1)), ask - 1, ask, ask - 1, ask, 3, ask, ask - 1), Resolution::MINUTE);
    QApplication::processEvents();
    EXPECT_TRUE(near(fillOf(c.filled), toQColor(c.filledColour))) << fillOf(c.filled).name().toStdString();
    EXPECT_FALSE(near(fillOf(c.tinted), toQColor(c.tintedColour))) << fillOf(c.tinted).name().toStdString();
    // Confirms that the new price has reached the box, so the colours above were checked after an
    // update and not before one.
    EXPECT_TRUE(t.child<QPushButton>("ticketBuyBox")->text().endsWith(QString::number(ask, 'f', 0)));
    auto* submit = t.child<QPushButton>("ticketSubmit");
    // The submit button takes the colour of the chosen side, sampled an eighth of its width from
    // the left edge.
    EXPECT_TRUE(near(pixelAt(submit, QPoint(submit->width() / 8, submit->height() / 2)), toQColor(c.filledColour)));
  }
}

// The lists' choices read in the ticket's language and keep their type, so a pick means the same
// in any language.
TEST(DealTicketPanel, TheListsChoicesReadInTheLanguage) {
  const struct {
    Language language;
    const char* quantity;
    const char* stopType;
    std::vector<const char*> units;
  } cases[] = {
      {Language::fr, "Unités", "Normal", {"Niveau", "Pts", "Pips", "Ticks"}},
      {Language::ru, "Единицы", "Обычный", {"Уровень", "Пт", "Пипсы", "Тики"}},
      {Language::en, "Units", "Normal", {"Level", "Pts", "Pips", "Ticks"}},
  };
  // One ticket goes through all the languages, so each pass relabels lists that are already
  // filled. English comes last to show that nothing of the Russian texts remains.
  TicketFixture t;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(languageCode(c.language)));
    t.panel->applyContext({c.language, &obsidianHybridStyle()});
    auto* quantity = t.child<QComboBox>("ticketQuantityType");
    EXPECT_EQ(quantity->currentText(), QString::fromUtf8(c.quantity));
    // The item's data holds the enumerator as a number and the text is only its label, so the
    // choice can be read without knowing the language.
    EXPECT_EQ(static_cast<DealQuantityType>(quantity->currentData().toInt()), DealQuantityType::units);
    EXPECT_EQ(t.child<QComboBox>("ticketStopType")->itemText(0), QString::fromUtf8(c.stopType));
    for (const char* name : {"ticketStopUnit", "ticketLimitUnit"}) {
      auto* units = t.child<QComboBox>(name);
      // The count is settled first because the loop uses the list's index on the expected texts
      // too.
      ASSERT_EQ(units->count(), static_cast<int>(c.units.size())) << name;
      for (int i = 0; i < units->count(); ++i) {
        EXPECT_EQ(units->itemText(i), QString::fromUtf8(c.units[static_cast<std::size_t>(i)])) << name;
        // The order of the units is fixed as well: other tests here pick the level by index 0.
        EXPECT_EQ(units->itemData(i).toInt(), static_cast<int>(std::vector<DealDistanceType>{
                                                  DealDistanceType::level, DealDistanceType::pts, DealDistanceType::pips,
                                                  DealDistanceType::ticks}[static_cast<std::size_t>(i)]));
      }
    }
  }
}

TEST(DealTicketPanel, EveryTabLabelFitsItsTabInEachLanguage) {
  // Without and with the window's style sheet, whose tab font is larger than the bare one.
  for (const bool themed : {false, true})
  for (Language l : {Language::en, Language::fr, Language::ru}) {
    SCOPED_TRACE(std::string(languageCode(l)) + (themed ? " themed" : ""));
    TicketFixture t;
    // Applying the theme changes the font, palette and style sheet of the whole application, so
    // the present ones are kept here and put back at the end of each pass. Otherwise the unthemed
    // passes and later tests would be measured with the themed font.
    const QFont bareFont = QApplication::font();
    const QPalette barePalette = QApplication::palette();
    if (themed) applyApplicationTheme(obsidianHybridStyle());
    // A scope guard also runs when a fatal assertion leaves the test early.
    const auto bare = qScopeGuard([&] {
      qApp->setStyleSheet(QString());
      QApplication::setFont(bareFont);
      QApplication::setPalette(barePalette);
    });
    t.panel->applyContext({l, &obsidianHybridStyle()});
    // Shown wide, then dragged to the narrowest its pane beside the chart gives it.
    t.panel->resize(t.panel->minimumWidth() + 300, 720);
    t.panel->show();
    QCoreApplication::processEvents();
    // Narrowing a ticket that is already shown makes the header lay itself out again, which a
    // ticket opened at this width would not test.
    t.panel->resize(t.panel->minimumWidth(), 720);
    QCoreApplication::processEvents();
    // Starts with the close button, which shares the header with the tabs; the loop then adds each
    // tab's width to it.
    int used = t.child<QPushButton>("ticketClose")->width();
    for (const char* name : {"ticketTabOrder", "ticketTabWorkingOrder", "ticketTabAlert", "ticketTabInfo"}) {
      auto* tab = t.child<QPushButton>(name);
      const QFontMetrics metrics(tab->font());
      // A label may be broken over two lines, so each line is measured by itself, with the tab's
      // own font.
      for (const QString& line : tab->text().split(QLatin1Char('\n'))) {
        EXPECT_LE(metrics.horizontalAdvance(line) + 8, tab->width()) << name << " " << line.toStdString();
      }
      EXPECT_LE(tab->text().count(QLatin1Char('\n')), 1) << name;
      used += tab->width();
    }
    EXPECT_LE(used, t.panel->width()) << "the header stays inside the ticket";
    // The form fits beside a shown scroll bar: nothing of it runs under the bar.
    auto* scroll = t.panel->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // The bar's size hint is used instead of its present width, so the check does not depend on
    // whether the bar is showing at this height.
    EXPECT_LE(scroll->widget()->minimumSizeHint().width(), scroll->width() - scroll->verticalScrollBar()->sizeHint().width());
  }
}

// The dialog must agree with the footer it was opened from, and its rows work as an accordion.
// Both markets run through the same clicks, with three rows for the one that has funding and two
// for the one that has none.
TEST(DealTicketPanel, TheFeeDialogShowsTheFootersCostsWithOneRowOpenAtATime) {
  struct Case {
    SupportedBroker broker;
    const char* epic;
    double ask, bid;
    int rows;  // funding only where positions are funded overnight
  };
  for (const auto& c : {Case{SupportedBroker::igGroup, "EURUSD", 1.08502, 1.08494, 3},
                        Case{SupportedBroker::binance, "BTCUSDT", 64000.5, 63999.5, 2}}) {
    SCOPED_TRACE(std::string(enumName(c.broker)));
    TicketFixture t(c.broker, c.epic, c.ask, c.bid);
    QWidget window;
    window.resize(1280, 720);
    // The window becomes the panel's parent and would delete it together with its other children,
    // while the fixture's unique_ptr owns it too. That is why the parent is taken away again at
    // the end of the pass.
    t.panel->setParent(&window);
    window.show();
    QCoreApplication::processEvents();
    auto* link = t.child<QPushButton>("ticketFeesLink");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), QStringLiteral("View details of fees and commissions"));
    // Read before the click, so the dialog is compared with what the footer showed when it was
    // opened.
    const QString footerTotal = t.text("ticketTotalCost");
    link->click();
    QCoreApplication::processEvents();
    // Looked up from the window, not from the ticket, because the dialog's layer covers the window
    // around it.
    auto* layer = window.findChild<QWidget*>(QStringLiteral("ticketFeesLayer"));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->findChild<QLabel*>(QStringLiteral("feesTotal"))->text(), footerTotal);
    EXPECT_EQ(layer->findChild<QLabel*>(QStringLiteral("feesInstrument"))->text().isEmpty(), false);
    std::vector<QPushButton*> rows;
    std::vector<QWidget*> bodies;
    // Rows are collected by number until one is missing. The bound of 4 is one above the largest
    // expected count, so a surplus row would be noticed.
    for (int i = 0; i < 4; ++i) {
      auto* row = layer->findChild<QPushButton*>(QStringLiteral("feesRow_%1").arg(i));
      if (row == nullptr) break;
      rows.push_back(row);
      bodies.push_back(layer->findChild<QWidget*>(QStringLiteral("feesRowBody_%1").arg(i)));
    }
    // Fatal, because the clicks below use the first two rows by index.
    ASSERT_EQ(static_cast<int>(rows.size()), c.rows);
    // Visibility of the bodies in row order, read anew at each call, so one comparison covers both
    // the open row and all the closed ones.
    auto open = [&] {
      std::vector<bool> shown;
      for (auto* b : bodies) shown.push_back(b->isVisible());
      return shown;
    };
    EXPECT_EQ(open(), std::vector<bool>(rows.size(), false)) << "all closed at first";
    // Opening the second row first leaves something to close when the first row is clicked next.
    rows[1]->click();
    std::vector<bool> second(rows.size(), false);
    second[1] = true;
    EXPECT_EQ(open(), second);
    rows[0]->click();
    std::vector<bool> first(rows.size(), false);
    first[0] = true;
    EXPECT_EQ(open(), first) << "opening one closes the other";
    rows[0]->click();
    EXPECT_EQ(open(), std::vector<bool>(rows.size(), false)) << "a second tap closes it";
    QTest::mouseClick(layer->findChild<QPushButton*>(QStringLiteral("feesClose")), Qt::LeftButton);
    QCoreApplication::processEvents();
    // Has to happen before the window goes out of scope: it is destroyed ahead of the fixture and
    // would otherwise delete the panel that the fixture deletes again.
    t.panel->setParent(nullptr);
  }
}

// Saves pictures for a person to look at and asserts nothing about them. Two markets in three
// languages at two window sizes make twelve pictures of the ticket and twelve of its fee dialog.
TEST(DealTicketPanel, PictureInEachLanguageAndSize) {
  const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  // A variable that is set but empty counts as unset, since the paths below would then start at
  // the root folder.
  if (dir == nullptr || *dir == '\0') GTEST_SKIP() << "no screenshot folder";
  for (const auto& [broker, epic, ask, bid, size] :
       {std::tuple{SupportedBroker::igGroup, "EURUSD", 1.08502, 1.08494, "10000"},
        std::tuple{SupportedBroker::binance, "BTCUSDT", 64000.5, 63999.5, "0.25"}}) {
    for (Language l : {Language::en, Language::fr, Language::ru}) {
      for (auto [w, h] : {std::pair{1280, 720}, std::pair{1440, 900}}) {
        TicketFixture t(broker, epic, ask, bid);
        QWidget window;
        window.resize(w, h);
        window.setStyleSheet(QStringLiteral("background: #101317; color: #e6e8eb;"));
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        t.panel->setParent(&window);
        row->addWidget(t.panel.get());
        row->addStretch(1);
        // The values are typed before the language is applied, so the picture also shows that the
        // inputs survive the change.
        t.type("ticketQuantity", QString::fromLatin1(size));
        t.type("ticketStop", QStringLiteral("20"));
        t.type("ticketLimit", QStringLiteral("30"));
        t.panel->applyContext({l, &obsidianHybridStyle()});
        window.show();
        QCoreApplication::processEvents();
        // Broker, language and width together make the name unique; the height can be left out
        // because each width occurs with one height only.
        window.grab().save(qs(std::string(dir) + "/deal-ticket-" + std::string(enumName(broker)) + "-" +
                              std::string(languageCode(l)) + "-" + std::to_string(w) + ".png"));
        // The fee dialog over it, its first row open.
        t.child<QPushButton>("ticketFeesLink")->click();
        // Lets the dialog be laid out and shown before its first row is looked up and opened.
        QCoreApplication::processEvents();
        if (auto* row = window.findChild<QPushButton*>(QStringLiteral("feesRow_0"))) row->click();
        QCoreApplication::processEvents();
        window.grab().save(qs(std::string(dir) + "/deal-ticket-fees-" + std::string(enumName(broker)) + "-" +
                              std::string(languageCode(l)) + "-" + std::to_string(w) + ".png"));
        // Takes the panel back from the window, which is destroyed before the fixture at the end
        // of each pass.
        t.panel->setParent(nullptr);
      }
    }
  }
}

// Goes from the alert tab to the store and back: text that is no number sets nothing, a price adds
// an alert that the tab then lists, and its delete button removes it from the store.
TEST(DealTicketPanel, AlertTabSetsListsAndRemovesTheMarketsAlerts) {
  ManualEventLoop loop;
  // A fresh uuid in the name gives each run its own folder, so alerts left by another run cannot
  // be loaded here.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("zedevid-ticket-alerts-" + uuidV4());
  {
    // Lives in an inner block together with the panel, so both are gone before the folder is
    // removed. The panel is declared last because it points to the store and the feed.
    PriceAlertStore store(loop, folder);
    store.setUser(std::string("user-1"));
    CandlesFeed feed{100};
    DealTicketInputs inputs;
    inputs.broker = SupportedBroker::binance;
    inputs.epic = "BTCUSDT";
    inputs.feed = &feed;
    inputs.alerts = &store;
    // Closing and ordering do nothing here: an alert goes straight to the store and not through
    // the order callback.
    DealTicketPanel panel(std::move(inputs), [] {}, [](const CreatePositionRequest&, std::function<void(std::optional<DealTicketPanel::Refusal>)>) {});
    panel.applyContext({Language::en, &obsidianHybridStyle()});
    auto* price = panel.findChild<QLineEdit*>(QStringLiteral("ticketAlertPrice"));
    auto* set = panel.findChild<QPushButton*>(QStringLiteral("ticketAlertSet"));
    ASSERT_NE(price, nullptr);
    ASSERT_NE(set, nullptr);
    QTest::keyClicks(price, QStringLiteral("abc"));
    set->click();
    EXPECT_TRUE(store.alerts().empty());
    // The refused text is still in the box, and keyClicks would add the new digits to it.
    price->clear();
    QTest::keyClicks(price, QStringLiteral("65000"));
    set->click();
    // Asked for by market, and fatal, because the count label and the delete button below exist
    // only in this form for one alert.
    ASSERT_EQ(store.alertsFor("BTCUSDT").size(), 1u);
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("ticketAlertCount"))->text(), QStringLiteral("ACTIVE ALERTS (1)"));
    auto* remove = panel.findChild<QPushButton*>(QStringLiteral("ticketAlertDelete_0"));
    ASSERT_NE(remove, nullptr);
    remove->click();
    // Read from the store and not from the tab, to show that the alert itself is gone and not just
    // its row.
    EXPECT_TRUE(store.alerts().empty());
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zedevid
