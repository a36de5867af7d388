#pragma once

// The snapshot export's choices and preview: the pixel ratio (1, 2 or 3), the footer band, and the
// PNG bytes of the last capture, which are exactly what a save writes (the footer's time is the
// preview's, not the save's). Captures carry a version so that a late one never replaces a newer
// one. Capturing and writing are the platform's, given as functions. Loop thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "domain/core/broadcast.h"
#include "domain/core/date_time.h"

namespace zedevid {

struct ChartExportState {
  double pixelRatio = 2.0;
  bool includeWatermark = true;
  bool isGenerating = false;
  std::optional<std::string> previewBytes;
  std::uint64_t version = 0;  // of the capture the preview shows
};

// The footer's information line: instrument, resolution and "Strategy: " name where not empty,
// then the local time as "yyyy-MM-dd HH:mm", joined by " | ".
std::string snapshotFooterLine(const std::string& instrument, const std::string& resolution,
                               const std::optional<std::string>& strategy, const DateTime& localTime);

enum class ChartExportSave { saved, cancelled, failed };

class ChartExportController {
 public:
  // PNG bytes of the view at the ratio, with or without the footer; none when it cannot be drawn.
  using Capture = std::function<std::optional<std::string>(double pixelRatio, bool watermark)>;
  // Asks where and writes the bytes; none when the user cancelled, false when writing failed.
  using Write = std::function<std::optional<bool>(const std::string& bytes, const std::string& fileName)>;

  ChartExportController(Capture capture, Write write) : capture_(std::move(capture)), write_(std::move(write)) {}

  const ChartExportState& state() const { return state_; }
  Broadcast<ChartExportState>& onChanged() { return changes_; }

  void generatePreview();
  // A ratio other than 1, 2 or 3, or the one already set, changes nothing (and captures nothing).
  void setPixelRatio(double ratio);
  void toggleWatermark(bool on);
  // Without a preview nothing is asked.
  ChartExportSave saveImage(const std::string& fileName);

 private:
  void replace(ChartExportState next);

  Capture capture_;
  Write write_;
  ChartExportState state_;
  std::uint64_t versions_ = 0;
  Broadcast<ChartExportState> changes_;
};

}  // namespace zedevid
