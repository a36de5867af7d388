#pragma once

// What every screen of a window is told: the language and palette in force. A screen that shows
// texts or colours of its own takes them again whenever either changes, so a change of language
// or palette reaches every open screen at once.

#include <QWidget>

#include "app/core/l10n/language.h"

namespace zedevid {

struct AppThemeStyle;

struct ScreenContext {
  Language language = Language::en;
  const AppThemeStyle* style = nullptr;
};

class Screen : public QWidget {
 public:
  using QWidget::QWidget;
  virtual void applyContext(const ScreenContext& context) = 0;
};

}  // namespace zedevid
