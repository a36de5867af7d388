/*
 * Runs one CSV import at a time: picking a file fills the state with its header and a proposed
 * mapping, and importing hands copies of that state to a worker. Progress and the outcome are
 * posted back to the event loop, where they go through `update`, which changes the state and tells
 * the listener. `isUploading` both locks out a second import and filters late progress. Since an
 * import may outlast the controller, each posted step checks the `alive_` token before it touches
 * anything.
 */
#include "app/features/data_management/application/market_data_import_controller.h"

#include <exception>
#include <fstream>
#include <system_error>
#include <utility>

#include "domain/core/text.h"
#include "domain/core/exceptions/caught_exception.h"
#include "domain/logging/app_log.h"

namespace zedevid {
namespace {

constexpr std::string_view kMarketDataImportControllerTag = "MarketDataImportController";
constexpr std::size_t kHeaderBytes = 2048;

}  // namespace

MarketDataImportController::MarketDataImportController(EventLoop& loop, BackgroundWorker& worker,
                                                       std::shared_ptr<MarketDataImportService> service,
                                                       FilePicker picker)
    : loop_(loop), worker_(worker), service_(std::move(service)), picker_(std::move(picker)) {}

// The previous state is a full copy taken before `change` runs, so the listener can compare field
// by field. It is called even when the change altered nothing.
void MarketDataImportController::update(const std::function<void(MarketDataImportState&)>& change) {
  MarketDataImportState previous = state_;
  change(state_);
  if (listener_) listener_(previous, state_);
}

void MarketDataImportController::pickFile() {
  const std::optional<std::filesystem::path> path = picker_ ? picker_() : std::nullopt;
  if (!path) return;
  std::ifstream in(*path, std::ios::binary);
  if (!in) {
    AppLog::w("The picked file cannot be opened: " + path->string(), kMarketDataImportControllerTag);
    return;
  }
  std::string head(kHeaderBytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // Cuts the buffer to what was really read: a 300-byte file leaves 300 bytes, with no zero bytes
  // behind its text for the header parser.
  head.resize(static_cast<std::size_t>(in.gcount()));
  std::vector<std::string> headers = readImportHeader(head);
  if (headers.empty()) return;
  // The overload with an error code does not throw; a size that cannot be read is kept as 0 and
  // the pick still succeeds.
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(*path, ec);
  SelectedImportFile file{path->filename().string(), *path, ec ? 0 : size};
  ImportColumnMapping mapping = proposeImportMapping(headers);
  update([&](MarketDataImportState& s) {
    s.selectedFile = std::move(file);
    s.csvHeaders = std::move(headers);
    s.columnMapping = std::move(mapping);
  });
}

void MarketDataImportController::setColumnMapping(const std::string& field, const std::optional<std::string>& header) {
  update([&](MarketDataImportState& s) {
    if (header && !header->empty()) {
      s.columnMapping[field] = *header;
    } else {
      s.columnMapping.erase(field);
    }
  });
}

void MarketDataImportController::setUseBidForOffer(bool value) {
  update([&](MarketDataImportState& s) { s.useBidForOffer = value; });
}

void MarketDataImportController::submitImport(const std::string& name) {
  importData(name, [](const Result<Unit>&) {});
}

void MarketDataImportController::importData(const std::string& name, ImportAnswer answer) {
  if (!state_.selectedFile || state_.isUploading) {
    // This answer runs before the call returns, on the caller's stack, unlike the outcome of a
    // started import.
    answer(Result<Unit>::failure(InvalidArgumentException()));
    return;
  }
  // `typed` serves only the success message (" btcusdt " becomes "BTCUSDT"); the service gets
  // `epic`.
  const std::string typed = toUpperAscii(trim(name));
  const std::string epic = importEpic(name);
  // Must come before the hand-over to the worker: progress is taken only while `isUploading` is
  // set, and a second call is refused by the same flag.
  update([](MarketDataImportState& s) {
    s.isUploading = true;
    s.progress = 0.0;
  });

  // The worker gets copies of what it reads; everything it reports is posted to the loop, where a
  // gone controller is told apart by its token.
  std::weak_ptr<int> alive = alive_;
  // A local reference lets the lambdas capture the loop itself instead of reaching it through
  // `this`, which may be gone while the worker still runs.
  EventLoop& loop = loop_;
  auto progress = [&loop, alive, this](double p) {
    loop.post([alive, this, p] {
      if (alive.expired()) return;
      update([p](MarketDataImportState& s) {
        // A value that comes when no import is running is dropped, so it cannot pull the bar back
        // from the 1.0 that a success sets.
        if (s.isUploading) s.progress = p;
      });
    });
  };
  // Runs on the loop. The state is brought up to date before `answer` is called, so the answer
  // sees an idle controller and may start the next import.
  auto finish = [alive, this, typed, answer = std::move(answer)](std::optional<MarketDataImportReport> report,
                                                                 AppExceptionPtr error) {
    if (alive.expired()) return;
    if (report) {
      update([&](MarketDataImportState& s) {
        s.isUploading = false;
        s.progress = 1.0;
        s.successMessage = typed;
        s.lastError = nullptr;
        s.lastReport = std::move(report);
      });
      answer(Result<Unit>::success(Unit{}));
    } else {
      // `progress` and `lastReport` keep their values after a failure; only a success replaces the
      // report.
      update([&](MarketDataImportState& s) {
        s.isUploading = false;
        s.lastError = error;
        s.successMessage.reset();
      });
      answer(Result<Unit>::failure(error));
    }
  };
  worker_.run([&loop, service = service_, file = *state_.selectedFile, mapping = state_.columnMapping,
               useBidForOffer = state_.useBidForOffer, epic, progress = std::move(progress),
               finish = std::move(finish)]() mutable {
    std::optional<MarketDataImportReport> report;
    AppExceptionPtr error;
    try {
      std::ifstream in(file.path, std::ios::binary);
      // The file was closed after the pick and may have been moved or deleted since; that ends as
      // a failed import like any other exception here.
      if (!in) throw UnknownException("The file " + file.name + " can no longer be read.");
      report = service->importCsv(mapping, epic, in, progress, useBidForOffer, file.size);
    } catch (...) {
      error = appExceptionOf<UnknownException>(std::current_exception());
      AppLog::w("The import of " + file.name + " failed: " + error->toString(), kMarketDataImportControllerTag);
    }
    loop.post([finish = std::move(finish), report = std::move(report), error]() mutable {
      finish(std::move(report), error);
    });
  });
}

}  // namespace zedevid
