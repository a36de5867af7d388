#pragma once

// The first screen of the program: its name, the appearance and language choices (the palette and
// the interface language, both kept on the device) and the version line.

#include <functional>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/screen.h"

class QComboBox;
class QLabel;

namespace zedevid {

class StartScreen : public Screen {
 public:
  struct Actions {
    std::function<void(ThemeStyleType)> setStyle;
    std::function<void(std::string_view code)> setLocale;
  };
  explicit StartScreen(Actions actions, QWidget* parent = nullptr);
  void applyContext(const ScreenContext& context) override;

 private:
  Actions actions_;
  bool applying_ = false;
  QLabel* headline_;
  QLabel* appearance_;
  QLabel* themeTitle_;
  QLabel* themeSubtitle_;
  QComboBox* themeChoice_;
  QLabel* preferences_;
  QLabel* languageTitle_;
  QLabel* languageSubtitle_;
  QComboBox* languageChoice_;
  QLabel* footer_;
};

}  // namespace zedevid
