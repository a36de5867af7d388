#pragma once

// The calm incident page drawn in place of a screen that failed to build: the engineers were
// alerted, data and positions are safe, and one button reloads the screen. It needs neither a
// theme nor a language from above: without them it uses Razodido Rezera and English. When even
// this page cannot be built, the minimal fallback page stands in.

#include <QWidget>
#include <functional>

#include "app/core/l10n/language.h"

namespace zedevid {

struct AppThemeStyle;

class BlockingErrorScreen : public QWidget {
 public:
  // `language` and `style` may be absent (the failure lies above them).
  BlockingErrorScreen(const Language* language, const AppThemeStyle* style, std::function<void()> onReload,
                      QWidget* parent = nullptr);
};

class FallbackErrorScreen : public QWidget {
 public:
  explicit FallbackErrorScreen(const Language* language, QWidget* parent = nullptr);
};

// The incident page, or the fallback page when the incident page itself fails.
QWidget* buildBlockingErrorScreen(const Language* language, const AppThemeStyle* style, std::function<void()> onReload,
                                  QWidget* parent = nullptr);

}  // namespace zedevid
