/*
 * Shows the notification service's list state and passes presses back to it as mark-as-read calls.
 * The screen keeps no copy of the notifications: each service change and each new context rebuilds
 * the rows from the current state. A press therefore changes the service first, and the resulting
 * announcement redraws the list.
 */
#include "app/features/notifications/presentation/notification_center_screen.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/features/notifications/presentation/notifications_texts.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/errors/exception_text.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/icons.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/notifications/application/notification_center.h"

namespace zedevid {

namespace {


// Types without a picture of their own, such as "system" and "danger", fall through to the bell.
IconShape notificationTypeIcon(const std::string& type) {
  if (type == "alert") return warningIcon();
  if (type == "promotion") return promotionIcon();
  if (type == "security") return shieldIcon();
  return bellIcon();
}

}  // namespace

NotificationCenterScreen::NotificationCenterScreen(NotificationService& service, QWidget* parent)
    : Screen(parent), service_(service) {
  setObjectName(QStringLiteral("screen"));
  auto* layout = centredColumn(this, 800);
  title_ = roleLabel(TextStyle::headlineMedium, QStringLiteral("notificationsTitle"), this);
  markAll_ = new QPushButton(this);
  markAll_->setObjectName(QStringLiteral("markAllRead"));
  empty_ = roleLabel(TextStyle::titleMedium, QStringLiteral("notificationsEmpty"), this);
  empty_->setAlignment(Qt::AlignCenter);
  emptyIcon_ = new QLabel(this);
  emptyIcon_->setObjectName(QStringLiteral("notificationsEmptyIcon"));
  emptyIcon_->setAlignment(Qt::AlignCenter);
  list_ = new QListWidget(this);
  list_->setIconSize(QSize(22, 22));
  list_->setObjectName(QStringLiteral("notificationList"));
  layout->addWidget(title_);
  layout->addWidget(markAll_);
  layout->addWidget(emptyIcon_);
  layout->addWidget(empty_);
  layout->addWidget(list_);
  connect(markAll_, &QPushButton::clicked, this, [this] { service_.markAllAsRead(); });
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const auto* list = service_.state().valueOrNull();
    // Rows are matched to notifications by position, which holds because render() adds one item
    // per notification in list order. The bounds check covers a state with fewer entries than the
    // widget.
    const int row = list_->row(item);
    if (list == nullptr || row < 0 || row >= static_cast<int>(list->size())) return;
    if (!(*list)[row].isRead) service_.markAsRead((*list)[row].id);
  });
  // Subscribed only after all widgets exist, since render() touches each of them. The direct call
  // then shows what the service loaded before this screen was built.
  subscription_ = service_.onChanged().listen([this](const NotificationService::State&) { render(); });
  render();
}

void NotificationCenterScreen::applyContext(const ScreenContext& context) {
  language_ = context.language;
  // Only the pointer is kept and render() reads it on later changes, so the style must stay alive
  // until another context replaces it.
  style_ = context.style;
  render();
}

void NotificationCenterScreen::render() {
  const auto l = language_;
  title_->setText(qs(notifications_texts::kNotifications.in(l)));
  markAll_->setText(qs(notifications_texts::kMarkAll.in(l)));
  markAll_->setToolTip(qs(notifications_texts::kMarkAll.in(l)));
  // Cleared before any early return, so the error and empty cases leave no old rows behind.
  list_->clear();
  const QColor primary = style_ != nullptr ? toQColor(style_->primary) : QColor(Qt::white);
  const QColor outline = style_ != nullptr ? toQColor(style_->outline) : QColor(Qt::gray);
  markAll_->setIcon(makeIcon(checkAllIcon(), primary, 18));
  emptyIcon_->setPixmap(renderIcon(inboxIcon(), outline, 64, devicePixelRatioF()));
  // Hidden up front because the error case returns early and shows its text without the inbox
  // icon.
  emptyIcon_->hide();
  const auto& state = service_.state();
  // An error wins over a value: even if the state still holds older items, the message is shown in
  // their place.
  if (state.hasError()) {
    empty_->setText(qs(getExceptionString(state.errorOrNull(), l)));
    empty_->show();
    list_->hide();
    return;
  }
  const auto* items = state.valueOrNull();
  // A state without a value, such as a first load, is treated like an empty list and shows the
  // same text and icon.
  const bool none = items == nullptr || items->empty();
  empty_->setText(qs(notifications_texts::kNoNotifications.in(l)));
  empty_->setVisible(none);
  emptyIcon_->setVisible(none);
  list_->setVisible(!none);
  if (none) return;
  for (const auto& n : *items) {
    // The risk alert is stored under one fixed title and translated only here, so it follows a
    // language change at the next render.
    const QString title = n.title == kRiskAlertTitle ? qs(notifications_texts::kRiskAlert.in(l)) : qs(n.title);
    // Each item has three lines: title, body and the local creation time, cut to its first 16
    // characters.
    auto* item = new QListWidgetItem(title + QStringLiteral("\n") + qs(n.body) + QStringLiteral("\n") +
                                         qs(n.createdAt.toLocal().toString().substr(0, 16)),
                                     list_);
    QFont font = item->font();
    font.setBold(!n.isRead);
    item->setFont(font);
    item->setData(Qt::UserRole, qs(n.id));
    // Unread rows draw their type's icon in the primary colour, read ones in the outline colour.
    item->setIcon(makeIcon(notificationTypeIcon(n.type), n.isRead ? outline : primary, 22));
  }
}

}  // namespace zedevid
