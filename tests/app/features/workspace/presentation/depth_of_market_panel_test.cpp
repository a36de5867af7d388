// The depth-of-market panel says it is simulated, follows the price, and while the connection is
// down it is covered, keeps its last ladder and answers a press with the blocked-trading message.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QTest>
#include <map>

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

// The spread row is painted text: it follows the language like the headings, also when the
// language changes after the ladder was filled.
TEST(DepthOfMarketPanel, TheSpreadRowSpeaksTheScreensLanguage) {
  const struct {
    Language language;
    const char* text;
  } cases[] = {{Language::en, "SPREAD: 1.5000"}, {Language::fr, "SPREAD : 1.5000"}, {Language::ru, "СПРЕД: 1.5000"}};
  DepthOfMarketPanel panel({}, {});
  panel.applyContext({Language::en, &obsidianHybridStyle()});
  panel.setPrice(7500);
  auto* mid = panel.findChild<QWidget*>(QStringLiteral("dom_row_8"));
  ASSERT_NE(mid, nullptr);
  for (const auto& c : cases) {
    panel.applyContext({c.language, &obsidianHybridStyle()});
    EXPECT_EQ(mid->accessibleName(), QString::fromUtf8(c.text)) << static_cast<int>(c.language);
  }
  EXPECT_TRUE(panel.findChild<QWidget*>(QStringLiteral("dom_row_7"))->accessibleName().isEmpty());
}

// Paints of the ladder's rows: which row, and whether the whole row or only its price cell.
struct RowPaints : QObject {
  std::map<QString, QRect> painted;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && o->objectName().startsWith(QStringLiteral("dom_row_"))) {
      painted[o->objectName()] |= static_cast<QPaintEvent*>(e)->rect();
    }
    return false;
  }
};

// A new price paints again each row whose price text moved, and no row whose text stayed; the
// spread row's text follows the tick only.
TEST(DepthOfMarketPanel, ANewPricePaintsTheRowsWhosePriceTextMoved) {
  struct Row {
    const char* what;
    double from;
    double to;
    int rowsPainted;
  };
  const std::vector<Row> rows{
      {"every level moves", 7500, 7600, 16},
      {"the same texts at two decimals", 7500, 7500.001, 0},
      {"four decimals below 100", 50, 50.5, 16},
      {"the tick changes past 1000", 999, 1001, 17},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    DepthOfMarketPanel panel([] {}, [](const QString&) {});
    panel.applyContext({Language::en, &obsidianHybridStyle()});
    panel.resize(240, 600);
    panel.show();
    panel.setPrice(row.from);
    QApplication::processEvents();
    RowPaints paints;
    qApp->installEventFilter(&paints);
    panel.setPrice(row.to);
    QApplication::processEvents();
    qApp->removeEventFilter(&paints);
    EXPECT_EQ(static_cast<int>(paints.painted.size()), row.rowsPainted);
    for (int i = 0; i < 17; ++i) {
      auto* view = panel.findChild<QWidget*>(QStringLiteral("dom_row_") + QString::number(i));
      const auto found = paints.painted.find(view->objectName());
      if (found == paints.painted.end()) continue;
      // The price column (its middle two fifths) is always inside what was painted.
      const int third = view->width() * 3 / 10;
      EXPECT_TRUE(found->second.contains(QRect(third, 0, view->width() - 2 * third, view->height()))) << i;
    }
  }
}

}  // namespace
}  // namespace zedevid
