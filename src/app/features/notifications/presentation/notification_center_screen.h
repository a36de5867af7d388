#pragma once

// The in-app notification centre: the user's notifications, newest first, and "Mark all as read".

#include <QWidget>

#include "app/core/l10n/language.h"
#include "app/core/widgets/screen.h"
#include "app/features/notifications/application/notification_center.h"
#include "domain/core/subscription.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace zedevid {

class NotificationCenterScreen : public Screen {
 public:
  explicit NotificationCenterScreen(NotificationService& service, QWidget* parent = nullptr);
  void applyContext(const ScreenContext& context) override;

 private:
  void render();

  NotificationService& service_;
  Language language_ = Language::en;
  const AppThemeStyle* style_ = nullptr;
  Subscription subscription_;
  QLabel* title_;
  QPushButton* markAll_;
  QLabel* empty_;
  QLabel* emptyIcon_;
  QListWidget* list_;
};

}  // namespace zedevid
