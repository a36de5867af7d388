#pragma once

// The narrow window's "More" sheet: the two branches the bottom bar lacks (VPS and settings), the
// broker connection, the guided tour and the release notes, as a two-column grid of tiles. Every
// tile closes the sheet before it acts, so nothing it opens is stacked under the sheet.

#include <QPushButton>
#include <functional>
#include <optional>
#include <string>

#include "app/core/widgets/screen.h"

class QLabel;

namespace zedevid {

class ModalOverlay;

class MoreMenuGridItem : public QPushButton {
 public:
  MoreMenuGridItem(const QString& label, bool selected, bool badge, QWidget* parent = nullptr);
  bool selected() const { return isChecked(); }
  bool badgeShown() const;

 private:
  QLabel* badge_;
};

struct MoreMenuActions {
  // The shell's own branch switch (not the home shell's callback, which also prompts tours).
  std::function<void(int branch)> goBranch;
  std::function<void(const std::string& location)> push;
  std::function<void()> startMainTour;
  // Opens the release notes as the user's own choice, whether or not one is unread.
  std::function<void()> openWhatsNew;
};

// Opens the sheet over `host` and returns at once.
ModalOverlay* showMoreMenuSheet(QWidget* host, const ScreenContext& context, std::optional<int> branch,
                                bool unreadWhatsNew, MoreMenuActions actions);

}  // namespace zedevid
