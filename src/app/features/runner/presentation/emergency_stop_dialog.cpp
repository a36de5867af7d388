/*
 * Runs an emergency stop behind a confirmation and then shows its outcome, using two panels in one
 * widget. render() alone decides which panel is visible; it draws an EmergencyStopState that comes
 * from the controller or, while the markets are still being read, from start(). The cut button
 * leads to start(), which fetches the strategy's markets and hands them to the controller. Both
 * ways out, cancelling and acknowledging a result, go through close_, which
 * showEmergencyStopDialog() ties to the caller's callback and to the overlay's dismissal.
 */
#include "app/features/runner/presentation/emergency_stop_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/runner/presentation/runner_deployment_texts.h"
#include "app/features/runner/presentation/runner_formatting.h"
#include "app/features/runner/presentation/runner_widgets_common.h"

namespace zedevid {
namespace rdt = runner_deployment_texts;
using namespace runner_ui;

namespace {

// An empty broker counts as "binance", so "" gives "BINANCE" and "kraken" gives "KRAKEN". The cast
// matters because std::toupper is undefined for negative values, which non-ASCII bytes have where
// char is signed.
std::string upperBroker(const std::string& broker) {
  std::string text = broker.empty() ? "binance" : broker;
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// Builds both panels once; render() later changes only visibility, texts, colours and enabled
// state. Without a clock in the services, the controller falls back to DateTime::now().
EmergencyStopDialog::EmergencyStopDialog(const RunnerScreenServices& services, const RunnerSession& session,
                                         const std::string& subtitle,
                                         std::function<void(std::optional<FailoverExecutionResult>)> close, QWidget* parent)
    : QWidget(parent),
      services_(services),
      session_(session),
      close_(std::move(close)),
      controller_(std::make_unique<EmergencyStopController>(
          EmergencyStopController::Run(services.emergencyStop),
          services.now ? services.now : std::function<DateTime()>([] { return DateTime::now(); }))) {
  setObjectName(QStringLiteral("emergencyStopDialog"));
  const Language language = services_.context.language;
  const AppThemeStyle& style = styleOf(services_.context);
  auto* v = new QVBoxLayout(this);
  auto* header = new QHBoxLayout();
  auto* icon = label("⚠", this, "emergencyIcon", false);
  icon->setStyleSheet(QStringLiteral("color:%1;background:%2;padding:6px;border-radius:6px;").arg(rgba(style.error), rgba(style.error, 0.15)));
  header->addWidget(icon);
  auto* titles = new QVBoxLayout();
  titles->addWidget(label(rdt::kEmergencyTitle.str(language), this, "emergencyTitle", false));
  titles->addWidget(label(subtitle, this, "emergencySubtitle", false));
  header->addLayout(titles, 1);
  v->addLayout(header);

  confirmation_ = new QWidget(this);
  confirmation_->setObjectName(QStringLiteral("emergencyConfirmation"));
  auto* c = new QVBoxLayout(confirmation_);
  c->setContentsMargins(0, 0, 0, 0);
  c->addWidget(label(rdt::kEmergencyWhatA.str(language) + upperBroker(session_.broker) + rdt::kEmergencyWhatB.str(language), confirmation_,
                     "emergencyWhatHappens"));
  // Evaluated once, so the box tells how the runner stood when the dialog opened and does not
  // change during a stop.
  const bool online = session_.isActuallyOnline(services_.now ? services_.now() : DateTime::now());
  statusBox_ = label((online ? rdt::kVpsOnlineBox : rdt::kVpsOfflineBox).str(language), confirmation_, "emergencyStatusBox");
  setColourRole(statusBox_, online ? "success" : "warning", online ? style.success : style.warning);
  c->addWidget(statusBox_);
  progressRow_ = new QWidget(confirmation_);
  auto* pr = new QHBoxLayout(progressRow_);
  pr->setContentsMargins(0, 0, 0, 0);
  progress_ = label("", progressRow_, "emergencyProgress");
  pr->addWidget(progress_, 1);
  c->addWidget(progressRow_);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  cancel_ = new QPushButton(buttonText(qs(rdt::kCancel.str(language))), confirmation_);
  cancel_->setObjectName(QStringLiteral("emergencyCancel"));
  cut_ = new QPushButton(buttonText(qs("⛔ " + rdt::kCutAll.str(language))), confirmation_);
  cut_->setObjectName(QStringLiteral("cutAllPositions"));
  cut_->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;}").arg(rgba(style.error), rgba(style.onError)));
  buttons->addWidget(cancel_);
  buttons->addWidget(cut_);
  c->addLayout(buttons);
  v->addWidget(confirmation_);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    // Too late to cancel once the cut was pressed: starting_ covers the reading of the markets,
    // isExecuting the stop itself. Otherwise nullopt tells the caller that no result exists.
    if (starting_ || controller_->state().isExecuting) return;
    if (close_) close_(std::nullopt);
  });
  connect(cut_, &QPushButton::clicked, this, [this] { start(); });

