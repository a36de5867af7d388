#pragma once

// The confirmation before a community strategy is forked: its name, its creator and what the copy
// will be (the trader's own, stopped, unpublished, without reputation, with its parent as lineage).

#include <QDialog>

#include "app/core/l10n/language.h"
#include "domain/models/community/strategy_model.h"

namespace zedevid {

class ForkStrategyDialog : public QDialog {
 public:
  ForkStrategyDialog(const StrategyModel& strategy, Language language, QWidget* parent = nullptr);
};

}  // namespace zedevid
