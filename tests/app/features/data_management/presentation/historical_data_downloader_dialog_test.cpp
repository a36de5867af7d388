// The historical data downloader dialog offscreen over a real controller, cache and downloader on
// loopback mirrors and the fake clock: the sections follow the controller, symbol edits wait for a
// 300 ms pause, Cancel stops a download and stays, the close button stops and closes, a progress of
// 0 reads "(0%)" on an indeterminate bar, and a bundle that lands after the dialog closed is never
// handed over. With ZEDEVID_SCREENSHOT_DIR set it saves the dialog mid-download in each language
// at two window sizes.

#include "app/features/data_management/presentation/historical_data_downloader_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/qt_text.h"
#include "domain/core/json.h"
#include "domain/history/history_test_support.h"

// Scripted replies are written as {status, body}, leaving headers and fault at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace zedevid {
namespace downloader_dialog_test {
namespace fs = std::filesystem;

using testing::Fault;
using testing::kKlines;
using testing::klinePage;

const DateTime kNow = DateTime::utc(2024, 6, 1, 12);

StrategyByMarket emaCross(const std::string& indicatorTimeframe = {}) {
  std::ifstream in(std::string(ZEDEVID_SOURCE_DIR) + "/examples/strategies/ema_cross.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string raw = text.str();
  if (!indicatorTimeframe.empty()) {
    const std::string from = R"("timeframe": null)";
    for (auto at = raw.find(from); at != std::string::npos; at = raw.find(from, at)) {
      raw.replace(at, from.size(), R"("timeframe": ")" + indicatorTimeframe + "\"");
    }
  }
  return StrategyByMarket::fromMap(decodeJson(raw));
}

std::vector<Candle> hourly(DateTime last, int count) {
  std::vector<Candle> out;
  for (int i = count - 1; i >= 0; --i) {
    const DateTime open = last.subtract(hours(i));
    out.emplace_back(open, open.add(hours(1)), 10.0 + i, 12.0 + i, 9.0 + i, 11.0 + i, 1.0);
  }
  return out;
}

struct Harness : testing::DownloadHarness {
  Harness()
      : DownloadHarness(kNow),
        folder(fs::temp_directory_path() / ("zedevid_downloader_dialog_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name())),
        cache((fs::remove_all(folder), folder), nullptr, [this] { return loop.now(); }),
        sync(*downloader, cache) {}
  ~Harness() { fs::remove_all(folder); }

  std::shared_ptr<HistoricalDataDownloaderController> controller(Resolution resolution = Resolution::HOUR) {
    return std::make_shared<HistoricalDataDownloaderController>(resolution, sync, cache);
  }
  HistoricalDataDownloaderDialog::OnInject inject() {
    return [this](DownloadedBundleResult bundle) {
      ++injections;
      injected = std::move(bundle);
    };
  }

  fs::path folder;
  LocalCandleCacheService cache;
  HistoricalDataSync sync;
  int injections = 0;
  std::optional<DownloadedBundleResult> injected;
};

// Waits until what the network sent before now has reached the loop: a download of another symbol,
// asked for after, answers after it.
void settle(Harness& h) {
  auto probe = h.controller();
  probe->onSymbolChanged("PROBEUSDT");
  h.mirrors[0]->enqueue("GET", kKlines, {200, klinePage(kNow.subtract(hours(1)), 10)});
  bool answered = false;
  probe->download({Resolution::HOUR}, "", [&](std::optional<DownloadedBundleResult>) { answered = true; });
  ASSERT_TRUE(h.drive([&] { return answered; }));
}

template <typename T = QWidget>
T* named(QWidget& root, const char* name) {
  return root.findChild<T*>(QString::fromLatin1(name));
}

bool shown(QWidget& root, const char* name) {
  QWidget* w = named(root, name);
  return w != nullptr && w->isVisible();
}

QString textOf(QWidget& root, const char* name) {
  if (auto* label = named<QLabel>(root, name)) return label->text();
  if (auto* button = named<QPushButton>(root, name)) return button->text();
  return {};
}

QStringList chipTexts(QWidget& dialog) {
  QStringList out;
  for (QLabel* chip : dialog.findChildren<QLabel*>(QStringLiteral("mtfChip"))) out << chip->text();
  return out;
}

TEST(HistoricalDataDownloaderDialog, ChipsNameEveryResolutionTheRunNeedsOnce) {
  const StrategyByMarket daily = emaCross();
  const StrategyByMarket fourHours = emaCross("HOUR_4");
  const struct {
    const char* what;
    const StrategyByMarket* strategy;
    Resolution primary;
    QStringList chips;
  } cases[] = {
      {"no strategy", nullptr, Resolution::HOUR, {QStringLiteral("1h (Primary)")}},
      {"a daily strategy on hours", &daily, Resolution::HOUR,
       {QStringLiteral("1h (Primary)"), QStringLiteral("1d (MTF required)")}},
      {"a daily strategy on days", &daily, Resolution::DAY, {QStringLiteral("1d (Primary)")}},
      {"indicators on four hours", &fourHours, Resolution::DAY,
       {QStringLiteral("1d (Primary)"), QStringLiteral("4h (MTF required)")}},
  };
  Harness h;
  for (const auto& c : cases) {
    HistoricalDataDownloaderDialog dialog(h.controller(c.primary), h.loop, c.strategy, Language::en, h.inject());
    EXPECT_EQ(chipTexts(dialog), c.chips) << c.what;
    EXPECT_EQ(static_cast<int>(dialog.requiredResolutions().size()), c.chips.size()) << c.what;
    EXPECT_EQ(dialog.requiredResolutions().front(), c.primary) << c.what;
  }
  HistoricalDataDownloaderDialog fr(h.controller(Resolution::HOUR), h.loop, &daily, Language::fr, h.inject());
  EXPECT_EQ(chipTexts(fr), (QStringList{QStringLiteral("1h (Principal)"), QStringLiteral("1d (MTF requis)")}));
  EXPECT_EQ(textOf(fr, "depthGuidance"), QStringLiteral("~10j en M15 / ~40j en H1"));
  HistoricalDataDownloaderDialog ru(h.controller(Resolution::HOUR), h.loop, &daily, Language::ru, h.inject());
  EXPECT_EQ(textOf(ru, "depthGuidance"), QString::fromUtf8("~10 дн. в M15 / ~40 дн. в H1"));
  EXPECT_EQ(textOf(ru, "provider_yahooFinance"), QString::fromUtf8("Yahoo Finance (Форекс, индексы, акции)"));
}

TEST(HistoricalDataDownloaderDialog, SectionsFollowTheProviderTheSymbolAndTheCache) {
  Harness h;
  h.cache.saveDataset(hourly(kNow.subtract(hours(1)), 5), "binance", Resolution::HOUR, "BTCUSDT");
  auto controller = h.controller();
  HistoricalDataDownloaderDialog dialog(controller, h.loop, nullptr, Language::en, h.inject());
  dialog.show();
  auto* symbol = named<QLineEdit>(dialog, "downloaderSymbol");
  EXPECT_EQ(symbol->text(), QStringLiteral("BTCUSDT"));
  EXPECT_TRUE(named<QPushButton>(dialog, "suggestion_BTCUSDT")->isChecked());
  ASSERT_TRUE(shown(dialog, "localCacheCard"));
  EXPECT_EQ(textOf(dialog, "cacheFound"), QStringLiteral("Data found in local cache: 5 candles"));
  EXPECT_TRUE(textOf(dialog, "cacheRange").contains(QStringLiteral(" KB) \u2022 Continuity: ")));
  EXPECT_EQ(textOf(dialog, "downloadAndInject"), QStringLiteral("Download Again (API)"));
  EXPECT_TRUE(shown(dialog, "depth_quick1k"));
  EXPECT_EQ(textOf(dialog, "depthGuidance"), QStringLiteral("~10 days in M15 / ~40 days in H1"));
  EXPECT_EQ(textOf(dialog, "provider_yahooFinance"), QStringLiteral("Yahoo Finance (Forex, Indices, Shares)"));
  EXPECT_FALSE(shown(dialog, "periodPicker"));
  EXPECT_FALSE(shown(dialog, "downloadProgress"));
  EXPECT_FALSE(shown(dialog, "downloaderErrorBox"));

  // Typing waits for a 300 ms pause; each keystroke starts the pause again.
  symbol->clear();
  QTest::keyClicks(symbol, QStringLiteral("eth"));
  h.loop.advance(milliseconds(200));
  QTest::keyClicks(symbol, QStringLiteral("usdt"));
  h.loop.advance(milliseconds(299));
  EXPECT_EQ(controller->state().symbol, "BTCUSDT");
  EXPECT_TRUE(shown(dialog, "localCacheCard"));
  // A suggestion typed in lower case is marked at once.
  EXPECT_TRUE(named<QPushButton>(dialog, "suggestion_ETHUSDT")->isChecked());
  EXPECT_FALSE(named<QPushButton>(dialog, "suggestion_BTCUSDT")->isChecked());
  h.loop.advance(milliseconds(1));
  EXPECT_EQ(controller->state().symbol, "ethusdt");
  // Nothing cached for it: no card, and the main button downloads.
  EXPECT_FALSE(shown(dialog, "localCacheCard"));
  // Doubled, the ampersand is drawn as written rather than underlining the next letter.
  EXPECT_EQ(textOf(dialog, "downloadAndInject"), QStringLiteral("Download && Inject"));

  // A chip takes effect at once.
  QTest::mouseClick(named<QPushButton>(dialog, "suggestion_BTCUSDT"), Qt::LeftButton);
  EXPECT_EQ(symbol->text(), QStringLiteral("BTCUSDT"));
  EXPECT_EQ(controller->state().symbol, "BTCUSDT");
  EXPECT_TRUE(shown(dialog, "localCacheCard"));

  // The finance service: its first suggestion, the period instead of the depth.
  QTest::mouseClick(named<QPushButton>(dialog, "provider_yahooFinance"), Qt::LeftButton);
  EXPECT_EQ(symbol->text(), QStringLiteral("EURUSD=X"));
  EXPECT_EQ(controller->state().provider, DataHosterProvider::yahooFinance);
  EXPECT_TRUE(shown(dialog, "periodPicker"));
  EXPECT_FALSE(shown(dialog, "depth_quick1k"));
  EXPECT_TRUE(shown(dialog, "suggestion_TSLA"));
  EXPECT_EQ(named<QComboBox>(dialog, "periodPicker")->currentText(), QStringLiteral("Last 60 Days"));
  EXPECT_FALSE(shown(dialog, "localCacheCard"));
  QTest::mouseClick(named<QPushButton>(dialog, "provider_binance"), Qt::LeftButton);
  EXPECT_EQ(symbol->text(), QStringLiteral("BTCUSDT"));

  // An empty symbol is refused with the hint, and nothing is sent.
  symbol->clear();
  QTest::keyClick(symbol, Qt::Key_Space);
  h.loop.advance(milliseconds(300));
  QTest::mouseClick(named<QPushButton>(dialog, "downloadAndInject"), Qt::LeftButton);
  EXPECT_TRUE(shown(dialog, "downloaderErrorBox"));
  EXPECT_EQ(textOf(dialog, "downloaderError"), QStringLiteral("Enter a symbol or choose a suggestion"));
  EXPECT_EQ(h.exchangeRequests(), 0u);

  // Loading from the cache hands the bundle over once and closes.
  QTest::mouseClick(named<QPushButton>(dialog, "suggestion_BTCUSDT"), Qt::LeftButton);
  QTest::mouseClick(named<QPushButton>(dialog, "loadFromCache"), Qt::LeftButton);
  EXPECT_EQ(h.injections, 1);
  ASSERT_TRUE(h.injected);
  EXPECT_EQ(h.injected->sourceLabel, "Binance: BTCUSDT (1h) [Cache]");
  EXPECT_EQ(h.injected->primaryCandles.size(), 5u);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.isVisible());
}

TEST(HistoricalDataDownloaderDialog, CancelStaysOpenTheCloseButtonCancelsAndClosesAndADownloadInjectsOnce) {
  Harness h;
  auto controller = h.controller();
  {
    HistoricalDataDownloaderDialog dialog(controller, h.loop, nullptr, Language::en, h.inject());
    dialog.show();
    QTest::mouseClick(named<QPushButton>(dialog, "depth_medium5k"), Qt::LeftButton);
    EXPECT_EQ(controller->state().selectedDepth, HistoricalDepth::medium5k);
    EXPECT_EQ(textOf(dialog, "depthGuidance"), QStringLiteral("~52 days in M15 / ~7 months in H1"));
    h.mirrors[0]->enqueue("GET", kKlines, {200, klinePage(kNow.subtract(hours(1)), 1000)});
    h.mirrors[0]->enqueue("GET", kKlines, {200, "[]", {}, Fault::hang});
    QTest::mouseClick(named<QPushButton>(dialog, "downloadAndInject"), Qt::LeftButton);
    // Nothing received yet: an indeterminate bar at 0 %.
    ASSERT_TRUE(shown(dialog, "downloadProgress"));
    EXPECT_EQ(named<QProgressBar>(dialog, "downloadProgress")->maximum(), 0);
    EXPECT_EQ(textOf(dialog, "downloadProgressText"), QStringLiteral("Downloading: 0 / 5000 candles (0%)"));
    EXPECT_FALSE(named<QPushButton>(dialog, "downloadAndInject")->isEnabled());
    EXPECT_EQ(textOf(dialog, "downloadAndInject"), QStringLiteral("Downloading in progress..."));
    // The choices stay usable.
    EXPECT_TRUE(named<QLineEdit>(dialog, "downloaderSymbol")->isEnabled());
    ASSERT_TRUE(h.drive([&] { return h.mirrors[0]->requests().size() == 2; }));
    EXPECT_EQ(textOf(dialog, "downloadProgressText"), QStringLiteral("Downloading: 1000 / 5000 candles (20%)"));
    EXPECT_EQ(named<QProgressBar>(dialog, "downloadProgress")->maximum(), 1000);
    EXPECT_EQ(named<QProgressBar>(dialog, "downloadProgress")->value(), 200);

    // Cancel stops the download and leaves the dialog open.
    QTest::mouseClick(named<QPushButton>(dialog, "downloaderCancel"), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(controller->state().isLoading);
    EXPECT_FALSE(shown(dialog, "downloadProgress"));
    EXPECT_TRUE(named<QPushButton>(dialog, "downloadAndInject")->isEnabled());
    settle(h);
    EXPECT_EQ(h.injections, 0);
    EXPECT_FALSE(shown(dialog, "downloaderErrorBox"));

    // The close button stops the next one and closes.
    h.mirrors[0]->enqueue("GET", kKlines, {200, "[]", {}, Fault::hang});
    QTest::mouseClick(named<QPushButton>(dialog, "downloadAndInject"), Qt::LeftButton);
    // Two pages, the settling probe's, then this one's.
    ASSERT_TRUE(h.loop.runUntil([&] { return h.mirrors[0]->requests().size() == 4; }));
    ASSERT_TRUE(controller->state().isLoading);
    QTest::mouseClick(named<QPushButton>(dialog, "downloaderClose"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(controller->state().isLoading);
  }
  settle(h);
  EXPECT_EQ(h.injections, 0);

  // Cancel with nothing running closes; a finished download is handed over once and closes.
  {
    HistoricalDataDownloaderDialog idle(controller, h.loop, nullptr, Language::en, h.inject());
    idle.show();
    QTest::mouseClick(named<QPushButton>(idle, "downloaderCancel"), Qt::LeftButton);
    EXPECT_EQ(idle.result(), QDialog::Rejected);
  }
  HistoricalDataDownloaderDialog dialog(controller, h.loop, nullptr, Language::en, h.inject());
  dialog.show();
  QTest::mouseClick(named<QPushButton>(dialog, "depth_quick1k"), Qt::LeftButton);
  h.mirrors[0]->enqueue("GET", kKlines, {200, klinePage(kNow.subtract(hours(1)), 1000)});
  QTest::mouseClick(named<QPushButton>(dialog, "downloadAndInject"), Qt::LeftButton);
  ASSERT_TRUE(h.drive([&] { return h.injections > 0; }));
  EXPECT_EQ(h.injections, 1);
  EXPECT_EQ(h.injected->sourceLabel, "Binance: BTCUSDT (1h)");
  EXPECT_EQ(h.injected->primaryCandles.size(), 1000u);
  EXPECT_EQ(h.injected->primaryResolution, Resolution::HOUR);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(HistoricalDataDownloaderDialog, ABundleLandingAfterTheDialogClosedIsNeverHandedOver) {
  // Escape on the shown dialog, and the dialog destroyed with the last hold on its controller.
  for (const bool destroy : {false, true}) {
    Harness h;
    auto dialog = std::make_unique<HistoricalDataDownloaderDialog>(h.controller(), h.loop, nullptr, Language::en, h.inject());
    dialog->show();
    h.mirrors[0]->enqueue("GET", kKlines, {200, klinePage(kNow.subtract(hours(1)), 1000), {}, Fault::held});
    QTest::mouseClick(named<QPushButton>(*dialog, "downloadAndInject"), Qt::LeftButton);
    ASSERT_TRUE(h.loop.runUntil([&] { return h.mirrors[0]->requests().size() == 1; })) << destroy;
    if (destroy) {
      dialog.reset();
    } else {
      QTest::keyClick(dialog.get(), Qt::Key_Escape);
      EXPECT_FALSE(dialog->isVisible());
    }
    h.mirrors[0]->releaseHeld();
    settle(h);
    EXPECT_EQ(h.injections, 0) << destroy;
    // Nothing the user did not get is kept.
    EXPECT_FALSE(fs::exists(h.folder / "binance_btcusdt_HOUR.csv")) << destroy;
  }
}

// Opened as the tab opens it, in a 1280 by 720 window, once and again after a download filled the
// cache: the same width each time, the close button inside it, and all of it on the window.
TEST(HistoricalDataDownloaderDialog, KeepsItsWidthAndItsCloseButtonOnEveryOpening) {
  applyApplicationTheme(obsidianHybridStyle());
  Harness h;
  QWidget window;
  window.resize(1280, 720);
  window.show();
  const StrategyByMarket strategy = emaCross();
  std::vector<int> widths;
  for (const Language l : {Language::en, Language::ru, Language::en}) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      ASSERT_NE(dialog, nullptr);
      QCoreApplication::processEvents();
      widths.push_back(dialog->width());
      auto* close = named<QPushButton>(*dialog, "downloaderClose");
      ASSERT_NE(close, nullptr);
      EXPECT_TRUE(close->isVisible());
      const QRect at(close->mapTo(dialog, QPoint(0, 0)), close->size());
      EXPECT_TRUE(dialog->rect().contains(at)) << at.x() << "," << at.y() << " in " << dialog->width();
      EXPECT_LE(dialog->height(), 720);
      seen = true;
      dialog->close();
    });
    showHistoricalDataDownloaderDialog(&window, h.controller(), h.loop, &strategy, l, h.inject());
    ASSERT_TRUE(seen);
    // The next opening finds the cache filled.
    h.cache.saveDataset(hourly(kNow.subtract(hours(1)), 240), "binance", Resolution::HOUR, "BTCUSDT");
  }
  EXPECT_EQ(widths, (std::vector<int>{580, 580, 580}));
}

TEST(HistoricalDataDownloaderDialog, Screenshots) {
  const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "pictures only with ZEDEVID_SCREENSHOT_DIR";
  applyApplicationTheme(obsidianHybridStyle());
  const StrategyByMarket strategy = emaCross();
  for (const Language l : {Language::en, Language::fr, Language::ru}) {
    for (const QSize size : {QSize(1280, 720), QSize(1440, 900)}) {
      Harness h;
      h.cache.saveDataset(hourly(kNow.subtract(hours(1)), 240), "binance", Resolution::HOUR, "BTCUSDT");
      QWidget window;
      window.resize(size);
      window.show();
      HistoricalDataDownloaderDialog dialog(h.controller(), h.loop, &strategy, l, h.inject(), &window);
      dialog.resize(580, size.height() * 85 / 100);
      dialog.show();
      const QString base = QStringLiteral("%1/downloader_%2_%3x%4").arg(QString::fromUtf8(dir), qs(languageCode(l)))
                               .arg(size.width()).arg(size.height());
      // Idle, with what the cache holds.
      EXPECT_TRUE(dialog.grab().save(base + QStringLiteral("_cache.png")));
      // Mid-download of a symbol the cache lacks.
      QTest::mouseClick(named<QPushButton>(dialog, "suggestion_ETHUSDT"), Qt::LeftButton);
      h.mirrors[0]->enqueue("GET", kKlines, {200, klinePage(kNow.subtract(hours(1)), 1000)});
      h.mirrors[0]->enqueue("GET", kKlines, {200, "[]", {}, Fault::hang});
      QTest::mouseClick(named<QPushButton>(dialog, "depth_medium5k"), Qt::LeftButton);
      QTest::mouseClick(named<QPushButton>(dialog, "downloadAndInject"), Qt::LeftButton);
      ASSERT_TRUE(h.drive([&] { return h.mirrors[0]->requests().size() == 2; }));
      EXPECT_TRUE(dialog.grab().save(base + QStringLiteral("_downloading.png")));
      QTest::mouseClick(named<QPushButton>(dialog, "downloaderCancel"), Qt::LeftButton);
    }
  }
}

}  // namespace downloader_dialog_test
}  // namespace zedevid