  // A QFrame, because render() gives it a border and background by style sheet, which a plain
  // QWidget supports only in part.
  resultBox_ = new QFrame(this);
  resultBox_->setObjectName(QStringLiteral("emergencyResult"));
  auto* r = new QVBoxLayout(resultBox_);
  resultTitle_ = label("", resultBox_, "emergencyResultTitle");
  resultText_ = label("", resultBox_, "emergencyResultText");
  channel_ = label("", resultBox_, "emergencyChannel");
  channel_->setStyleSheet(QStringLiteral("color:%1;").arg(rgba(style.success)));
  understood_ = new QPushButton(buttonText(qs(rdt::kUnderstood.str(language))), resultBox_);
  understood_->setObjectName(QStringLiteral("emergencyUnderstood"));
  r->addWidget(resultTitle_);
  r->addWidget(resultText_);
  r->addWidget(channel_);
  r->addWidget(understood_);
  v->addWidget(resultBox_);
  connect(understood_, &QPushButton::clicked, this, [this] {
    // This button is visible only when the state holds a result, so the caller gets a filled
    // optional here.
    if (close_) close_(controller_->state().result);
  });

  // The first render() is called by hand: without it both panels would show together until the
  // controller reported a change.
  controller_->setListener([this](const EmergencyStopState& state) { render(state); });
  render(controller_->state());
}

EmergencyStopDialog::~EmergencyStopDialog() {
  *alive_ = false;
  // The listener holds a bare this, so it is removed while the widgets and members that render()
  // touches still exist.
  controller_->setListener(nullptr);
}

// Works in two phases, reading the markets and then stopping. The guard lets a second press do
// nothing in either phase, so one stop cannot be started twice.
void EmergencyStopDialog::start() {
  if (starting_ || controller_->state().isExecuting) return;
  const Language language = services_.context.language;
  const std::string online = rdt::kContacting.str(language);
  const std::string offline = rdt::kOfflineProgress.str(language);
  // The markets come first: their open orders are what the safety net cancels.
  const auto run = [this, online, offline](std::vector<std::string> markets) {
    // From here on the guards rest on the controller's isExecuting alone.
    starting_ = false;
    controller_->executeEmergencyStop(session_, markets, online, offline);
  };
  // With no way to read markets the stop starts at once with an empty list, and starting_ stays
  // false.
  if (!services_.strategyMarkets) return run({});
  starting_ = true;
  // Shown at once, before the markets are read.
  render(EmergencyStopState{true, std::nullopt, std::nullopt});
  // The answer may arrive after the dialog is gone. alive_ is owned by the dialog alone, so the
  // weak pointer expires with it and run, which uses this, is then skipped.
  std::weak_ptr<bool> alive = alive_;
  services_.strategyMarkets(session_.strategyId, [alive, run](std::vector<std::string> markets) {
    if (!alive.expired()) run(std::move(markets));
  });
}

// Draws the whole dialog from one state, so it can be called at any time and in any order of
// states.
void EmergencyStopDialog::render(const EmergencyStopState& state) {
  const Language language = services_.context.language;
  const AppThemeStyle& style = styleOf(services_.context);
  const bool done = state.result.has_value();
  confirmation_->setVisible(!done);
  resultBox_->setVisible(done);
  progressRow_->setVisible(state.isExecuting);
  // While the markets are read the state carries no message, so the general "in progress" text
  // stands in.
  progress_->setText(qs(state.progressMessage.value_or(rdt::kInProgress.str(language))));
  cancel_->setEnabled(!state.isExecuting);
  cut_->setEnabled(!state.isExecuting);
  // Everything below reads the result, which exists only when the stop has ended.
  if (!done) return;
  const FailoverExecutionResult& result = *state.result;
  resultBox_->setProperty("success", result.success);
  const Argb tint = result.success ? style.success : style.error;
  // The #emergencyResult selector keeps the tint and border on the box itself; without it the
  // labels and button inside would take them too. It must match the object name set in the
  // constructor.
  resultBox_->setStyleSheet(QStringLiteral("#emergencyResult{background:%1;border:1px solid %2;border-radius:10px;}")
                                .arg(rgba(tint, 0.12), rgba(tint, 0.45)));
  resultTitle_->setText(qs((result.success ? rdt::kValidated : rdt::kIncident).str(language)));
  resultText_->setText(qs(emergencyResultText(result, session_.broker, language)));
  channel_->setText(qs("✓ " + emergencyChannelLine(result, language)));
}

ModalOverlay* showEmergencyStopDialog(QWidget* host, const RunnerScreenServices& services, const RunnerSession& session,
                                      const std::string& subtitle, std::function<void(std::optional<FailoverExecutionResult>)> closed) {
  auto* overlay = new ModalOverlay(host, ModalOverlay::Placement::centredDialog, 520);
  overlay->setObjectName(QStringLiteral("emergencyStopLayer"));
  overlay->setDismissOnBarrier(false);
  // std::function copies its captures, so the callback sits behind a shared pointer: all copies of
  // the lambda then empty the same slot.
  auto shared = std::make_shared<std::function<void(std::optional<FailoverExecutionResult>)>>(std::move(closed));
  auto* dialog = new EmergencyStopDialog(
      services, session, subtitle,
      [overlay, shared](std::optional<FailoverExecutionResult> result) {
        // Taking the callback out before calling it makes it run at most once, even if close is
        // triggered again. It runs before the overlay is dismissed.
        if (auto done = std::exchange(*shared, nullptr)) done(std::move(result));
        overlay->dismiss();
      },
      overlay->panel());
  overlay->content()->addWidget(dialog);
  overlay->open();
  return overlay;
}

}  // namespace zedevid
