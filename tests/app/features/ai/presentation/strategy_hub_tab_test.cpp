// The strategy hub's frame: its strip of three mode tabs, the back action away from the list, the
// bodies built once on first show, what it shows outliving the screen, and its bar on wide and
// phone-sized windows.

#include "app/features/ai/presentation/strategy_hub_tab.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/core/theme/app_theme_style.h"

namespace zedevid {
namespace {

class Body : public Screen {
 public:
  using Screen::Screen;
  void applyContext(const ScreenContext& context) override { language = context.language; }
  Language language = Language::en;
};

struct Hub {
  explicit Hub(bool importer = true, std::shared_ptr<StrategyHubSubMode> shown = nullptr) {
    StrategyHubBodies bodies;
    bodies.list = list = new Body;
    bodies.copilot = maker(copilot);
    if (importer) bodies.importer = maker(this->importer);
    bodies.community = maker(community);
    bodies.back = [this] { ++backs; };
    tab = std::make_unique<StrategyHubTab>(std::move(bodies), std::move(shown));
    tab->applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
    tab->resize(1280, 720);
    tab->show();
  }
  std::function<Screen*(QWidget*)> maker(std::vector<Body*>& built) {
    return [&built](QWidget* parent) -> Screen* {
      built.push_back(new Body(parent));
      return built.back();
    };
  }
  QAbstractButton* tabNamed(const char* name) const { return tab->findChild<QAbstractButton*>(QString::fromLatin1(name)); }
  QPushButton* back() const { return tab->findChild<QPushButton*>(QStringLiteral("hubBack")); }
  QWidget* shownBody() const { return tab->findChild<QStackedWidget*>()->currentWidget(); }
  // The strip's tabs, left to right.
  std::vector<QAbstractButton*> strip() const {
    std::vector<QAbstractButton*> tabs;
    for (auto* button : tab->findChildren<QAbstractButton*>()) {
      if (button->objectName().startsWith(QStringLiteral("hubMode"))) tabs.push_back(button);
    }
    std::sort(tabs.begin(), tabs.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    return tabs;
  }
  void settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
  }

