/*
 * Shows one user's profile, or a message in its place, from the state the controller holds. The
 * constructor builds the widgets once, starts listening and asks for a reload; after that
 * `render()` alone writes the language-dependent texts and decides what is visible. It runs on
 * each controller change and each new context, always from the whole state, so the order in which
 * language, style and data arrive does not matter. The free functions turn times and durations
 * into text for the chosen language.
 */
#include "app/features/authentication/presentation/profile_screen.h"

#include <QDateTime>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimeZone>
#include <QVBoxLayout>

#include "app/core/errors/exception_text.h"
#include "app/core/widgets/avatar_picture.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/authentication/presentation/profile_texts.h"

namespace zedevid {

namespace {

constexpr int kProfileAvatarSize = 96;

// English leaves the switch and shares the last return, which also serves a value outside the
// enumeration.
QLocale profileLocale(Language language) {
  switch (language) {
    case Language::fr:
      return QLocale(QLocale::French, QLocale::France);
    case Language::ru:
      return QLocale(QLocale::Russian, QLocale::Russia);
    case Language::en:
      break;
  }
  return QLocale(QLocale::English, QLocale::UnitedStates);
}

// Goes through milliseconds since the epoch, so the instant stays the same and only its display
// moves to the system's zone.
QDateTime profileQDateTime(const DateTime& time) {
  return QDateTime::fromMSecsSinceEpoch(time.toUtc().millisecondsSinceEpoch(), QTimeZone::systemTimeZone());
}

}  // namespace

// The pattern fixes the order and the 12 or 24 hour clock, while the locale supplies the month
// name: 14:07 on 5 March 2024 reads "Mar 5, 2024 2:07 PM" in English.
QString profileDateTimeText(const DateTime& time, Language language) {
  return profileLocale(language).toString(profileQDateTime(time), language == Language::en
                                                                       ? QStringLiteral("MMM d, yyyy h:mm AP")
                                                                       : QStringLiteral("d MMM yyyy, HH:mm"));
}

// The date is taken after the change of zone, so it can differ from the UTC date: 23:30 UTC is
// already the next day at UTC+2.
QString profileDateText(const DateTime& time, Language language) {
  return profileLocale(language).toString(profileQDateTime(time).date(),
                                          language == Language::en ? QStringLiteral("MMM d, yyyy") : QStringLiteral("d MMM yyyy"));
}

// Rounds down to whole minutes from one minute on, and a negative length counts as 0. In English
// 59 gives "59 s", 3599 gives "59 min" and 7500 gives 125 minutes, so "2 h 05 min". Hours do not
// roll over into days: 90000 gives "25 h 00 min".
QString profileDurationText(std::int64_t seconds, Language language) {
  const bool ru = language == Language::ru;
  if (seconds < 0) seconds = 0;
  if (seconds < 60) return QString::number(seconds) + (ru ? qs(" с") : QStringLiteral(" s"));
  const std::int64_t minutes = seconds / 60;
  const QString min = ru ? qs(" мин") : QStringLiteral(" min");
  if (minutes < 60) return QString::number(minutes) + min;
  return QString::number(minutes / 60) + (ru ? qs(" ч ") : QStringLiteral(" h ")) +
         QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0')) + min;
}

ProfileScreen::ProfileScreen(std::shared_ptr<ProfileController> controller, QWidget* parent)
    : Screen(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("screen"));
  auto* layout = centredColumn(this, 800);
  title_ = roleLabel(TextStyle::headlineMedium, QStringLiteral("profileTitle"), this);
  message_ = roleLabel(TextStyle::bodyMedium, QStringLiteral("profileMessage"), this);
  retry_ = new QPushButton(this);
  retry_->setObjectName(QStringLiteral("profileRetry"));
  layout->addWidget(title_);
  layout->addWidget(message_);
  layout->addWidget(retry_, 0, Qt::AlignLeft);
  content_ = new QWidget(this);
  content_->setObjectName(QStringLiteral("profileContent"));
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 8, 0, 0);
  avatar_ = new QLabel(content_);
  avatar_->setObjectName(QStringLiteral("profileAvatar"));
  avatar_->setFixedSize(kProfileAvatarSize, kProfileAvatarSize);
  name_ = roleLabel(TextStyle::titleMedium, QStringLiteral("profileName"), content_);
  name_->setAlignment(Qt::AlignHCenter);
  column->addWidget(avatar_, 0, Qt::AlignHCenter);
  column->addWidget(name_);
  auto* form = new QFormLayout();
  form->setHorizontalSpacing(24);
  form->setVerticalSpacing(10);
  form->setRowWrapPolicy(QFormLayout::WrapLongRows);
  // Adds one caption and value pair to the form and returns the value label for `render()` to
  // fill. The caption gets no text here, since the language is only applied in `render()`.
  const auto row = [&](const char* name, Tr caption) {
    auto* label = roleLabel(TextStyle::captionText, QString(), content_);
    // Short captions: one line each, so the value column lines up.
    label->setWordWrap(false);
    // Kept with its translations so that a change of language can write the caption again without
    // rebuilding the form.
    captions_.push_back({label, caption});
    auto* value = roleLabel(TextStyle::bodyPrimary, QString::fromLatin1(name), content_);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(label, value);
    return value;
  };
  email_ = row("profileEmail", profile_texts::kEmail);
  phone_ = row("profilePhone", profile_texts::kPhone);
  memberSince_ = row("profileMemberSince", profile_texts::kMemberSince);
  lastLogin_ = row("profileLastLogin", profile_texts::kLastLogin);
  loginCount_ = row("profileLoginCount", profile_texts::kLoginCount);
  sessionTime_ = row("profileSessionTime", profile_texts::kSessionTime);
  walkthrough_ = row("profileWalkthrough", profile_texts::kWalkthrough);
  column->addLayout(form);
  layout->addWidget(content_);
  layout->addStretch(1);
  connect(retry_, &QPushButton::clicked, this, [this] { controller_->reload(); });
  // Listening starts before the reload, so a change published while `reload()` runs is not missed.
  subscription_ = controller_->onChanged().listen([this](const ProfileState&) { render(); });
  controller_->reload();
  // Fills the page from the state as it stands, without waiting for a notification.
  render();
}

