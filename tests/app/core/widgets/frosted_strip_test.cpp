// The strips over the top of a screen: the broker warning, the one-line message cut with an
// ellipsis, and the blur of what lies behind a strip.

#include <gtest/gtest.h>

#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "app/features/runner/presentation/broker_degraded_banner.h"
#include "app/core/widgets/frosted_strip.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/features/navigation/presentation/support_dialog.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/qt_text.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

RunnerSession erroneous(const std::string& broker, std::optional<std::string> message) {
  RunnerSession s;
  s.id = broker;
  s.broker = broker;
  s.status = RunnerStatus::error;
  s.errorMessage = std::move(message);
  return s;
}

TEST(BrokerDegradedBanner, TextByStateAndLanguage) {
  const auto fine = PlatformStatusState::fromSessions({});
  EXPECT_FALSE(brokerBannerContentFor(fine, SupportedBroker::binance, Language::en).visible);
  const auto titled = PlatformStatusState::fromSessions({erroneous("binance", "Order gateway timeout")});
  EXPECT_EQ(brokerBannerContentFor(titled, SupportedBroker::binance, Language::ru).text, "Order gateway timeout");
  EXPECT_FALSE(brokerBannerContentFor(titled, SupportedBroker::bybit, Language::en).visible);

  // An incident titled by the state itself is still a message; a degraded entry without any
  // incident falls back to the sentence naming the broker.
  PlatformStatusState untitled = PlatformStatusState::fromSessions({erroneous("binance", std::nullopt)});
  EXPECT_EQ(brokerBannerContentFor(untitled, SupportedBroker::binance, Language::en).text, "Runner binance encounter error");
  untitled.activeIncidents = Json::array();
  const std::string name(displayName(SupportedBroker::binance));
  EXPECT_EQ(brokerBannerContentFor(untitled, SupportedBroker::binance, Language::en).text,
            name + " market feed is experiencing vendor delays. Hard stops remain active.");
  EXPECT_EQ(brokerBannerContentFor(untitled, SupportedBroker::binance, Language::fr).text,
            "Le flux de marché de " + name + " subit des retards du fournisseur. Les Stop Loss fermes restent actifs.");
  EXPECT_EQ(brokerBannerContentFor(untitled, SupportedBroker::binance, Language::ru).text,
            "В рыночном фиде " + name +
                " наблюдаются задержки поставщика данных. Серверные стоп-лоссы (Hard Stops) остаются активными.");
  EXPECT_EQ(checkStatusText(Language::fr), "Vérifier l'état");
}

TEST(BrokerDegradedBanner, GrowsWhileItsBrokerIsDegradedAndCutsALongTitle) {
  ManualEventLoop loop;
  SupabaseService gateway(loop);
  SystemStatusController status(loop, gateway, [] { return std::optional<std::string>(); });
  int opened = 0;
  QWidget page;
  page.resize(420, 200);
  auto* banner = new BrokerDegradedBanner(status, SupportedBroker::binance, Language::en, [&] { ++opened; }, &page);
  banner->setGeometry(0, 0, 420, BrokerDegradedBanner::kStripHeight);
  page.show();
  EXPECT_FALSE(banner->isShown());
  EXPECT_EQ(banner->maximumHeight(), 0);

  const std::string longTitle(400, 'x');
  status.onSessions({erroneous("binance", longTitle)});
  EXPECT_TRUE(banner->isShown());
  auto* animation = banner->findChild<QPropertyAnimation*>();
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(animation->duration(), 250);
  EXPECT_EQ(animation->easingCurve().type(), QEasingCurve::OutCubic);
  EXPECT_EQ(animation->endValue().toInt(), BrokerDegradedBanner::kStripHeight);
  animation->setCurrentTime(animation->duration());  // the end of the growth, without waiting for it
  EXPECT_EQ(banner->maximumHeight(), BrokerDegradedBanner::kStripHeight);
  auto* message = banner->findChild<ElidedLabel*>(QStringLiteral("brokerBannerMessage"));
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->fullText(), qs(longTitle));
  EXPECT_EQ(message->toolTip(), qs(longTitle));
  EXPECT_TRUE(message->text().endsWith(QChar(0x2026))) << "cut with an ellipsis";
  EXPECT_LE(message->fontMetrics().horizontalAdvance(message->text()), message->width());

  QTest::mouseClick(banner->findChild<QPushButton*>(QStringLiteral("brokerBannerCheckStatus")), Qt::LeftButton);
  EXPECT_EQ(opened, 1);
  // Repaints reuse the blurred backdrop; a new state computes it again.
  banner->grab();
  const int computed = banner->backdropComputations();
  EXPECT_GE(computed, 1);
  banner->grab();
  banner->grab();
  EXPECT_EQ(banner->backdropComputations(), computed);
  status.onSessions({erroneous("binance", "another")});
  banner->grab();
  EXPECT_EQ(banner->backdropComputations(), computed + 1);

  status.onSessions({});
  EXPECT_FALSE(banner->isShown());
}

