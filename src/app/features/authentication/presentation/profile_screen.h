#pragma once

// The signed-in user's profile page, read-only: picture (or initials), name, address, phone, when
// they joined and last signed in, how often and how long they used the program, and whether they
// went through the onboarding. While the row loads it says so; a failure shows its text and a retry.

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/core/l10n/language.h"
#include "app/core/widgets/screen.h"
#include "app/features/authentication/application/profile_controller.h"
#include "domain/core/date_time.h"
#include "domain/core/subscription.h"

class QLabel;
class QPushButton;

namespace zedevid {

class ProfileScreen : public Screen {
 public:
  // Reads the row again when opened, so the counters are current.
  explicit ProfileScreen(std::shared_ptr<ProfileController> controller, QWidget* parent = nullptr);
  void applyContext(const ScreenContext& context) override;

 private:
  void render();

  std::shared_ptr<ProfileController> controller_;
  Language language_ = Language::en;
  const AppThemeStyle* style_ = nullptr;
  Subscription subscription_;
  QLabel* title_;
  QLabel* message_;
  QPushButton* retry_;
  QWidget* content_;
  QLabel* avatar_;
  QLabel* name_;
  std::vector<std::pair<QLabel*, Tr>> captions_;
  QLabel* email_;
  QLabel* phone_;
  QLabel* memberSince_;
  QLabel* lastLogin_;
  QLabel* loginCount_;
  QLabel* sessionTime_;
  QLabel* walkthrough_;
};

// How the page writes a time (in the device's zone) and a length of time, by language.
QString profileDateTimeText(const DateTime& time, Language language);
QString profileDateText(const DateTime& time, Language language);
QString profileDurationText(std::int64_t seconds, Language language);

}  // namespace zedevid