void ProfileScreen::applyContext(const ScreenContext& context) {
  language_ = context.language;
  style_ = context.style;
  render();
}

// Tells four cases apart, in this order: failed, still loading, loaded without a user, loaded with
// one. The early returns leave the old values in the labels, which does no harm because `content_`
// is hidden then.
void ProfileScreen::render() {
  const auto l = language_;
  title_->setText(qs(profile_texts::kTitle.in(l)));
  retry_->setText(qs(profile_texts::kRetry.in(l)));
  for (auto& [label, caption] : captions_) label->setText(qs(caption.in(l)));
  const ProfileState& state = controller_->state();
  const auto* value = state.user.valueOrNull();
  const bool failed = state.user.hasError();
  // An error wins over a value: if the state holds both, the page shows the error and not the
  // older data.
  const bool hasUser = !failed && value != nullptr && value->has_value();
  retry_->setVisible(failed);
  content_->setVisible(hasUser);
  message_->setVisible(!hasUser);
  if (failed) {
    message_->setText(qs(getExceptionString(state.user.errorOrNull(), l)));
    return;
  }
  // No value at all means the load has not finished; a value that is an empty optional means it
  // finished and there is no user.
  if (value == nullptr) {
    message_->setText(qs(profile_texts::kLoading.in(l)));
    return;
  }
  if (!value->has_value()) {
    message_->setText(qs(profile_texts::kSignedOut.in(l)));
    return;
  }
  // The first star follows the pointer and the second opens the optional; both rely on the returns
  // above.
  const AppUserModel& user = **value;
  const QString email = qs(user.email.value_or(std::string()));
  // Drawn at the label's fixed size. Missing names are passed as empty text, together with the
  // e-mail, to make the initials.
  avatar_->setPixmap(avatarPixmap(state.avatar,
                                  avatarInitials(qs(user.firstName.value_or(std::string())),
                                                 qs(user.lastName.value_or(std::string())), email),
                                  kProfileAvatarSize, style_));
  const QString name = qs(profileFullName(user));
  name_->setText(name.isEmpty() ? qs(profile_texts::kNoName.in(l)) : name);
  const QString notProvided = qs(profile_texts::kNotProvided.in(l));
  email_->setText(email.isEmpty() ? notProvided : email);
  // Trimmed first, so a number made only of spaces counts as not provided.
  const QString phone = qs(user.phoneNumber.value_or(std::string())).trimmed();
  phone_->setText(phone.isEmpty() ? notProvided : phone);
  memberSince_->setText(profileDateText(user.createdAt, l));
  lastLogin_->setText(user.lastOpenConnectionAt ? profileDateTimeText(*user.lastOpenConnectionAt, l)
                                                : qs(profile_texts::kNever.in(l)));
  // Written by the locale, which groups digits: 1234 logins read "1,234" in English.
  loginCount_->setText(profileLocale(l).toString(static_cast<qlonglong>(user.loginCount)));
  sessionTime_->setText(profileDurationText(user.totalTimeSpentSeconds, l));
  QString walkthrough = qs((user.hasSeenWalkthrough ? profile_texts::kWalkthroughSeen : profile_texts::kWalkthroughNotSeen).in(l));
  // The date needs both the flag and a time, giving for example "Completed (Mar 5, 2024)"; a time
  // without the flag is ignored.
  if (user.hasSeenWalkthrough && user.walkthroughCompletedAt) {
    walkthrough += QStringLiteral(" (") + profileDateText(*user.walkthroughCompletedAt, l) + QStringLiteral(")");
  }
  walkthrough_->setText(walkthrough);
}

}  // namespace zedevid
