// The depth-of-market panel says it is simulated, follows the price, and while the connection is
// down it is covered, keeps its last ladder and answers a press with the blocked-trading message.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "app/core/theme/app_theme_style.h"
#include "app/features/workspace/presentation/depth_of_market_panel.h"

namespace zedevid {
namespace {

TEST(DepthOfMarketPanel, SimulatedFollowsThePriceAndFreezesOffline) {
  int closes = 0;
  QStringList messages;
  DepthOfMarketPanel panel([&] { ++closes; }, [&](const QString& text) { messages << text; });
  panel.applyContext({Language::en, &obsidianHybridStyle()});
  panel.resize(240, 600);
  panel.show();
  EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("domSimulated"))->text(), QStringLiteral("Simulated — no depth feed"));
  EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("domTitle"))->text(), QStringLiteral("DOM (Depth)"));
  panel.setPrice(7500);
  EXPECT_DOUBLE_EQ(panel.data().midPrice, 7500);
  ASSERT_NE(panel.findChild<QWidget*>(QStringLiteral("dom_row_16")), nullptr);
  QTest::mouseClick(panel.findChild<QWidget*>(QStringLiteral("dom_row_3")), Qt::LeftButton);
  EXPECT_TRUE(messages.isEmpty()) << "a press does nothing while connected";

  panel.setConnectionDown(true);
  auto* frozen = panel.findChild<QLabel*>(QStringLiteral("domFrozen"));
  EXPECT_TRUE(frozen->isVisible());
  EXPECT_EQ(frozen->text(), QStringLiteral("DOM FROZEN • FEED OFFLINE"));
  panel.setPrice(7600);
  EXPECT_DOUBLE_EQ(panel.data().midPrice, 7500) << "frozen at its last values";
  QTest::mouseClick(frozen, Qt::LeftButton);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], QStringLiteral("Trading blocked: Order cannot be placed while market connection is offline."));
  panel.setConnectionDown(false);
  EXPECT_FALSE(frozen->isVisible());
  panel.setPrice(7600);
  EXPECT_DOUBLE_EQ(panel.data().midPrice, 7600);
  panel.applyContext({Language::fr, &obsidianHybridStyle()});
  EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("domSimulated"))->text(), QStringLiteral("Simulé — pas de flux de profondeur"));
  QTest::mouseClick(panel.findChild<QWidget*>(QStringLiteral("domClose")), Qt::LeftButton);
  EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace zedevid
