/*
 * Shows the risk policy as three sliders whose values live in the controller, not in the widgets.
 * A moved slider or a click on save goes to the controller; what the controller announces runs
 * render, which writes its state back into the labels and sliders. A language change ends in
 * render too, through applyContext. Signal blockers in render keep that write-back from counting
 * as a new edit.
 */
#include "app/features/settings/presentation/risk_settings_screen.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>

#include "app/features/settings/presentation/settings_texts.h"
#include "app/core/errors/exception_text.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "domain/core/number_text.h"

namespace zedevid {

RiskSettingsScreen::RiskSettingsScreen(std::shared_ptr<RiskSettingsController> controller, QWidget* parent)
    : Screen(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("screen"));
  auto* layout = centredColumn(this, 800);
  title_ = roleLabel(TextStyle::headlineMedium, QStringLiteral("riskTitle"), this);
  message_ = roleLabel(TextStyle::bodyMedium, QStringLiteral("riskMessage"), this);
  layout->addWidget(title_);
  layout->addWidget(message_);
  formArea_ = new QWidget(this);
  auto* form = new QFormLayout(formArea_);
  const auto slider = [&](const char* name, int min, int max) {
    auto* s = new QSlider(Qt::Horizontal, formArea_);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(min, max);
    return s;
  };
  // Tenths for the drawdown and hundredths for the leverage keep the stored values exact enough.
  drawdown_ = slider("drawdownSlider", 10, 200);
  positions_ = slider("positionsSlider", 1, 20);
  // 100 to 5000 stands for 1.00 to 50.00, because the handler divides by 100; the drawdown's 10 to
  // 200 means 1.0 to 20.0 in the same way.
  leverage_ = slider("leverageSlider", 100, 5000);
  drawdownValue_ = roleLabel(TextStyle::valueNeutral, QStringLiteral("drawdownValue"), formArea_);
  positionsValue_ = roleLabel(TextStyle::valueNeutral, QStringLiteral("positionsValue"), formArea_);
  leverageValue_ = roleLabel(TextStyle::valueNeutral, QStringLiteral("leverageValue"), formArea_);
  form->addRow(drawdownValue_, drawdown_);
  form->addRow(positionsValue_, positions_);
  form->addRow(leverageValue_, leverage_);
  save_ = new QPushButton(formArea_);
  save_->setObjectName(QStringLiteral("saveRisk"));
  form->addRow(save_);
  outcome_ = roleLabel(TextStyle::bodyMedium, QStringLiteral("riskOutcome"), formArea_);
  form->addRow(outcome_);
  layout->addWidget(formArea_);
  // Slider position 125 reaches the controller as 12.5. The divisors here must match the factors
  // in render, or a slider would jump after each move.
  connect(drawdown_, &QSlider::valueChanged, this, [this](int v) { controller_->setDrawdown(v / 10.0); });
  connect(positions_, &QSlider::valueChanged, this, [this](int v) { controller_->setPositions(v); });
  connect(leverage_, &QSlider::valueChanged, this, [this](int v) { controller_->setLeverage(v / 100.0); });
  connect(save_, &QPushButton::clicked, this, [this] { controller_->save(); });
  // Subscribed after the widgets are created, because render writes to them without checking for
  // null.
  subscription_ = controller_->onChanged().listen([this](const RiskSettingsState&) { render(); });
  render();
}

void RiskSettingsScreen::applyContext(const ScreenContext& context) {
  language_ = context.language;
  render();
}

void RiskSettingsScreen::render() {
  const auto l = language_;
  title_->setText(qs(settings_texts::kRiskTitle.in(l)));
  save_->setText(qs(settings_texts::kSave.in(l)));
  const RiskSettingsState& shown = controller_->state();
  const auto& state = shown.policy;
  if (state.hasError()) {
    message_->setText(qs(getExceptionString(state.errorOrNull(), l)));
  } else if (state.valueOrNull() != nullptr && !state.valueOrNull()->has_value()) {
    message_->setText(qs(settings_texts::kRiskSignIn.in(l)));
  }
  // An outcome of none matches neither test and leaves the line's text as it was.
  if (shown.outcome == RiskSaveOutcome::saved) outcome_->setText(qs(settings_texts::kSaved.in(l)));
  if (shown.outcome == RiskSaveOutcome::failed) {
    outcome_->setText(qs(settings_texts::kSaveFailed.in(l)) + qs(shown.failure));
  }
  message_->setVisible(!shown.form);
  formArea_->setVisible(shown.form.has_value());
  // Without a form there is nothing to copy; the sliders keep their old positions inside the
  // hidden area.
  if (!shown.form) return;
  const RiskPolicyFormData& f = *shown.form;
  // setValue emits valueChanged, which would send the rounded position back as an edit: a stored
  // drawdown of 7.26 gives position 73 and would become 7.3.
  const QSignalBlocker a(drawdown_), b(positions_), c(leverage_);
  drawdown_->setValue(static_cast<int>(std::lround(f.drawdown * 10)));
  positions_->setValue(f.positions);
  // Rounded, not cut: 1.15 * 100 lies slightly below 115 in floating point, and a bare cast would
  // give 114.
  leverage_->setValue(static_cast<int>(std::lround(f.leverage * 100)));
  drawdownValue_->setText(qs(settings_texts::kDrawdown.in(l)) + QStringLiteral("  ") + qs(toStringAsFixed(f.drawdown, 1)) + QStringLiteral("%"));
  // Russian puts the number after the noun and a colon, so the noun's ending need not change with
  // the count.
  const QString count = QString::number(f.positions);
  positionsValue_->setText(qs(settings_texts::kPositions.in(l)) + QStringLiteral("  ") +
                           (l == Language::ru   ? qs("Сделок: ") + count
                            : l == Language::fr ? count + QStringLiteral(" ordres")
                                                : count + QStringLiteral(" trades")));
  leverageValue_->setText(qs(settings_texts::kLeverage.in(l)) + QStringLiteral("  1:") + qs(toStringAsFixed(f.leverage, 0)));
  // Disabled while a save runs, so a second click cannot start another.
  save_->setEnabled(!f.isSaving);
}

}  // namespace zedevid
