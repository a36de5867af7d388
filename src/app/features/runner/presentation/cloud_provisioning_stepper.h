#pragma once

// The provisioning steps of a one-click deployment as a vertical list: a numbered circle per step
// (a spinner while it runs, a mark when done or failed), its title and detail, green connectors
// under completed steps, and "Retry deployment" while any step failed. Draws what it is given.

#include <QWidget>
#include <functional>
#include <vector>

#include "app/core/widgets/screen.h"
#include "app/features/runner/domain/cloud_provider.h"

class QVBoxLayout;

namespace zedevid {

class CloudProvisioningStepper : public QWidget {
 public:
  CloudProvisioningStepper(const ScreenContext& context, std::function<void()> retry, QWidget* parent = nullptr);
  void setSteps(const std::vector<ProvisioningStepItem>& steps);
  const std::vector<ProvisioningStepItem>& steps() const { return steps_; }

 private:
  ScreenContext context_;
  std::function<void()> retry_;
  std::vector<ProvisioningStepItem> steps_;
  QVBoxLayout* layout_;
};

}  // namespace zedevid