  Body* list = nullptr;
  std::vector<Body*> copilot, importer, community;
  int backs = 0;
  std::unique_ptr<StrategyHubTab> tab;
};

TEST(StrategyHubTab, TheStripHoldsThreeTabsInEachLanguageAndNoneForTheCopilot) {
  Hub hub;
  hub.settle();
  const struct {
    Language language;
    std::vector<std::string> texts;
  } cases[] = {
      {Language::en, {"My Strategies", "YouTube-to-Strategy (Video Importer)", "Community Library"}},
      {Language::fr, {"Mes stratégies", "YouTube vers Stratégie (Importateur vidéo)", "Bibliothèque communautaire"}},
      {Language::ru, {"Мои стратегии", "YouTube в стратегию (Импорт видео)", "Библиотека сообщества"}},
  };
  for (const auto& c : cases) {
    hub.tab->applyContext(ScreenContext{c.language, &obsidianHybridStyle()});
    hub.settle();
    std::vector<std::string> texts;
    for (auto* tab : hub.strip()) texts.push_back(tab->text().toStdString());
    EXPECT_EQ(texts, c.texts);
  }
  EXPECT_EQ(hub.tabNamed("hubModeForge")->property("tourTarget").toString(), QStringLiteral("strategy_mode_forge"));
  EXPECT_TRUE(hub.tabNamed("hubModeForge")->isChecked());

  Hub withoutImporter(false);
  withoutImporter.settle();
  ASSERT_EQ(withoutImporter.strip().size(), 2u);
  EXPECT_EQ(withoutImporter.strip()[1]->objectName(), QStringLiteral("hubModeCommunity"));
  withoutImporter.tab->setSubMode(StrategyHubSubMode::youtubeImporter);
  EXPECT_EQ(withoutImporter.tab->subMode(), StrategyHubSubMode::theForge) << "a mode without a body changes nothing";
}

// Each body is built on its first show, in the hub's language, and follows later changes; a click on
// the tab already selected keeps it selected.
TEST(StrategyHubTab, TabsShowTheirBodiesBuiltOnce) {
  Hub hub;
  hub.tab->applyContext(ScreenContext{Language::ru, &obsidianHybridStyle()});
  EXPECT_TRUE(hub.community.empty());
  QTest::mouseClick(hub.tabNamed("hubModeCommunity"), Qt::LeftButton);
  ASSERT_EQ(hub.community.size(), 1u);
  EXPECT_EQ(hub.shownBody(), hub.community[0]);
  EXPECT_EQ(hub.community[0]->language, Language::ru);
  EXPECT_TRUE(hub.tabNamed("hubModeCommunity")->isChecked());
  EXPECT_FALSE(hub.tabNamed("hubModeForge")->isChecked());
  QTest::mouseClick(hub.tabNamed("hubModeCommunity"), Qt::LeftButton);
  EXPECT_TRUE(hub.tabNamed("hubModeCommunity")->isChecked());
  QTest::mouseClick(hub.tabNamed("hubModeImporter"), Qt::LeftButton);
  ASSERT_EQ(hub.importer.size(), 1u);
  EXPECT_EQ(hub.shownBody(), hub.importer[0]);
  hub.tab->applyContext(ScreenContext{Language::fr, &obsidianHybridStyle()});
  EXPECT_EQ(hub.community[0]->language, Language::fr);
  QTest::mouseClick(hub.tabNamed("hubModeCommunity"), Qt::LeftButton);
  EXPECT_EQ(hub.shownBody(), hub.community[0]);
  EXPECT_EQ(hub.community.size(), 1u) << "one body a mode";
}

// Away from the list the bar offers "Back to strategies"; it brings the list back and runs the back
// hook (which clears the selected strategy), then goes.
TEST(StrategyHubTab, TheBackActionShowsAwayFromTheListAndReturnsToIt) {
  Hub hub;
  hub.settle();
  EXPECT_FALSE(hub.back()->isVisible());
  for (StrategyHubSubMode mode : {StrategyHubSubMode::aiCopilot, StrategyHubSubMode::youtubeImporter,
                                  StrategyHubSubMode::communityLibrary}) {
    hub.tab->setSubMode(mode);
    hub.settle();
    ASSERT_TRUE(hub.back()->isVisible());
    EXPECT_EQ(hub.back()->text(), QStringLiteral("Back to strategies"));
    QTest::mouseClick(hub.back(), Qt::LeftButton);
    EXPECT_EQ(hub.shownBody(), hub.list);
    EXPECT_EQ(hub.tab->subMode(), StrategyHubSubMode::theForge);
    EXPECT_TRUE(hub.tabNamed("hubModeForge")->isChecked());
    EXPECT_FALSE(hub.back()->isVisible());
  }
  EXPECT_EQ(hub.backs, 3);
  hub.tab->setSubMode(StrategyHubSubMode::aiCopilot);
  for (auto [language, text] : {std::pair{Language::fr, "Retour aux stratégies"}, std::pair{Language::ru, "Назад к стратегиям"}}) {
    hub.tab->applyContext(ScreenContext{language, &obsidianHybridStyle()});
    EXPECT_EQ(hub.back()->text(), QString::fromUtf8(text));
  }
}

// A hub built later with the same memory opens on what the last one showed; the memory follows each
// change.
TEST(StrategyHubTab, WhatTheHubShowsOutlivesTheScreen) {
  auto shown = std::make_shared<StrategyHubSubMode>(StrategyHubSubMode::theForge);
  {
    Hub first(true, shown);
    first.tab->setSubMode(StrategyHubSubMode::communityLibrary);
    EXPECT_EQ(*shown, StrategyHubSubMode::communityLibrary);
  }
  Hub second(true, shown);
  ASSERT_EQ(second.community.size(), 1u);
  EXPECT_EQ(second.shownBody(), second.community[0]);
  EXPECT_TRUE(second.tabNamed("hubModeCommunity")->isChecked());
  second.tab->setSubMode(StrategyHubSubMode::youtubeImporter);
  EXPECT_EQ(*shown, StrategyHubSubMode::youtubeImporter);
  Hub withoutImporter(false, shown);
  EXPECT_EQ(withoutImporter.shownBody(), withoutImporter.list);
  EXPECT_EQ(*shown, StrategyHubSubMode::theForge);
}

// The bar: one row on a desktop window, the back action at its right end; at most 1400 wide and
// centred on a wide one; the back action over the strip on a phone-sized window.
TEST(StrategyHubTab, TheBarIsARowOnDesktopAndAColumnOnAPhone) {
  Hub hub;
  hub.tab->setSubMode(StrategyHubSubMode::communityLibrary);
  auto* strip = hub.tab->findChild<QWidget*>(QStringLiteral("strategyHubTabs"));
  const struct {
    int width;
    bool column;
    int margin;
  } cases[] = {{1280, false, 32}, {2000, false, 300}, {900, false, 24}, {700, true, 16}};
  for (const auto& c : cases) {
    hub.tab->resize(c.width, 720);
    hub.settle();
    const QRect back = hub.back()->geometry();
    const QRect tabs = strip->geometry();
    EXPECT_EQ(tabs.left(), c.margin) << c.width;
    if (c.column) {
      EXPECT_GE(tabs.top(), back.bottom()) << "back over the strip";
      EXPECT_EQ(back.left(), c.margin);
    } else {
      EXPECT_EQ(back.right(), c.width - c.margin - 1) << c.width;
      EXPECT_LT(tabs.right(), back.left());
      EXPECT_LE(back.right() - tabs.left() + 1, 1400);
    }
  }
}

}  // namespace
}  // namespace zedevid
