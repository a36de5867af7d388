/*
 * Builds the caption line for a chart snapshot and runs the export preview. Every change goes
 * through one step that stores the new state and then announces it. Changing an option captures
 * the picture again, and saving writes the bytes of the last preview, not a new capture.
 */
#include "app/features/chart/application/chart_export.h"

#include <cstdio>
#include <exception>
#include <vector>

#include "domain/logging/app_log.h"

namespace zedevid {

std::string snapshotFooterLine(const std::string& instrument, const std::string& resolution,
                               const std::optional<std::string>& strategy, const DateTime& localTime) {
  std::vector<std::string> parts;
  if (!instrument.empty()) parts.push_back(instrument);
  if (!resolution.empty()) parts.push_back(resolution);
  if (strategy && !strategy->empty()) parts.push_back("Strategy: " + *strategy);
  char time[32];
  std::snprintf(time, sizeof time, "%04d-%02d-%02d %02d:%02d", localTime.year(), localTime.month(), localTime.day(),
                localTime.hour(), localTime.minute());
  // The time is added unconditionally, so the line is never empty: "DAX", "", no strategy gives
  // "DAX | 2024-03-05 09:07".
  parts.emplace_back(time);
  std::string line;
  for (const auto& part : parts) line += (line.empty() ? "" : " | ") + part;
  return line;
}

void ChartExportController::replace(ChartExportState next) {
  state_ = std::move(next);
  changes_.emit(state_);
}

void ChartExportController::generatePreview() {
  // Numbers each capture: if capture 2 finishes while 1 is still running, 1 finds 1 < 2 and leaves
  // the preview alone.
  const std::uint64_t version = ++versions_;
  ChartExportState busy = state_;
  busy.isGenerating = true;
  replace(std::move(busy));
  std::optional<std::string> bytes;
  try {
    bytes = capture_ ? capture_(state_.pixelRatio, state_.includeWatermark) : std::nullopt;
  } catch (const std::exception& e) {
    AppLog::w(std::string("Error exporting chart screenshot: ") + e.what(), "ChartExportService");
  }
  // Copied afresh, since options may have changed during the capture.
  ChartExportState done = state_;
  done.isGenerating = false;
  // A capture overtaken by a newer one keeps the newer preview.
  if (version >= state_.version) {
    // A failed capture clears the old preview too, so a later save fails instead of writing an
    // outdated picture.
    done.previewBytes = std::move(bytes);
    done.version = version;
  }
  replace(std::move(done));
}

void ChartExportController::setPixelRatio(double ratio) {
  // Exact comparison works because 1, 2 and 3 have exact double values.
  if (ratio != 1.0 && ratio != 2.0 && ratio != 3.0) return;
  if (ratio == state_.pixelRatio) return;
  ChartExportState next = state_;
  next.pixelRatio = ratio;
  replace(std::move(next));
  generatePreview();
}

void ChartExportController::toggleWatermark(bool on) {
  ChartExportState next = state_;
  next.includeWatermark = on;
  replace(std::move(next));
  generatePreview();
}

ChartExportSave ChartExportController::saveImage(const std::string& fileName) {
  if (!state_.previewBytes || state_.isGenerating) return ChartExportSave::failed;
  ChartExportState busy = state_;
  busy.isGenerating = true;
  replace(std::move(busy));
  std::optional<bool> written;
  try {
    written = write_ ? write_(*state_.previewBytes, fileName) : std::optional<bool>(false);
  } catch (const std::exception& e) {
    AppLog::w(std::string("Error saving exported chart file: ") + e.what(), "ChartExportService");
    written = false;
  }
  ChartExportState done = state_;
  done.isGenerating = false;
  replace(std::move(done));
  // No value means the writer reported a cancel; an exception or an absent writer gives false,
  // hence failed.
  if (!written) return ChartExportSave::cancelled;
  return *written ? ChartExportSave::saved : ChartExportSave::failed;
}

}  // namespace zedevid
