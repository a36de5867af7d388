#pragma once

// The three gate screens that replace the routed application: a plain page with a large icon, a
// title and a text; the force-update page also compares the versions and offers "Update Now".

#include <QWidget>
#include <functional>
#include <string>

#include "app/core/guards/app_guards.h"
#include "app/core/widgets/screen.h"

class QLabel;
class QPushButton;

namespace zedevid {

enum class GateScreenKind { forceUpdate, accountSuspended, maintenance };

// A plain page with a large icon, a title and a text; the force-update page also compares the
// versions and offers "Update Now".
class GateScreen : public Screen {
 public:
  GateScreen(GateScreenKind kind, AppVersionGuardState version, std::function<void(const std::string&)> openUrl,
             QWidget* parent = nullptr);
  void applyContext(const ScreenContext& context) override;
  GateScreenKind kind() const { return kind_; }

 private:
  GateScreenKind kind_;
  AppVersionGuardState version_;
  std::function<void(const std::string&)> openUrl_;
  QLabel* icon_;
  QLabel* title_;
  QLabel* text_;
  QLabel* versions_ = nullptr;
  QPushButton* update_ = nullptr;
};

}  // namespace zedevid
