#pragma once

// The release notes on screen. The what's-new dialog shows the items of the active note and follows
// the controller (a note merged from the backend replaces the one shown); dismissing it (its close
// button, "Got it, continue", Escape or an item's action) acknowledges the running version. The
// history dialog, opened from it without acknowledging, browses every known note with a search
// field and tag chips. An item's action opens its screen only when its route is one of the shell's
// own routes; any other shows "Navigation route unavailable." for a few seconds.

#include <QDialog>
#include <QFrame>
#include <functional>
#include <optional>
#include <string>

#include "app/core/state/provider_container.h"
#include "app/core/widgets/screen.h"
#include "app/features/whats_new/application/whats_new_controller.h"
#include "app/features/whats_new/application/whats_new_history.h"
#include "domain/core/subscription.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zedevid {

class EventLoop;

struct WhatsNewNavigation {
  // Puts the route's page over the current location.
  std::function<void(const std::string& route)> push;
  // The loop whose clock takes the transient message away.
  EventLoop* loop = nullptr;
  // Where the transient message shows (the window).
  QWidget* window = nullptr;
};

// One item: tag chip, audience pill, highlight mark, title, description and the action button when
// the item has a route and a label.
class WhatsNewItemCard : public QFrame {
 public:
  WhatsNewItemCard(const ReleaseNoteItem& item, const ScreenContext& context,
                   std::function<void(const ReleaseNoteItem&)> onAction, QWidget* parent);
  QPushButton* actionButton() const { return action_; }

 private:
  QPushButton* action_ = nullptr;
};

class WhatsNewDialog : public QDialog {
 public:
  WhatsNewDialog(ProviderContainer& container, const ScreenContext& context, bool forced, WhatsNewNavigation navigation,
                 QWidget* parent);
  // Dismissing: acknowledges, then closes.
  void dismiss();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

 private:
  void render(const WhatsNewState& state);
  void openHistory();
  void act(const ReleaseNoteItem& item);

  ProviderContainer& container_;
  ScreenContext context_;
  WhatsNewNavigation navigation_;
  Subscription subscription_;
  bool done_ = false;
  QLabel* versionChip_;
  QLabel* badgeChip_;
  QLabel* title_;
  QVBoxLayout* items_;
  QPushButton* history_;
};

class WhatsNewHistoryDialog : public QDialog {
 public:
  WhatsNewHistoryDialog(std::vector<ReleaseNote> notes, const ScreenContext& context, WhatsNewNavigation navigation,
                        QWidget* parent);
  const WhatsNewHistoryController& history() const { return history_; }

 private:
  void renderItems();
  void renderChips();

  WhatsNewHistoryController history_;
  ScreenContext context_;
  WhatsNewNavigation navigation_;
  QComboBox* versions_;
  QLineEdit* search_;
  QPushButton* clear_;
  std::vector<QPushButton*> chips_;
  QVBoxLayout* items_;
  QLabel* empty_;
};

// Opens the what's-new dialog without blocking; `closed` runs once when it has closed.
void showWhatsNewDialog(ProviderContainer& container, QWidget* host, const ScreenContext& context, bool forced,
                        WhatsNewNavigation navigation, std::function<void()> closed);
// Opens an item's route, or shows "Navigation route unavailable." when it is not a shell route.
void openReleaseNoteRoute(const std::string& route, const ScreenContext& context, const WhatsNewNavigation& navigation);

}  // namespace zedevid
