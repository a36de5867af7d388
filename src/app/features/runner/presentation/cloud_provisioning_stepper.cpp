/*
 * Shows the steps of a provisioning run as a column of numbered circles with texts, joined by
 * short connectors, and a retry button if a step failed. There is no partial update: setSteps()
 * compares the new list with the last one and, if they differ, removes the rows and builds them
 * anew. What it adds to the outer layout is either a widget or plain spacing, and the removal loop
 * relies on that.
 */
#include "app/features/runner/presentation/cloud_provisioning_stepper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/busy_ring.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/runner/presentation/runner_deployment_texts.h"
#include "app/features/runner/presentation/runner_widgets_common.h"

namespace zedevid {
namespace rdt = runner_deployment_texts;
using namespace runner_ui;

namespace {

// The name becomes the row's "state" property. The return after the switch covers a value outside
// the enum.
const char* stateName(ProvisioningStepState state) {
  switch (state) {
    case ProvisioningStepState::pending: return "pending";
    case ProvisioningStepState::inProgress: return "inProgress";
    case ProvisioningStepState::completed: return "completed";
    case ProvisioningStepState::failed: return "failed";
  }
  return "pending";
}

}  // namespace

CloudProvisioningStepper::CloudProvisioningStepper(const ScreenContext& context, std::function<void()> retry, QWidget* parent)
    : QWidget(parent), context_(context), retry_(std::move(retry)), layout_(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("provisioningStepper"));
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
}

void CloudProvisioningStepper::setSteps(const std::vector<ProvisioningStepItem>& steps) {
  // An unchanged list keeps its rows, so the busy ring is not replaced on a repeated update. An
  // empty list leaves the layout empty; it passes this check and simply builds nothing.
  if (steps == steps_ && layout_->count() > 0) return;
  steps_ = steps;
  // Deleting a layout item does not delete its widget, so the widget is dropped separately. The
  // retry button can be among them with its click still being handled, if retry_ sets new steps
  // directly; hence no plain delete.
  while (QLayoutItem* item = layout_->takeAt(0)) {
    if (QWidget* w = item->widget()) dropLater(w);
    delete item;
  }
  const AppThemeStyle& style = styleOf(context_);
  bool anyFailed = false;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const ProvisioningStepItem& step = steps[i];
    anyFailed = anyFailed || step.state == ProvisioningStepState::failed;
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("provisioningStep%1").arg(i + 1));
    row->setProperty("state", QString::fromLatin1(stateName(step.state)));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(14);
    rowLayout->setAlignment(Qt::AlignTop);
    QWidget* circle = nullptr;
    QString markCss;
    // These defaults are the look of a pending step. The branches below override only what
    // differs: a failed step and a running one keep the faint outline border.
    Argb fill = style.surfaceContainerHighest;
    double fillOpacity = 1.0;
    Argb border = style.outline;
    double borderOpacity = 0.15;
    if (step.state == ProvisioningStepState::inProgress) {
      auto* holder = new QWidget(row);
      auto* ring = new BusyRing(toQColor(style.primary), holder, 14);
      auto* hl = new QHBoxLayout(holder);
      // The circle is 38 wide, and margins of 12 on both sides leave 38 - 24 = 14, the size given
      // to the ring.
      hl->setContentsMargins(12, 12, 12, 12);
      hl->addWidget(ring);
      circle = holder;
      fill = style.primary;
      fillOpacity = 0.15;
    } else {
      QString mark = QString::number(i + 1);
      Argb markColour = style.textSecondary;
      if (step.state == ProvisioningStepState::completed) {
        mark = QStringLiteral("✓");
        markColour = style.success;
        fill = style.success;
        fillOpacity = 0.15;
        border = style.success;
        borderOpacity = 0.5;
      } else if (step.state == ProvisioningStepState::failed) {
        mark = QStringLiteral("✕");
        markColour = style.error;
        fill = style.error;
        fillOpacity = 0.15;
      }
      auto* l = new QLabel(mark, row);
      l->setAlignment(Qt::AlignCenter);
      // Only the label has a text colour. For the ring's holder markCss stays empty and the rule
      // starts with the background.
      markCss = QStringLiteral("color:%1;").arg(rgba(markColour));
      circle = l;
    }
    circle->setObjectName(QStringLiteral("stepCircle%1").arg(i + 1));
    circle->setFixedSize(38, 38);
    circle->setAttribute(Qt::WA_StyledBackground);
    // One rule for the circle: a bare declaration before a selector would void the whole sheet.
    circle->setStyleSheet(QStringLiteral("#stepCircle%1{%2background:%3;border:1px solid %4;border-radius:19px;}")
                              .arg(i + 1)
                              .arg(markCss, rgba(fill, fillOpacity), rgba(border, borderOpacity)));
    rowLayout->addWidget(circle, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* title = label(step.title, row);
    title->setObjectName(QStringLiteral("stepTitle%1").arg(i + 1));
    auto* detail = label(step.detail, row);
    detail->setObjectName(QStringLiteral("stepDetail%1").arg(i + 1));
    detail->setStyleSheet(QStringLiteral("color:%1;").arg(rgba(style.textSecondary)));
    texts->addWidget(title);
    texts->addWidget(detail);
    rowLayout->addLayout(texts, 1);
    layout_->addWidget(row);
    // Connectors stand between steps, so three steps get two and the last has none below it.
    if (i + 1 < steps.size()) {
      auto* connector = new QFrame(this);
      connector->setObjectName(QStringLiteral("stepConnector%1").arg(i + 1));
      // The colour depends on the step above alone: the line turns green when that step is
      // completed, whatever the next one is doing.
      const bool green = step.state == ProvisioningStepState::completed;
      connector->setProperty("completedAbove", green);
      connector->setFixedSize(2, 16);
      connector->setStyleSheet(QStringLiteral("background:%1;").arg(green ? rgba(style.success) : rgba(style.outline, 0.2)));
      auto* holder = new QHBoxLayout();
      // Centres the line under the circles: 18 plus half of its width of 2 is 19, half of 38.
      holder->setContentsMargins(18, 0, 0, 0);
      holder->addWidget(connector);
      holder->addStretch(1);
      // The connector's layout is wrapped in a widget because the removal loop drops widgets only;
      // a bare nested layout would leave the connector behind on the next rebuild.
      auto* line = new QWidget(this);
      line->setLayout(holder);
      layout_->addWidget(line);
    }
  }
  // One button serves the whole run, however many steps failed, and it is rebuilt or left out with
  // the rows.
  if (anyFailed) {
    layout_->addSpacing(16);
    auto* retry = new QPushButton(QStringLiteral("↻ ") + buttonText(qs(rdt::kRetry.str(context_.language))), this);
    retry->setObjectName(QStringLiteral("retryDeployment"));
    retry->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border-radius:8px;padding:8px 14px;}")
                             .arg(rgba(style.error), rgba(style.onError)));
    connect(retry, &QPushButton::clicked, this, [this] {
      if (retry_) retry_();
    });
    layout_->addWidget(retry);
  }
}

}  // namespace zedevid