// The blur against the Gaussian itself: a flat image stays flat, mass is kept, and a sharp edge
// spreads as the normal distribution's cumulative curve with sigma 8.
TEST(FrostedStrip, GaussianBlurOfAFlatImageAnEdgeAndItsMass) {
  QImage flat(40, 10, QImage::Format_ARGB32_Premultiplied);
  flat.fill(qRgba(120, 60, 30, 255));
  const QImage same = gaussianBlur(flat, 8);
  EXPECT_EQ(same.pixel(0, 0), flat.pixel(0, 0));
  EXPECT_EQ(same.pixel(39, 9), flat.pixel(39, 9));

  QImage edge(200, 4, QImage::Format_ARGB32_Premultiplied);
  for (int x = 0; x < 200; ++x) {
    for (int y = 0; y < 4; ++y) edge.setPixel(x, y, x < 100 ? qRgba(0, 0, 0, 255) : qRgba(255, 255, 255, 255));
  }
  const QImage blurred = gaussianBlur(edge, 8);
  for (const int x : {84, 92, 96, 100, 104, 108, 116}) {
    // Pixel x samples the edge at distance (x - 99.5) from it.
    const double expected = 255 * 0.5 * std::erfc(-(x - 99.5) / (8 * std::sqrt(2.0)));
    EXPECT_NEAR(qRed(blurred.pixel(x, 2)), expected, 1.5) << x;
  }
  long before = 0, after = 0;
  for (int x = 0; x < 200; ++x) before += qRed(edge.pixel(x, 0)), after += qRed(blurred.pixel(x, 0));
  EXPECT_NEAR(static_cast<double>(after), static_cast<double>(before), 200.0);
}

TEST(FrostedStrip, TheBackdropIsWhatLiesBehindTheStripBlurred) {
  class Stripes : public QWidget {
   public:
    using QWidget::QWidget;

   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter p(this);
      p.fillRect(rect(), Qt::white);
      for (int x = 0; x < width(); x += 4) p.fillRect(x, 0, 2, height(), Qt::black);
    }
  };
  QWidget window;
  window.resize(300, 200);
  auto* content = new Stripes(&window);
  content->setGeometry(window.rect());
  auto* strip = new QWidget(&window);
  strip->setGeometry(0, 0, 300, 40);
  window.show();
  const QImage backdrop = blurredBackdrop(strip, content, 8);
  ASSERT_EQ(backdrop.size(), QSize(300, 40));
  // Stripes of two black and two white pixels blur to an even grey: no stripe survives.
  for (const int x : {50, 51, 52, 53}) EXPECT_NEAR(qRed(backdrop.pixel(x, 20)), 128, 6) << x;
  EXPECT_TRUE(blurredBackdrop(strip, nullptr, 8).isNull());
}

// Half black, half white: the edge between them shows how far a blur spread.
class Halves : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRect(0, 0, width() / 2, height()), Qt::black);
    p.fillRect(QRect(width() / 2, 0, width() - width() / 2, height()), Qt::white);
  }
};

TEST(FrostedStrip, TheCacheComputesAgainOnlyWhenThePlaceOrTheContentChanged) {
  QWidget window;
  window.resize(300, 200);
  auto* content = new Halves(&window);
  content->setGeometry(window.rect());
  auto* strip = new QWidget(&window);
  strip->setGeometry(0, 0, 300, 40);
  window.show();
  BackdropCache cache(8);
  const QImage first = cache.get(strip, content);
  EXPECT_EQ(first.size(), QSize(300, 40));
  cache.get(strip, content);
  cache.get(strip, content);
  EXPECT_EQ(cache.computations(), 1);
  strip->move(0, 60);
  cache.get(strip, content);
  EXPECT_EQ(cache.computations(), 2);
  content->resize(280, 200);
  cache.get(strip, content);
  EXPECT_EQ(cache.computations(), 3);
  cache.invalidate();
  cache.get(strip, content);
  EXPECT_EQ(cache.computations(), 4);
}

TEST(FrostedStrip, TheSupportDialogBlursWhatLiesBehindItOncePerSize) {
  QWidget host;
  host.resize(640, 480);
  auto* content = new Halves(&host);
  content->setGeometry(host.rect());
  host.show();
  ModalOverlay* dialog = showSupportDialog(&host, ScreenContext{Language::en, &obsidianHybridStyle()}, {});
  for (int i = 0; i < 4; ++i) dialog->grab();
  EXPECT_EQ(dialog->backdropComputations(), 1);
  const QImage& backdrop = dialog->backdrop();
  ASSERT_EQ(backdrop.size(), QSize(640, 480));
  // Far from the edge each half keeps its colour (the layer's own dimming and panel are not in
  // it); at the edge the two meet in a grey, and 16 pixels off it the blur still shows.
  EXPECT_LE(qRed(backdrop.pixel(40, 20)), 8);
  EXPECT_GE(qRed(backdrop.pixel(600, 20)), 247);
  EXPECT_NEAR(qRed(backdrop.pixel(320, 20)), 128, 24);
  const int left = qRed(backdrop.pixel(304, 20)), right = qRed(backdrop.pixel(336, 20));
  EXPECT_GT(left, 8);
  EXPECT_LT(right, 247);
  EXPECT_LT(left, right);

  host.resize(700, 500);
  dialog->grab();
  EXPECT_EQ(dialog->backdropComputations(), 2);
  EXPECT_EQ(dialog->backdrop().size(), QSize(700, 500));
}

}  // namespace
}  // namespace zedevid
