#pragma once

// The screen state behind the broker-format CSV import: the picked file, its header and the
// proposed column mapping, the bid-for-offer flag, and one import at a time with its progress and
// outcome. A plain class on the window's event loop; the screen renders `state()` and sends
// intents, and every change is announced to the listener with the previous state.
//
// Picking reads at most the first 2,048 bytes (for the header); the import reads the whole file
// as a stream on a worker and stores its candles in the cache (see market_data_import_service.h),
// so the file is never held in memory whole. Progress and the outcome are posted back to the loop.
// A running import is not cancelled when the controller goes: it runs to its end, and its outcome
// is shown to nobody.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/state/background_worker.h"
#include "domain/core/event_loop.h"
#include "domain/core/exceptions/result.h"
#include "domain/history/market_data_import_service.h"

namespace zedevid {

struct SelectedImportFile {
  std::string name;  // shown by the screen
  std::filesystem::path path;
  std::uintmax_t size = 0;

  bool operator==(const SelectedImportFile&) const = default;
};

struct MarketDataImportState {
  std::optional<SelectedImportFile> selectedFile;
  std::vector<std::string> csvHeaders;
  ImportColumnMapping columnMapping;
  bool isUploading = false;
  double progress = 0.0;
  bool useBidForOffer = true;
  AppExceptionPtr lastError;
  // The market name of the last successful import.
  std::optional<std::string> successMessage;
  // What the last successful import read and stored.
  std::optional<MarketDataImportReport> lastReport;

  bool isMappingValid() const { return isImportMappingValid(columnMapping, useBidForOffer); }
};

class MarketDataImportController {
 public:
  using Listener = std::function<void(const MarketDataImportState& previous, const MarketDataImportState& next)>;
  // The open-file dialog for "csv" files; nothing when the user chose nothing.
  using FilePicker = std::function<std::optional<std::filesystem::path>()>;
  using ImportAnswer = std::function<void(Result<Unit>)>;

  MarketDataImportController(EventLoop& loop, BackgroundWorker& worker,
                             std::shared_ptr<MarketDataImportService> service, FilePicker picker);
  MarketDataImportController(const MarketDataImportController&) = delete;
  MarketDataImportController& operator=(const MarketDataImportController&) = delete;

  const MarketDataImportState& state() const { return state_; }
  void setListener(Listener listener) { listener_ = std::move(listener); }

  // Shows the dialog, reads the chosen file's header and proposes the mapping (replacing the old
  // one). A choice of nothing, an unreadable file or one without a row leaves the state as it was.
  void pickFile();
  // A present, non-empty header maps the field; otherwise the field is unmapped.
  void setColumnMapping(const std::string& field, const std::optional<std::string>& header);
  void setUseBidForOffer(bool value);
  // Imports the picked file as "CUSTOM.<NAME>"; the answer comes on the loop. Without a picked file
  // the answer is `InvalidArgumentException` at once and the state does not change. A second call
  // while an import runs is refused the same way.
  void importData(const std::string& name, ImportAnswer answer);
  // As `importData`, for a screen that reads the outcome from the state.
  void submitImport(const std::string& name);

 private:
  void update(const std::function<void(MarketDataImportState&)>& change);

  EventLoop& loop_;
  BackgroundWorker& worker_;
  std::shared_ptr<MarketDataImportService> service_;
  FilePicker picker_;
  MarketDataImportState state_;
  Listener listener_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
