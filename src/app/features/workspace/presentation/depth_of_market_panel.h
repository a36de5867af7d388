#pragma once

// The depth-of-market ladder beside the chart: 17 rows around the newest price with volume bars,
// marked as simulated (no depth feed exists). While the market connection is down it is covered and
// frozen at its last values, and a press on it says that trading is blocked.

#include <QFrame>
#include <functional>

#include "app/core/widgets/screen.h"
#include "app/features/workspace/domain/depth_of_market.h"

class QLabel;
class QPushButton;

namespace zedevid {

class DepthOfMarketPanel : public QFrame {
 public:
  DepthOfMarketPanel(std::function<void()> onClose, std::function<void(const QString&)> showMessage,
                     QWidget* parent = nullptr);
  void applyContext(const ScreenContext& context);
  // A new centre price; ignored while frozen.
  void setPrice(double price);
  void setConnectionDown(bool down);
  const DepthOfMarketData& data() const { return data_; }
  bool frozen() const { return down_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render();

  std::function<void()> onClose_;
  std::function<void(const QString&)> showMessage_;
  ScreenContext context_;
  DepthOfMarketData data_ = DepthOfMarketData::compute(0);
  double price_ = 0.0;
  bool down_ = false;
  QLabel* title_ = nullptr;
  QLabel* simulated_ = nullptr;
  QPushButton* close_ = nullptr;
  QLabel* headings_[3] = {nullptr, nullptr, nullptr};
  QWidget* ladder_ = nullptr;
  QLabel* frozen_ = nullptr;
  std::vector<QWidget*> rows_;
};

}  // namespace zedevid
