#pragma once

// The snapshot export dialog: a live preview of the chart view as a PNG at 1x, 2x or 3x, with or
// without the footer band (product name, tagline, instrument, resolution, strategy and the time of
// the capture), saved byte for byte through the platform's save dialog.

#include <QDialog>
#include <QImage>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/l10n/language.h"
#include "app/features/chart/application/chart_export.h"
#include "domain/core/event_loop.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace zedevid {

// Where a snapshot is saved: the platform's save dialog, a fake in tests. None = cancelled.
class SnapshotFileDialog {
 public:
  virtual ~SnapshotFileDialog() = default;
  virtual std::optional<std::string> askSavePath(QWidget* parent, const std::string& suggestedName) = 0;
};
std::shared_ptr<SnapshotFileDialog> platformSnapshotFileDialog();

// The view drawn at `pixelRatio`; the footer band covers the bottom 44 pixel rows at every ratio.
QImage renderChartSnapshot(QWidget& view, double pixelRatio, bool watermark, const std::string& footerLine);

class ChartExportDialog : public QDialog {
 public:
  struct Inputs {
    QWidget* view = nullptr;
    std::string instrument;
    std::string resolutionName;
    std::optional<std::string> strategy;
    std::string fileName;
    std::shared_ptr<SnapshotFileDialog> files;
    EventLoop* loop = nullptr;
    Language language = Language::en;
    // Below 768 px: the short labels, two option rows and a lower preview.
    bool compact = false;
  };
  explicit ChartExportDialog(Inputs inputs, QWidget* parent = nullptr);
  ~ChartExportDialog() override;
  ChartExportController& controller() { return controller_; }
  // The strategy the footer names, none without one.
  const std::optional<std::string>& strategyName() const { return inputs_.strategy; }
  // The floating message the view shows for a save (success or failure).
  void setOnMessage(std::function<void(const QString& text, bool failure)> message) { message_ = std::move(message); }

 private:
  void render(const ChartExportState& state);
  void save();

  Inputs inputs_;
  ChartExportController controller_;
  Subscription changes_;
  std::function<void(const QString&, bool)> message_;
  QLabel* preview_ = nullptr;
  QComboBox* quality_ = nullptr;
  QCheckBox* watermark_ = nullptr;
  QPushButton* save_ = nullptr;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
