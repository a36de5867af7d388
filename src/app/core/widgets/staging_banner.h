#pragma once

// The warning strip over every routed page of a staging build: pinned to the top edge, across the
// full width, letting pointer input through. In a production build the child is shown unchanged.

#include <QWidget>

#include "app/core/widgets/screen.h"

class QLabel;

namespace zedevid {

class StagingEnvironmentBanner : public QWidget {
 public:
  StagingEnvironmentBanner(QWidget* child, bool staging, QWidget* parent = nullptr);
  void applyContext(const ScreenContext& context);
  bool stripShown() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* child_;
  QWidget* strip_ = nullptr;
  QLabel* text_ = nullptr;
};

}  // namespace zedevid
