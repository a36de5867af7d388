// The workspace toolbar's period list reads in the trader's language and still hands over the resolution.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "app/features/workspace/presentation/workspace_toolbar.h"

namespace zedevid {
namespace {

TEST(WorkspaceToolbarPeriods, ReadAsWordsOfTheLanguageAndKeepTheirResolution) {
  struct Case {
    Language language;
    Resolution resolution;
    const char* text;
  };
  const Case cases[] = {
      {Language::en, Resolution::MINUTE_15, "15 min"}, {Language::en, Resolution::HOUR_4, "4 hours"},
      {Language::en, Resolution::DAY, "1 day"},        {Language::fr, Resolution::HOUR, "1 heure"},
      {Language::fr, Resolution::WEEK, "1 semaine"},   {Language::ru, Resolution::HOUR_2, "2 часа"},
      {Language::ru, Resolution::DAY, "1 день"},       {Language::ru, Resolution::MONTH, "1 месяц"},
  };
  for (const Case& c : cases) {
    // Starts empty in each round, so a callback that never runs fails the final comparison instead
    // of passing on the previous case's value.
    std::optional<Resolution> picked;
    WorkspaceToolbarActions actions;
    actions.resolutionChanged = [&](Resolution r) { picked = r; };
    BrokerWorkspaceToolbar toolbar(actions);
    toolbar.applyContext(ScreenContext{c.language, nullptr});
    auto* combo = toolbar.findChild<QComboBox*>(QStringLiteral("toolbarResolution"));
    ASSERT_NE(combo, nullptr);
    // Each entry carries the enum's integer as its item data. findData gives -1 when no entry
    // matches, so the index is checked before it is used.
    const int index = combo->findData(static_cast<int>(c.resolution));
    ASSERT_GE(index, 0);
    EXPECT_EQ(combo->itemText(index).toStdString(), c.text);
    // The search is case-sensitive: "15 min" and "4 hours" pass, while a raw enum name such as
    // MINUTE_15 or HOUR_4 fails. It covers the whole list, not just the period under test.
    for (int i = 0; i < combo->count(); ++i) {
      EXPECT_FALSE(combo->itemText(i).contains(QStringLiteral("MINUTE")) || combo->itemText(i).contains(QStringLiteral("HOUR")))
          << combo->itemText(i).toStdString();
    }
    combo->setCurrentIndex(index);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is sent
    // by hand to play the trader's click.
    Q_EMIT combo->activated(index);
    EXPECT_EQ(picked, c.resolution);
  }
}

// A running strategy fills the right end of the row (its controls, its runner chip, the exposure
// pill, the screen's depth, sell and buy): at the desktop sizes the strategy label gives up width
// so that no control is cut and no scroll bar appears; with room to spare it reads in full.
TEST(WorkspaceToolbarFit, TheStrategyLabelGivesWayBeforeAnyControlIsCut) {
  struct Case {
    Language language;
    int width;
    const char* name;
    const char* controls;
    const char* chip;
    const char* dom;
    const char* sell;
    const char* buy;
    // True when the label is expected in full at this width; false when it must end in an
    // ellipsis. Only the long Russian texts at 1280 call for the short form; the same texts fit at
    // 1440.
    bool fullLabel;
  };
  const Case cases[] = {
      {Language::ru, 1280, "Road Made For ETH", "Активировать 24/7", "● Работает · Binance", "DOM", "Продать", "Купить", false},
      {Language::fr, 1280, "Road Made For ETH", "Activer 24/7", "● En cours · Binance", "DOM", "Vendre", "Acheter", true},
      {Language::en, 1280, "Road Made For ETH", "Activate 24/7", "● Running · Binance", "DOM", "Sell", "Buy", true},
      {Language::ru, 1440, "Road Made For ETH", "Активировать 24/7", "● Работает · Binance", "DOM", "Продать", "Купить", true},
      {Language::en, 1280, "ETH", "Activate 24/7", "● Running · Binance", "DOM", "Sell", "Buy", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " " << static_cast<int>(c.language) << " " << c.name);
    QWidget host;
    WorkspaceToolbarActions actions;
    actions.back = [] {};
    // The host owns the toolbar and deletes it at the end of the round, so no delete is needed
    // here.
    auto* toolbar = new BrokerWorkspaceToolbar(std::move(actions), &host);
    toolbar->applyContext(ScreenContext{c.language, nullptr});
    // The label goes into the slot's own layout, so a slot has to come with one already set.
    auto pill = [](QWidget* slot, const char* text) {
      auto* label = new QLabel(QString::fromUtf8(text), slot);
      slot->layout()->addWidget(label);
    };
    pill(toolbar->riskBanner(), "⚠ 42% / 35%");
    auto* controls = new QPushButton(QString::fromUtf8(c.controls), toolbar->strategyControlsSlot());
    toolbar->strategyControlsSlot()->layout()->addWidget(controls);
    pill(toolbar->runnerChipSlot(), c.chip);
    std::vector<QPushButton*> trailing;
    for (const char* text : {c.dom, c.sell, c.buy}) {
      auto* b = new QPushButton(QString::fromUtf8(text), toolbar);
      // A floor of 96 pixels keeps the layout from squeezing these buttons further, so the room
      // has to come from elsewhere in the row.
      b->setMinimumWidth(96);
      toolbar->trailing()->addWidget(b);
      trailing.push_back(b);
    }
    MarketData::Fields f;
    f.epic = "BTCUSDT";
    BrokerWorkspaceChanges open;
    open.activeMarket = MarketData(std::move(f));
    toolbar->render(BrokerWorkspaceState{}.copyWith(open), std::string(c.name), std::string("s1"));
    // The host has no layout that would stretch its child, so the toolbar gets its size directly
    // as well.
    toolbar->resize(c.width, 48);
    host.resize(c.width, 48);
    host.show();
    // Layout changes travel as posted events and can post further ones; several rounds let the row
    // settle before it is measured.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();

    auto* scroll = toolbar->findChild<QScrollArea*>(QStringLiteral("workspaceToolbarScroll"));
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    // A hidden scroll bar alone does not prove that the content fits, so the widths are compared
    // too.
    EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
    for (QPushButton* b : trailing) {
      // The button's place is taken in viewport coordinates. QRect::right() is left + width - 1:
      // in a viewport 1280 wide, a 96-pixel button at 1184 ends at 1279, the last column allowed.
      const QRect at(b->mapTo(scroll->viewport(), QPoint(0, 0)), b->size());
      EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
      EXPECT_LE(at.right(), scroll->viewport()->width() - 1) << b->text().toStdString() << " ends past the row";
    }
    auto* strategy = toolbar->findChild<QPushButton*>(QStringLiteral("strategyMenuButton"));
    const QString label = QStringLiteral("Strategy | ") + QString::fromUtf8(c.name);
    // The tooltip holds the full label in both outcomes, so a shortened name can still be read.
    EXPECT_EQ(strategy->toolTip(), label);
    if (c.fullLabel) {
      EXPECT_EQ(strategy->text(), label);
    } else {
      // 0x2026 is the single ellipsis character, not three dots.
      EXPECT_TRUE(strategy->text().endsWith(QChar(0x2026))) << strategy->text().toStdString();
    }
  }
}

}  // namespace
}  // namespace zedevid
