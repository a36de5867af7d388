#pragma once

// An empty page with the branch's title, until the branch's own screen comes.

#include <QWidget>

#include "app/core/l10n/language.h"
#include "app/core/widgets/screen.h"

class QLabel;

namespace zedevid {

class TitledPage : public Screen {
 public:
  TitledPage(Tr title, QWidget* parent = nullptr);
  void applyContext(const ScreenContext& context) override;

 private:
  Tr title_;
  QLabel* label_;
};

}  // namespace zedevid
