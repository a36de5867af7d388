#pragma once

// The first-run walkthrough: a welcome and the way on to the dashboard.

#include <QWidget>
#include <functional>

#include "app/core/widgets/screen.h"

class QLabel;
class QPushButton;

namespace zedevid {

class WalkthroughPage : public Screen {
 public:
  WalkthroughPage(std::function<void()> done, QWidget* parent = nullptr);
  void applyContext(const ScreenContext& context) override;

 private:
  QLabel* title_;
  QPushButton* continue_;
};

}  // namespace zedevid
