#pragma once

// The modal dialog in which a backtester user fetches a candle history from the exchange or the
// finance service, or takes it from the local cache, for every resolution the selected strategy
// reads, and hands it to the backtester. It holds no download logic: it renders the window's
// `HistoricalDataDownloaderController` for the backtest's resolution and sends it the user's
// choices. A finished bundle is handed to `onInject` at most once, and only while the dialog is
// still shown; the dialog then closes. Closing it releases the controller, which cancels a running
// download.
//
// Symbol edits reach the controller after a 300 ms pause, on the window's scheduler. Each section
// is redrawn only when a field it shows changes, so progress steps leave the symbol field and the
// chips alone. Widgets are found by object name: "historicalDownloaderDialog", "downloaderClose",
// "provider_binance", "provider_yahooFinance", "downloaderSymbol", "suggestion_<SYMBOL>",
// "mtfCard", "mtfChip", "localCacheCard", "loadFromCache", "purgeCache", "depth_<depth>",
// "depthGuidance", "periodPicker", "downloadProgress", "downloadProgressText", "downloaderError",
// "downloaderCancel", "downloadAndInject".

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/l10n/language.h"
#include "app/features/data_management/application/historical_data_downloader_controller.h"
#include "domain/core/event_loop.h"

class QButtonGroup;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace zedevid {

class HistoricalDataDownloaderDialog : public QDialog {
 public:
  using OnInject = std::function<void(DownloadedBundleResult bundle)>;

  HistoricalDataDownloaderDialog(std::shared_ptr<HistoricalDataDownloaderController> controller, EventLoop& loop,
                                 const StrategyByMarket* strategy, Language language, OnInject onInject,
                                 QWidget* parent = nullptr);
  ~HistoricalDataDownloaderDialog() override;

  // What a download or a cache load asks for: the primary resolution first.
  const std::vector<Resolution>& requiredResolutions() const { return required_; }

 protected:
  // Escape and the window's close: a running download is cancelled first.
  void reject() override;

 private:
  void render(const HistoricalDataDownloaderState* previous, const HistoricalDataDownloaderState& next);
  void renderSuggestions(const HistoricalDataDownloaderState& s);
  void markSuggestions();
  void symbolEdited();
  void hand(std::optional<DownloadedBundleResult> bundle);

  std::shared_ptr<HistoricalDataDownloaderController> controller_;
  EventLoop& loop_;
  Language language_;
  OnInject onInject_;
  std::vector<Resolution> required_;
  std::optional<TimerId> debounce_;
  bool injected_ = false;
  bool closing_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);

  QPushButton* close_;
  QButtonGroup* providers_;
  QPushButton* providerButtons_[2];
  QLineEdit* symbol_;
  QWidget* suggestions_;
  QGridLayout* suggestionRow_;
  std::vector<QPushButton*> chips_;
  QFrame* cacheCard_;
  QLabel* cacheFound_;
  QLabel* cacheGrade_;
  QLabel* cacheRange_;
  QPushButton* loadFromCache_;
  QPushButton* purgeCache_;
  QLabel* depthCaption_;
  QWidget* depthRow_;
  QPushButton* depthButtons_[4];
  QLabel* depthGuidance_;
  QLabel* periodCaption_;
  QComboBox* period_;
  QWidget* progressBox_;
  QProgressBar* progress_;
  QLabel* progressText_;
  QFrame* errorBox_;
  QLabel* error_;
  QPushButton* cancel_;
  QPushButton* main_;
};

// Opens the dialog modally over `parent` for the window's controller of `resolution` and returns
// when it closes.
void showHistoricalDataDownloaderDialog(QWidget* parent, std::shared_ptr<HistoricalDataDownloaderController> controller,
                                        EventLoop& loop, const StrategyByMarket* strategy, Language language,
                                        HistoricalDataDownloaderDialog::OnInject onInject);

}  // namespace zedevid
